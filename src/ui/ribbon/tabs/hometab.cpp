#include "hometab.h"

#include "appcontroller.h"
#include "colorpickerbutton.h"
#include "fontpicker.h"
#include "fontsizebox.h"
#include "localization.h"
#include "numberdisplay.h"
#include "ovtheme.h"
#include "ribbondropdown.h"
#include "ribbongroup.h"
#include "ribbonlargebutton.h"
#include "ribbonmenuitem.h"
#include "ribbonrows.h"
#include "ribbonsmallbutton.h"
#include "stylesgallery.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace orvel {

namespace {

const QColor kBlue(0x2563EB);
const QColor kPink(0xDB2777);

Json colorArg(const std::optional<QString>& hex)
{
    Json args = Json::object();
    if (hex)
        args["value"] = hex->toStdString();
    else
        args["value"] = nullptr;
    return args;
}

} // namespace

HomeTab::HomeTab(AppController& app, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 0);
    row->setSpacing(6);
    const QList<QWidget*> groups{clipboardGroup(), fontGroup(), paragraphGroup(), stylesGroup(),
                                 editingGroup()};
    for (int i = 0; i < groups.size(); ++i) {
        if (i > 0)
            row->addWidget(new RibbonSeparator(this), 0, Qt::AlignVCenter);
        row->addWidget(groups[i], 0, Qt::AlignTop);
    }
    row->addStretch(1);
    connect(&app.bridge(), &EditorBridge::stateChanged, this, &HomeTab::setState);
    setState(app.bridge().state());
}

void HomeTab::send(const QString& name, const Json& args)
{
    m_app.cmd(name, args);
}

RibbonSmallButton* HomeTab::addButton(const QString& id, RibbonSmallButton* button)
{
    m_buttons.insert(id, button);
    return button;
}

RibbonSmallButton* HomeTab::button(const QString& id) const
{
    return m_buttons.value(id, nullptr);
}

ColorPickerButton* HomeTab::colorButton(ColorKind kind) const
{
    return m_colors.value(kind, nullptr);
}

QColor HomeTab::slate() const
{
    const OvPalette& pal = OvPalette::of(this);
    return pal.isDark() ? pal.icon : QColor(0x334155);
}

QWidget* HomeTab::clipboardGroup()
{
    const S s = S::current();
    auto* paste = new RibbonLargeButton({.icon = RibbonIcon::paste,
                                         .label = s.paste(),
                                         .action = [this] { send(QStringLiteral("paste")); },
                                         .iconColor = kBlue,
                                         .shortcut = QStringLiteral("Ctrl+V")},
                                        this);
    auto* cut = addButton(QStringLiteral("cut"),
                          new RibbonSmallButton({.icon = RibbonIcon::cut,
                                                 .tooltip = s.cut(),
                                                 .action = [this] { send(QStringLiteral("cut")); },
                                                 .shortcut = QStringLiteral("Ctrl+X"),
                                                 .label = s.cut()},
                                                this));
    auto* copy = addButton(
        QStringLiteral("copy"),
        new RibbonSmallButton({.icon = RibbonIcon::copy,
                               .tooltip = s.copy(),
                               .action = [this] { send(QStringLiteral("copy")); },
                               .shortcut = QStringLiteral("Ctrl+C"),
                               .label = s.copy()},
                              this));
    return new RibbonGroup(s.groupClipboard(), {paste, new RibbonRows({{cut}, {copy}}, 6, this)},
                           this);
}

