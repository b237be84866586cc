#pragma once

#include "editorstate.h"
#include "jsonstore.h"
#include "officepalette.h"

#include <QMap>
#include <QWidget>

#include <optional>
#include <vector>

namespace orvel {

class AppController;
class ColorPickerButton;
class FontPicker;
class FontSizeBox;
class RibbonDropdown;
class RibbonSmallButton;
class StylesGallery;

// The Home tab: clipboard, font, paragraph, styles and editing groups. Every control follows the
// latest editor state and sends its command through the application controller.
class HomeTab : public QWidget
{
    Q_OBJECT

public:
    explicit HomeTab(AppController& app, QWidget* parent = nullptr);

    // Updates the controls in place: toggles, font name, size (unless being typed), style.
    void setState(const EditorState& state);

    // The size grow or shrink gives from a size (11 when absent).
    static double nextFontSize(std::optional<double> size, bool grow);
    static const std::vector<double>& lineSpacings();
    // The line-spacing menu marks a spacing within 0.01 of the reported line height.
    static bool isSpacingMarked(std::optional<double> lineHeight, double spacing);

    // Controls by the command they send ("bold", "align:center", "paragraphBorder", "cut",
    // "growFont", "find" ...), nullptr for an unknown name.
    RibbonSmallButton* button(const QString& id) const;
    FontPicker* fontPicker() const { return m_fontPicker; }
    FontSizeBox* sizeBox() const { return m_sizeBox; }
    StylesGallery* styles() const { return m_styles; }
    ColorPickerButton* colorButton(ColorKind kind) const;
    RibbonDropdown* lineSpacingMenu() const { return m_lineSpacing; }
    RibbonDropdown* changeCaseMenu() const { return m_changeCase; }

private:
    void send(const QString& name, const Json& args = Json::object());
    QWidget* clipboardGroup();
    QWidget* fontGroup();
    QWidget* paragraphGroup();
    QWidget* stylesGroup();
    QWidget* editingGroup();
    QWidget* caseMenu(const std::function<void()>& close);
    QWidget* spacingMenu(const std::function<void()>& close);
    RibbonSmallButton* addButton(const QString& id, RibbonSmallButton* button);
    // #334155 in the light theme; too dark on the dark surface, where the icon colour stands in.
    QColor slate() const;

    AppController& m_app;
    EditorState m_state;
    QMap<QString, RibbonSmallButton*> m_buttons;
    FontPicker* m_fontPicker = nullptr;
    FontSizeBox* m_sizeBox = nullptr;
    StylesGallery* m_styles = nullptr;
    RibbonDropdown* m_lineSpacing = nullptr;
    RibbonDropdown* m_changeCase = nullptr;
    QMap<ColorKind, ColorPickerButton*> m_colors;
};

} // namespace orvel
