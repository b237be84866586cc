#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;

namespace orvel {

class RibbonDropdown;

// The font size field with its menu of sizes. The field accepts digits, "." and ","; Enter
// sends the typed size rounded to a half point and kept within 8 to 96.
class FontSizeBox : public QWidget
{
    Q_OBJECT

public:
    explicit FontSizeBox(std::function<void(double)> sizeChosen, QWidget* parent = nullptr);

    // The 18 sizes of the menu, in points.
    static const std::vector<double>& sizes();
    // The size to send for a typed text, nullopt when it is not a number.
    static std::optional<double> parse(const QString& text);

    // A new size from the editor; the text follows unless the user is typing in the field.
    void setCurrentSize(std::optional<double> size);
    std::optional<double> currentSize() const { return m_current; }

    QLineEdit* field() const { return m_field; }
    RibbonDropdown* dropdown() const { return m_dropdown; }

    static constexpr int kFieldWidth = 58;

private:
    void commit();
    QString display() const;
    QWidget* buildMenu(const std::function<void()>& close);

    std::function<void(double)> m_sizeChosen;
    std::optional<double> m_current;
    QLineEdit* m_field;
    RibbonDropdown* m_dropdown;
};

} // namespace orvel