QWidget* HomeTab::fontGroup()
{
    const S s = S::current();
    m_fontPicker = new FontPicker(
        [this](const QString& family) {
            send(QStringLiteral("fontFamily"), Json{{"value", family.toStdString()}});
        },
        this);
    m_sizeBox = new FontSizeBox(
        [this](double pt) { send(QStringLiteral("fontSize"), Json{{"pt", pt}}); }, this);
    auto* grow = addButton(QStringLiteral("growFont"),
                           new RibbonSmallButton({.icon = RibbonIcon::growFont,
                                                  .tooltip = s.growFont(),
                                                  .action =
                                                      [this] {
                                                          send(QStringLiteral("fontSize"),
                                                               Json{{"pt", nextFontSize(
                                                                               m_state.fontSize,
                                                                               true)}});
                                                      }},
                                                 this));
    auto* shrink = addButton(QStringLiteral("shrinkFont"),
                             new RibbonSmallButton({.icon = RibbonIcon::shrinkFont,
                                                    .tooltip = s.shrinkFont(),
                                                    .action =
                                                        [this] {
                                                            send(QStringLiteral("fontSize"),
                                                                 Json{{"pt", nextFontSize(
                                                                                 m_state.fontSize,
                                                                                 false)}});
                                                        }},
                                                   this));
    m_changeCase = new RibbonDropdown(
        [this, s](const RibbonDropdown::Action& toggle) {
            return addButton(QStringLiteral("changeCase"),
                             new RibbonSmallButton({.icon = RibbonIcon::changeCase,
                                                    .tooltip = s.changeCase(),
                                                    .action = toggle,
                                                    .iconColor = OvColors::blue(),
                                                    .menu = true},
                                                   this));
        },
        [this](const RibbonDropdown::Action& close) { return caseMenu(close); }, this);
    auto* clear = addButton(
        QStringLiteral("clearFormat"),
        new RibbonSmallButton({.icon = RibbonIcon::clearFormat,
                               .tooltip = s.clearFormat(),
                               .action = [this] { send(QStringLiteral("clearFormat")); },
                               .iconColor = kPink},
                              this));

    struct ToggleDef
    {
        const char* command;
        RibbonIcon icon;
        QString tooltip;
        const char* shortcut;
    };
    const ToggleDef toggles[] = {
        {"bold", RibbonIcon::bold, s.bold(), "Ctrl+B"},
        {"italic", RibbonIcon::italic, s.italic(), "Ctrl+I"},
        {"underline", RibbonIcon::underline, s.underline(), "Ctrl+U"},
        {"strike", RibbonIcon::strike, s.strike(), ""},
        {"subscript", RibbonIcon::subscript, s.subscript(), ""},
        {"superscript", RibbonIcon::superscript, s.superscript(), ""},
    };
    QList<QWidget*> second;
    for (const ToggleDef& t : toggles) {
        const QString command = QString::fromLatin1(t.command);
        second << addButton(command,
                            new RibbonToggle({.icon = t.icon,
                                              .tooltip = t.tooltip,
                                              .action = [this, command] { send(command); },
                                              .shortcut = QString::fromLatin1(t.shortcut)},
                                             this));
    }
    m_colors[ColorKind::highlight] = new ColorPickerButton(
        {.kind = ColorKind::highlight,
         .icon = RibbonIcon::highlight,
         .tooltip = s.highlightColor(),
         .pick = [this](std::optional<QString> hex) {
             send(QStringLiteral("highlight"), colorArg(hex));
         }},
        this);
    m_colors[ColorKind::text] = new ColorPickerButton(
        {.kind = ColorKind::text,
         .icon = RibbonIcon::fontColor,
         .tooltip = s.textColor(),
         .pick = [this](std::optional<QString> hex) {
             send(QStringLiteral("color"), colorArg(hex));
         }},
        this);
    second << m_colors[ColorKind::highlight] << m_colors[ColorKind::text];

    auto* rows = new RibbonRows({{m_fontPicker, m_sizeBox, grow, shrink, m_changeCase, clear},
                                 second},
                                6, this);
    return new RibbonGroup(s.groupFont(), {rows}, this);
}

