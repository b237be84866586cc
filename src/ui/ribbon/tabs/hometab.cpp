/*
 * Describes the Home tab as a table of commands, custom controls and groups, and supplies the
 * widgets the table cannot express. The small builders at the top turn ids, icons and state flags
 * into table rows; the groups then refer to those rows and to the custom controls by id.
 * createCustom makes a widget for a custom id and keeps a pointer to it, and the widgets'
 * callbacks send editor commands with JSON arguments. In the other direction, updateCustom passes
 * the editor state to the font, size and style controls.
 */
#include "hometab.h"

#include "appcontroller.h"
#include "colorpickerbutton.h"
#include "fontpicker.h"
#include "fontsizebox.h"
#include "localization.h"
#include "numberdisplay.h"
#include "ribbondropdown.h"
#include "ribbonmenuitem.h"
#include "ribbonsmallbutton.h"
#include "stylesgallery.h"

#include <QVBoxLayout>

#include <cmath>

namespace orvel {

namespace {

// Keeps the "value" key in both cases: an absent colour is sent as an explicit null, not as an
// empty object.
Json colorArg(const std::optional<QString>& hex)
{
    Json args = Json::object();
    if (hex)
        args["value"] = hex->toStdString();
    else
        args["value"] = nullptr;
    return args;
}

// One string serves as id, command and label key, so renaming any of the three means giving it its
// own parameter. The member pointer picks the TextState flag that decides whether the button looks
// active.
RibbonCommand toggle(const char* id, Icon icon, const char* shortcut,
                     bool TextState::*flag)
{
    return {.id = QString::fromLatin1(id),
            .command = QString::fromLatin1(id),
            .labelKey = QString::fromLatin1(id),
            .icon = icon,
            .shortcut = QString::fromLatin1(shortcut),
            .active = [flag](const EditorState& s) { return s.text.*flag; }};
}

// Like toggle, but reads a ParagraphState flag and takes a separate label key, since the command
// "bulletList" is labelled by "bullets".
RibbonCommand listToggle(const char* id, const char* labelKey, Icon icon,
                         bool ParagraphState::*flag)
{
    return {.id = QString::fromLatin1(id),
            .command = QString::fromLatin1(id),
            .labelKey = QString::fromLatin1(labelKey),
            .icon = icon,
            .active = [flag](const EditorState& s) { return s.paragraph.*flag; },
            .tint = IconTint::accent};
}

RibbonCommand align(const char* value, const char* labelKey, Icon icon)
{
    const QString v = QString::fromLatin1(value);
    // The four alignments share the command "align", so the value is added to the id to keep the
    // ids distinct: "center" gives "align:center" with the constant argument value "center".
    return {.id = QStringLiteral("align:") + v,
            .command = QStringLiteral("align"),
            .labelKey = QString::fromLatin1(labelKey),
            .icon = icon,
            .argument = RibbonArgument::constant(Json{{"value", value}}),
            .active = [v](const EditorState& s) { return s.paragraph.align == v; },
            .tint = IconTint::slate};
}

// Both steps send "fontSize", the command the size box also uses, under their own ids. The target
// size is computed from the editor state passed in, so the argument follows the current
// selection's size.
RibbonCommand fontStep(const char* id, Icon icon, bool grow)
{
    return {.id = QString::fromLatin1(id),
            .command = QStringLiteral("fontSize"),
            .labelKey = QString::fromLatin1(id),
            .icon = icon,
            .argument = RibbonArgument::fromState([grow](const EditorState& s) {
                return Json{{"pt", HomeTab::nextFontSize(s.text.fontSize, grow)}};
            })};
}

RibbonCommand plain(const char* id, Icon icon, IconTint tint = IconTint::standard)
{
    return {.id = QString::fromLatin1(id),
            .command = QString::fromLatin1(id),
            .labelKey = QString::fromLatin1(id),
            .icon = icon,
            .tint = tint};
}

// Starts from a plain row and adds the shortcut and look. The tint depends on the look: large gets
// blue, others the standard tint.
RibbonCommand clipboard(const char* id, Icon icon, const char* shortcut, RibbonLook look)
{
    RibbonCommand c = plain(id, icon, look == RibbonLook::large ? IconTint::blue
                                                                : IconTint::standard);
    c.shortcut = QString::fromLatin1(shortcut);
    c.look = look;
    return c;
}

// Sets no editor command; the application callback opens the find panel in the given mode instead.
// The mode is captured by value because the callback outlives this call.
RibbonCommand findPanel(const char* id, Icon icon, const char* shortcut, FindMode mode)
{
    return {.id = QString::fromLatin1(id),
            .labelKey = QString::fromLatin1(id),
            .icon = icon,
            .shortcut = QString::fromLatin1(shortcut),
            .look = RibbonLook::labelled,
            .tint = IconTint::blue,
            .application = [mode](AppController& app) { app.showFind(mode); }};
}

// Ids are the link between the parts of this table: a string in a group has to equal the id of a
// command or of a custom control. Custom ids must also have a branch in createCustom, so adding or
// renaming one means changing both places.
RibbonTabTable homeTable()
{
    RibbonCommand border{
        .id = QStringLiteral("paragraphBorder"),
        .command = QStringLiteral("paragraphBorder"),
        .labelKey = QStringLiteral("paragraphBorder"),
        .icon = Icon::paragraphBorder,
        .argument = RibbonArgument::fromState([](const EditorState& s) {
            // The argument is the opposite of the current state, so the command carries the wanted
            // end state: with a border present it sends "on" as false.
            return Json{{"on", !s.paragraph.paragraphBorder}};
        }),
        .active = [](const EditorState& s) { return s.paragraph.paragraphBorder; },
        .tint = IconTint::slate};
    RibbonCommand outdent = plain("outdent", Icon::outdent, IconTint::slate);
    RibbonCommand indent = plain("indent", Icon::indent, IconTint::slate);
    const auto custom = [](const char* id) {
        return RibbonCustomControl{QString::fromLatin1(id), {QString::fromLatin1(id)}};
    };
    // Converts a list of literals to QString ids, which keeps the group rows below short.
    const auto ids = [](std::initializer_list<const char*> list) {
        std::vector<QString> out;
        for (const char* id : list)
            out.push_back(QString::fromLatin1(id));
        return out;
    };
    return {
        .commands =
            {
                clipboard("paste", Icon::paste, "Ctrl+V", RibbonLook::large),
                clipboard("cut", Icon::cut, "Ctrl+X", RibbonLook::labelled),
                clipboard("copy", Icon::copy, "Ctrl+C", RibbonLook::labelled),
                fontStep("growFont", Icon::growFont, true),
                fontStep("shrinkFont", Icon::shrinkFont, false),
                plain("clearFormat", Icon::clearFormat, IconTint::pink),
                toggle("bold", Icon::bold, "Ctrl+B", &TextState::bold),
                toggle("italic", Icon::italic, "Ctrl+I", &TextState::italic),
                toggle("underline", Icon::underline, "Ctrl+U", &TextState::underline),
                toggle("strike", Icon::strike, "", &TextState::strike),
                toggle("subscript", Icon::subscript, "", &TextState::subscript),
                toggle("superscript", Icon::superscript, "", &TextState::superscript),
                listToggle("bulletList", "bullets", Icon::bullets,
                           &ParagraphState::bulletList),
                listToggle("orderedList", "numbering", Icon::numbering,
                           &ParagraphState::orderedList),
                outdent,
                indent,
                align("left", "alignLeft", Icon::alignLeft),
                align("center", "alignCenter", Icon::alignCenter),
                align("right", "alignRight", Icon::alignRight),
                align("justify", "justify", Icon::justify),
                border,
                findPanel("find", Icon::search, "Ctrl+F", FindMode::find),
                findPanel("replace", Icon::replace, "Ctrl+H", FindMode::replace),
            },
        // Each custom control is named after the one command it sends.
        .custom = {custom("fontFamily"), custom("fontSize"), custom("changeCase"),
                   custom("highlight"), custom("color"), custom("lineHeight"),
                   custom("paragraphShading"), custom("heading")},
        .groups =
            {
                {.titleKey = QStringLiteral("groupClipboard"),
                 .large = ids({"paste"}),
                 .rows = {ids({"cut"}), ids({"copy"})}},
                {.titleKey = QStringLiteral("groupFont"),
                 .rows = {ids({"fontFamily", "fontSize", "growFont", "shrinkFont", "changeCase",
                               "clearFormat"}),
                          ids({"bold", "italic", "underline", "strike", "subscript",
                               "superscript", "highlight", "color"})}},
                {.titleKey = QStringLiteral("groupParagraph"),
                 .rows = {ids({"bulletList", "orderedList", "outdent", "indent", "lineHeight"}),
                          ids({"align:left", "align:center", "align:right", "align:justify",
                               "paragraphBorder", "paragraphShading"})}},
                {.title = QStringLiteral("Styles"), .large = ids({"heading"})},
                {.titleKey = QStringLiteral("groupEditing"),
                 .rows = {ids({"find"}), ids({"replace"})}},
            },
    };
}

} // namespace

const RibbonTabTable& HomeTab::commandTable()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid and the constructor can pass it to the base class before any HomeTab member
    // exists.
    static const RibbonTabTable table = homeTable();
    return table;
}

