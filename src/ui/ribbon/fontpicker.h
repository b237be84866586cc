#pragma once

#include "hoversurface.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QLineEdit;
class QVBoxLayout;

namespace orvel {

class RibbonDropdown;

// A 156 px box showing one line of text with an ellipsis and a chevron.
class FieldBox : public HoverSurface
{
    Q_OBJECT

public:
    explicit FieldBox(Action action, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }

    static constexpr int kWidth = 156;

protected:
    void paintContent(QPainter& painter, const QRectF& rect) override;

private:
    QString m_text;
};

// The searchable list of the font picker: the handwriting fonts under their own header, then
// the other fonts of the catalogue.
class FontList : public QWidget
{
    Q_OBJECT

public:
    struct Sections
    {
        QStringList handwriting;
        QStringList others;
        bool operator==(const Sections&) const = default;
    };

    // Names containing the filter (case ignored); the catalogue order is kept, and the
    // handwriting families appear only in their own section, in their fixed order.
    static Sections sections(const QString& filter, const QStringList& catalogue,
                             const QStringList& handwriting);

    FontList(const QString& current, std::function<void(const QString&)> choose,
             QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    const Sections& shown() const { return m_shown; }

    static constexpr int kWidth = 280;
    static constexpr int kHeight = 420;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void chooseFirst();

    QString m_current;
    std::function<void(const QString&)> m_choose;
    QLineEdit* m_search;
    QWidget* m_entries;
    QVBoxLayout* m_entriesLayout;
    Sections m_shown;
};

// The font name control of the Home tab: a field box opening the font list.
class FontPicker : public QWidget
{
    Q_OBJECT

public:
    explicit FontPicker(std::function<void(const QString&)> fontChosen, QWidget* parent = nullptr);

    // The family at the caret; empty when the editor reports none.
    void setCurrentFamily(const QString& family);
    QString currentFamily() const { return m_current; }

    FieldBox* box() const { return m_box; }
    RibbonDropdown* dropdown() const { return m_dropdown; }
    // The open list, nullptr while closed.
    FontList* list() const;

private:
    std::function<void(const QString&)> m_fontChosen;
    QString m_current;
    FieldBox* m_box = nullptr;
    RibbonDropdown* m_dropdown;
};

} // namespace orvel
