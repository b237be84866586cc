#pragma once

#include "officepalette.h"
#include "ribboncommandtab.h"
#include "ribbondropdown.h"

#include <QMap>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace orvel {

class ColorPickerButton;
class FontPicker;
class FontSizeBox;
class StylesGallery;

// The Home tab: clipboard, font, paragraph, styles and editing groups.
class HomeTab : public RibbonCommandTab
{
    Q_OBJECT

public:
    explicit HomeTab(AppController& app, QWidget* parent = nullptr);

    // Its command rows, custom controls and groups.
    static const RibbonTabTable& commandTable();
    // Every editor command the tab can send.
    static QStringList commands() { return commandTable().commandNames(); }

    // The size grow or shrink gives from a size (11 when absent).
    static double nextFontSize(std::optional<double> size, bool grow);
    static const std::vector<double>& lineSpacings();
    // The line-spacing menu marks a spacing within 0.01 of the reported line height.
    static bool isSpacingMarked(std::optional<double> lineHeight, double spacing);

    // button(id) finds controls by the command they send ("bold", "align:center",
    // "paragraphBorder", "cut", "growFont", "find", "changeCase", "lineHeight" ...).
    FontPicker* fontPicker() const { return m_fontPicker; }
    FontSizeBox* sizeBox() const { return m_sizeBox; }
    StylesGallery* styles() const { return m_styles; }
    ColorPickerButton* colorButton(ColorKind kind) const;
    RibbonDropdown* lineSpacingMenu() const { return m_lineSpacing; }
    RibbonDropdown* changeCaseMenu() const { return m_changeCase; }

protected:
    QWidget* createCustom(const QString& id) override;
    void updateCustom(const EditorState& state) override;

private:
    QWidget* colorPicker(ColorKind kind, Icon icon, const QString& tooltip,
                         const QString& command);
    // A small button with a menu arrow that toggles the menu menu builds.
    RibbonDropdown* menuButton(const QString& id, Icon icon, const QString& tooltip, IconTint tint,
                               RibbonDropdown::MenuBuilder menu);
    QWidget* caseMenu(const std::function<void()>& close);
    QWidget* spacingMenu(const std::function<void()>& close);

    FontPicker* m_fontPicker = nullptr;
    FontSizeBox* m_sizeBox = nullptr;
    StylesGallery* m_styles = nullptr;
    RibbonDropdown* m_lineSpacing = nullptr;
    RibbonDropdown* m_changeCase = nullptr;
    QMap<ColorKind, ColorPickerButton*> m_colors;
};

} // namespace orvel