HomeTab::HomeTab(AppController& app, QWidget* parent)
    : RibbonCommandTab(app, commandTable(), parent)
{
    // Called here and not left to the base constructor, where virtual calls would not yet reach
    // the overrides of this class and the member pointers would not be initialised.
    build();
}

ColorPickerButton* HomeTab::colorButton(ColorKind kind) const
{
    // Gives null for a kind with no button yet; value, unlike operator[], does not insert an
    // entry.
    return m_colors.value(kind, nullptr);
}

// The pointers stored here feed the accessors and updateCustom. An id without a branch gives null.
QWidget* HomeTab::createCustom(const QString& id)
{
    const S s = S::current();
    if (id == QLatin1String("fontFamily")) {
        m_fontPicker = new FontPicker(
            [this](const QString& family) {
                send(QStringLiteral("fontFamily"), Json{{"value", family.toStdString()}});
            },
            this);
        return m_fontPicker;
    }
    if (id == QLatin1String("fontSize")) {
        m_sizeBox = new FontSizeBox(
            [this](double pt) { send(QStringLiteral("fontSize"), Json{{"pt", pt}}); }, this);
        return m_sizeBox;
    }
    if (id == QLatin1String("changeCase")) {
        // The builder lambda defers caseMenu until the dropdown asks for the menu, and passes on
        // the action that closes it.
        m_changeCase = menuButton(id, Icon::changeCase, s.changeCase(), IconTint::accent,
                                  [this](const RibbonDropdown::Action& close) {
                                      return caseMenu(close);
                                  });
        return m_changeCase;
    }
    if (id == QLatin1String("lineHeight")) {
        m_lineSpacing = menuButton(id, Icon::lineSpacing, s.lineSpacing(), IconTint::slate,
                                   [this](const RibbonDropdown::Action& close) {
                                       return spacingMenu(close);
                                   });
        return m_lineSpacing;
    }
    // The three colour controls pass their id on as the command to send, so the id strings here
    // are also command names.
    if (id == QLatin1String("highlight"))
        return colorPicker(ColorKind::highlight, Icon::highlight, s.highlightColor(), id);
    if (id == QLatin1String("color"))
        return colorPicker(ColorKind::text, Icon::fontColor, s.textColor(), id);
    if (id == QLatin1String("paragraphShading"))
        return colorPicker(ColorKind::fill, Icon::paintBucket, s.shading(), id);
    if (id == QLatin1String("heading")) {
        m_styles = new StylesGallery(
            [this](int level) { send(QStringLiteral("heading"), Json{{"level", level}}); },
            this);
        return m_styles;
    }
    return nullptr;
}