QWidget* HomeTab::caseMenu(const std::function<void()>& close)
{
    const S s = S::current();
    auto* menu = new QWidget;
    auto* column = new QVBoxLayout(menu);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(0);
    const std::pair<QString, const char*> entries[] = {
        {s.caseSentence(), "sentence"},
        {s.caseLower(), "lower"},
        {s.caseUpper(), "upper"},
        {s.caseTitle(), "title"},
    };
    for (const auto& [label, mode] : entries) {
        const std::string m = mode;
        column->addWidget(new RibbonMenuItem({.label = label,
                                              .action =
                                                  [this, close, m] {
                                                      close();
                                                      send(QStringLiteral("changeCase"),
                                                           Json{{"mode", m}});
                                                  }},
                                             menu));
    }
    menu->setMinimumWidth(260);
    return menu;
}

QWidget* HomeTab::paragraphGroup()
{
    const S s = S::current();
    const QColor slateColor = slate();
    auto* bullets = addButton(
        QStringLiteral("bulletList"),
        new RibbonToggle({.icon = RibbonIcon::bullets,
                          .tooltip = s.bullets(),
                          .action = [this] { send(QStringLiteral("bulletList")); },
                          .iconColor = OvColors::blue()},
                         this));
    auto* numbering = addButton(
        QStringLiteral("orderedList"),
        new RibbonToggle({.icon = RibbonIcon::numbering,
                          .tooltip = s.numbering(),
                          .action = [this] { send(QStringLiteral("orderedList")); },
                          .iconColor = OvColors::blue()},
                         this));
    auto* outdent = addButton(
        QStringLiteral("outdent"),
        new RibbonSmallButton({.icon = RibbonIcon::outdent,
                               .tooltip = s.outdent(),
                               .action = [this] { send(QStringLiteral("outdent")); },
                               .iconColor = slateColor},
                              this));
    auto* indent = addButton(
        QStringLiteral("indent"),
        new RibbonSmallButton({.icon = RibbonIcon::indent,
                               .tooltip = s.indent(),
                               .action = [this] { send(QStringLiteral("indent")); },
                               .iconColor = slateColor},
                              this));
    m_lineSpacing = new RibbonDropdown(
        [this, s, slateColor](const RibbonDropdown::Action& toggle) {
            return addButton(QStringLiteral("lineHeight"),
                             new RibbonSmallButton({.icon = RibbonIcon::lineSpacing,
                                                    .tooltip = s.lineSpacing(),
                                                    .action = toggle,
                                                    .iconColor = slateColor,
                                                    .menu = true},
                                                   this));
        },
        [this](const RibbonDropdown::Action& close) { return spacingMenu(close); }, this);

    QList<QWidget*> second;
    const std::tuple<const char*, RibbonIcon, QString> aligns[] = {
        {"left", RibbonIcon::alignLeft, s.alignLeft()},
        {"center", RibbonIcon::alignCenter, s.alignCenter()},
        {"right", RibbonIcon::alignRight, s.alignRight()},
        {"justify", RibbonIcon::justify, s.justify()},
    };
    for (const auto& [value, icon, tooltip] : aligns) {
        const std::string v = value;
        second << addButton(QStringLiteral("align:") + QLatin1String(value),
                            new RibbonToggle({.icon = icon,
                                              .tooltip = tooltip,
                                              .action =
                                                  [this, v] {
                                                      send(QStringLiteral("align"),
                                                           Json{{"value", v}});
                                                  },
                                              .iconColor = slateColor},
                                             this));
    }
    second << addButton(QStringLiteral("paragraphBorder"),
                        new RibbonToggle({.icon = RibbonIcon::paragraphBorder,
                                          .tooltip = s.paragraphBorder(),
                                          .action =
                                              [this] {
                                                  send(QStringLiteral("paragraphBorder"),
                                                       Json{{"on", !m_state.paragraphBorder}});
                                              },
                                          .iconColor = slateColor},
                                         this));
    m_colors[ColorKind::fill] = new ColorPickerButton(
        {.kind = ColorKind::fill,
         .icon = RibbonIcon::paintBucket,
         .tooltip = s.shading(),
         .pick = [this](std::optional<QString> hex) {
             send(QStringLiteral("paragraphShading"), colorArg(hex));
         }},
        this);
    second << m_colors[ColorKind::fill];
    auto* rows =
        new RibbonRows({{bullets, numbering, outdent, indent, m_lineSpacing}, second}, 6, this);
    return new RibbonGroup(s.groupParagraph(), {rows}, this);
}

