#pragma once

#include "hoversurface.h"

#include <QColor>
#include <QFont>

#include <array>
#include <functional>

namespace orvel {

// The sample look of a heading style: 0 is Normal, 1 to 3 the headings.
struct StyleLook
{
    double size;
    QFont::Weight weight;
    QColor color;

    static const std::array<StyleLook, 4>& all();
    // "Normal" or the localized "Heading n".
    static QString name(int level);
};

// One 66 x 54 tile of the styles gallery: "AaBbCc" in the style's look above its name.
class StyleTile : public HoverSurface
{
    Q_OBJECT

public:
    StyleTile(int level, Action action, QWidget* parent = nullptr);
    int level() const { return m_level; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_level;
    bool m_selected = false;
};

class StylesGallery : public QWidget
{
    Q_OBJECT

public:
    explicit StylesGallery(std::function<void(int level)> choose, QWidget* parent = nullptr);

    void setSelected(int level);
    // The selected level, -1 when the editor reports a level without a tile.
    int selected() const;
    StyleTile* tile(int level) const { return m_tiles.at(size_t(level)); }

private:
    std::array<StyleTile*, 4> m_tiles{};
};

} // namespace orvel