// The dropdown receives two callbacks: one makes the button around the toggle action it is given,
// the other builds the menu. Icon, tooltip, id and tint are captured by value, so the callback
// does not depend on this call's arguments staying alive.
RibbonDropdown* HomeTab::menuButton(const QString& id, Icon icon, const QString& tooltip,
                                    IconTint tint, RibbonDropdown::MenuBuilder menu)
{
    return new RibbonDropdown(
        [this, id, icon, tooltip, tint](const RibbonDropdown::Action& toggle) {
            // Registering the button under id lets button(id) find it like the buttons made from
            // command rows.
            return registerButton(id, new RibbonSmallButton({.icon = icon,
                                                             .tooltip = tooltip,
                                                             .action = toggle,
                                                             .iconColor = tintColor(tint),
                                                             .menu = true},
                                                            this));
        },
        std::move(menu), this);
}

QWidget* HomeTab::colorPicker(ColorKind kind, Icon icon, const QString& tooltip,
                              const QString& command)
{
    // Stored under its kind so that colorButton can find it; a second picker of the same kind
    // would replace the first in the map.
    m_colors[kind] = new ColorPickerButton(
        {.kind = kind,
         .icon = icon,
         .tooltip = tooltip,
         .pick = [this, command](std::optional<QString> hex) { send(command, colorArg(hex)); }},
        this);
    return m_colors[kind];
}