QWidget* HomeTab::spacingMenu(const std::function<void()>& close)
{
    auto* menu = new QWidget;
    auto* column = new QVBoxLayout(menu);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(0);
    for (double spacing : lineSpacings()) {
        column->addWidget(new RibbonMenuItem(
            {.label = NumberDisplay::format(spacing),
             .action =
                 [this, close, spacing] {
                     close();
                     send(QStringLiteral("lineHeight"), Json{{"value", spacing}});
                 },
             .mark = isSpacingMarked(m_state.lineHeight, spacing)},
            menu));
    }
    menu->setMinimumWidth(120);
    return menu;
}

QWidget* HomeTab::stylesGroup()
{
    m_styles = new StylesGallery(
        [this](int level) { send(QStringLiteral("heading"), Json{{"level", level}}); }, this);
    return new RibbonGroup(QStringLiteral("Styles"), {m_styles}, this);
}

QWidget* HomeTab::editingGroup()
{
    const S s = S::current();
    auto* find = addButton(QStringLiteral("find"),
                           new RibbonSmallButton({.icon = RibbonIcon::search,
                                                  .tooltip = s.find(),
                                                  .action =
                                                      [this] { m_app.showFind(FindMode::find); },
                                                  .iconColor = kBlue,
                                                  .shortcut = QStringLiteral("Ctrl+F"),
                                                  .label = s.find()},
                                                 this));
    auto* replace = addButton(
        QStringLiteral("replace"),
        new RibbonSmallButton({.icon = RibbonIcon::replace,
                               .tooltip = s.replace(),
                               .action = [this] { m_app.showFind(FindMode::replace); },
                               .iconColor = kBlue,
                               .shortcut = QStringLiteral("Ctrl+H"),
                               .label = s.replace()},
                              this));
    return new RibbonGroup(s.groupEditing(), {new RibbonRows({{find}, {replace}}, 6, this)},
                           this);
}

void HomeTab::setState(const EditorState& state)
{
    m_state = state;
    const std::pair<const char*, bool> toggles[] = {
        {"bold", state.bold},
        {"italic", state.italic},
        {"underline", state.underline},
        {"strike", state.strike},
        {"subscript", state.subscript},
        {"superscript", state.superscript},
        {"bulletList", state.bulletList},
        {"orderedList", state.orderedList},
        {"paragraphBorder", state.paragraphBorder},
    };
    for (const auto& [id, on] : toggles)
        m_buttons.value(QLatin1String(id))->setActive(on);
    for (const char* align : {"left", "center", "right", "justify"}) {
        m_buttons.value(QStringLiteral("align:") + QLatin1String(align))
            ->setActive(state.align == QLatin1String(align));
    }
    m_fontPicker->setCurrentFamily(state.fontFamily.value_or(QString()));
    m_sizeBox->setCurrentSize(state.fontSize);
    m_styles->setSelected(state.heading);
}

double HomeTab::nextFontSize(std::optional<double> size, bool grow)
{
    const double from = size.value_or(11);
    const auto& sizes = FontSizeBox::sizes();
    if (grow) {
        for (double s : sizes) {
            if (s > from)
                return s;
        }
        return 96;
    }
    for (auto it = sizes.rbegin(); it != sizes.rend(); ++it) {
        if (*it < from)
            return *it;
    }
    return 8;
}

const std::vector<double>& HomeTab::lineSpacings()
{
    static const std::vector<double> spacings{1, 1.15, 1.5, 2, 2.5, 3};
    return spacings;
}

bool HomeTab::isSpacingMarked(std::optional<double> lineHeight, double spacing)
{
    return lineHeight && std::abs(*lineHeight - spacing) < 0.01;
}

} // namespace orvel