// The menu is returned without a parent, so ownership passes to the caller. The items are its
// children and go with it.
QWidget* HomeTab::caseMenu(const std::function<void()>& close)
{
    const S s = S::current();
    auto* menu = new QWidget;
    auto* column = new QVBoxLayout(menu);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(0);
    // Pairs the displayed label with the mode string sent to the editor; the label can change with
    // the language, the mode cannot.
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
                                                      // Closes the menu before the command goes out. close
                                                      // is a copy held by the item, since the parameter is
                                                      // a reference that may not outlive this call.
                                                      close();
                                                      send(QStringLiteral("changeCase"),
                                                           Json{{"mode", m}});
                                                  }},
                                             menu));
    }
    menu->setMinimumWidth(260);
    return menu;
}

QWidget* HomeTab::spacingMenu(const std::function<void()>& close)
{
    auto* menu = new QWidget;
    auto* column = new QVBoxLayout(menu);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(0);
    // Each entry sends its exact number as "value"; the formatted label is for display. The mark
    // is worked out from the state when the menu is built, not updated afterwards.
    for (double spacing : lineSpacings()) {
        column->addWidget(new RibbonMenuItem(
            {.label = NumberDisplay::format(spacing),
             .action =
                 [this, close, spacing] {
                     close();
                     send(QStringLiteral("lineHeight"), Json{{"value", spacing}});
                 },
             .mark = isSpacingMarked(state().paragraph.lineHeight, spacing)},
            menu));
    }
    menu->setMinimumWidth(120);
    return menu;
}

// Needs createCustom to have made the font picker, size box and gallery, since the pointers are
// used without a null check.
void HomeTab::updateCustom(const EditorState& state)
{
    // An absent family is shown as an empty name, while the size is passed on still optional.
    m_fontPicker->setCurrentFamily(state.text.fontFamily.value_or(QString()));
    m_sizeBox->setCurrentSize(state.text.fontSize);
    m_styles->setSelected(state.paragraph.heading);
}

// Finds the nearest listed size strictly beyond the given one, so a listed size moves on and an
// unlisted one snaps to a neighbour. The search relies on FontSizeBox::sizes() being in ascending
// order. With 10, 11 and 12 in the list, 11 grows to 12 and shrinks to 10, while 11.5 goes to 12
// or 11.
double HomeTab::nextFontSize(std::optional<double> size, bool grow)
{
    const double from = size.value_or(11);
    const auto& sizes = FontSizeBox::sizes();
    if (grow) {
        for (double s : sizes) {
            if (s > from)
                return s;
        }
        // Reached when no listed size is larger than the given one.
        return 96;
    }
    // Walks from the largest size down, so the first smaller one met is the closest.
    for (auto it = sizes.rbegin(); it != sizes.rend(); ++it) {
        if (*it < from)
            return *it;
    }
    return 8;
}

const std::vector<double>& HomeTab::lineSpacings()
{
    // Neighbours are at least 0.15 apart, far more than the tolerance in isSpacingMarked, so at
    // most one entry is marked. Keep that gap when adding a value.
    static const std::vector<double> spacings{1, 1.15, 1.5, 2, 2.5, 3};
    return spacings;
}

bool HomeTab::isSpacingMarked(std::optional<double> lineHeight, double spacing)
{
    // The tolerance absorbs rounding in the reported value: 1.155 marks 1.15, while 1.3 marks
    // nothing. An absent line height also marks nothing.
    return lineHeight && std::abs(*lineHeight - spacing) < 0.01;
}

} // namespace orvel
