/*
 * Defines the command tables of the Review and View tabs and hands them to RibbonCommandTab. Each
 * table holds commands, made by large() from an id, a label key, an icon and callbacks, and groups
 * that refer to those commands by id. The tables are built once and shared by later tabs of the
 * same class, so the callbacks capture nothing and receive the AppController when they run. Both
 * constructors pass the table to the base class first and then call build().
 */
#include "reviewtab.h"

#include "appcontroller.h"
#include "documentcontroller.h"

namespace orvel {

namespace {

using AppAction = std::function<void(AppController&)>;

// Fills in what a large button needs and leaves the other fields at their defaults; callers then
// change the returned copy, for instance to add a shortcut. shows stays empty for commands without
// an on or off state, such as find.
RibbonCommand large(const char* id, const char* labelKey, Icon icon, QColor color,
                    AppAction action, AppPredicate shows = {})
{
    return {.id = QString::fromLatin1(id),
            .labelKey = QString::fromLatin1(labelKey),
            .icon = icon,
            .look = RibbonLook::large,
            .iconColor = color,
            .shows = std::move(shows),
            .application = std::move(action)};
}

// The strings are what ties a group to its commands, so each one must equal the id of a command in
// the same table.
std::vector<QString> ids(std::initializer_list<const char*> list)
{
    std::vector<QString> out;
    for (const char* id : list)
        out.push_back(QString::fromLatin1(id));
    return out;
}

const QColor kFind(0x2563EB);
const QColor kView(0x4F46E5);

RibbonTabTable reviewTable()
{
    // The action stores the opposite of the setting that the second callback reads, so one command
    // switches spellcheck both on and off.
    RibbonCommand spelling = large(
        "spelling", "spelling", Icon::spelling, QColor(0xDC2626),
        [](AppController& app) { app.setSpellcheck(!app.settings().spellcheck); },
        [](const AppController& app) { return app.settings().spellcheck; });
    spelling.hintKey = QStringLiteral("spellingHint");
    RibbonCommand words = large("wordCount", "statistics", Icon::words, QColor(),
                                [](AppController& app) { app.launch(app.showStatistics()); });
    // The QColor() passed above is an invalid colour, yet it still fills the optional. Emptying it
    // leaves the icon without a fixed colour, and the accent tint is set instead.
    words.iconColor.reset();
    words.tint = IconTint::accent;
    RibbonCommand find = large("find", "find", Icon::search, kFind,
                               [](AppController& app) { app.showFind(FindMode::find); });
    find.shortcut = QStringLiteral("Ctrl+F");
    RibbonCommand replace = large("replace", "replace", Icon::replace, kFind,
                                  [](AppController& app) { app.showFind(FindMode::replace); });
    replace.shortcut = QStringLiteral("Ctrl+H");
    return {.commands = {spelling, words, find, replace},
            .groups = {{.titleKey = QStringLiteral("groupProofing"),
                        .large = ids({"spelling", "wordCount"})},
                       {.titleKey = QStringLiteral("groupEditing"),
                        .large = ids({"find", "replace"})}}};
}

RibbonTabTable viewTable()
{
    // Read mode and print layout share one flag. Each sets it to a fixed value rather than
    // toggling it, so choosing the active one again leaves the flag as it is, and their opposite
    // predicates mean that one of the two is on at a time.
    RibbonCommand readMode = large(
        "readMode", "readingMode", Icon::book, kView,
        [](AppController& app) { app.setReadingMode(true); },
        [](const AppController& app) { return app.readingMode(); });
    RibbonCommand printLayout = large(
        "printLayout", "pageMode", Icon::page, kView,
        [](AppController& app) { app.setReadingMode(false); },
        [](const AppController& app) { return !app.readingMode(); });
    // The label key is empty because the text is set directly in label below; zoom100 does the
    // same.
    RibbonCommand zoom = large("zoom", "", Icon::zoom, kView,
                               [](AppController& app) { app.launch(app.chooseZoom()); });
    zoom.label = QStringLiteral("Zoom…");
    RibbonCommand actual = large("zoom100", "", Icon::actualSize, kView,
                                 [](AppController& app) { app.setZoom(1); });
    actual.label = QStringLiteral("100 %");
    RibbonCommand pageWidth = large("pageWidth", "pageWidth", Icon::pageWidth, kView,
                                    [](AppController& app) { app.zoomPageWidth(); });
    RibbonCommand ruler = large(
        "ruler", "ruler", Icon::ruler, kView,
        [](AppController& app) { app.setRuler(!app.settings().showRuler); },
        [](const AppController& app) { return app.settings().showRuler; });
    // Replaces the look set by large(). The ruler and gridlines are therefore listed under rows in
    // their group, not under large.
    ruler.look = RibbonLook::check;
    RibbonCommand grid = large(
        "gridlines", "gridlines", Icon::gridlines, kView,
        [](AppController& app) { app.setGrid(!app.settings().showGrid); },
        [](const AppController& app) { return app.settings().showGrid; });
    grid.look = RibbonLook::check;
    RibbonCommand dark = large(
        "darkMode", "darkMode", Icon::moon, QColor(0x4338CA),
        [](AppController& app) { app.setDarkMode(!app.settings().darkMode); },
        [](const AppController& app) { return app.settings().darkMode; });
    RibbonCommand preview = large("printPreview", "printPreview", Icon::printPreview,
                                  QColor(0x0F766E),
                                  [](AppController& app) { app.launch(app.doc().printPreview()); });
    return {.commands = {readMode, printLayout, zoom, actual, pageWidth, ruler, grid, dark,
                         preview},
            .groups = {{.titleKey = QStringLiteral("groupViews"),
                        .large = ids({"readMode", "printLayout"})},
                       {.title = QStringLiteral("Zoom"),
                        .large = ids({"zoom", "zoom100", "pageWidth"})},
                       {.titleKey = QStringLiteral("groupShow"),
                        .rows = {ids({"ruler"}), ids({"gridlines"})}},
                       {.titleKey = QStringLiteral("groupTheme"), .large = ids({"darkMode"})},
                       {.titleKey = QStringLiteral("groupPrint"),
                        .large = ids({"printPreview"})}}};
}

} // namespace

const RibbonTabTable& ReviewTab::commandTable()
{
    // Built on the first call and kept until the program ends, so the returned reference outlives
    // the tabs that use it.
    static const RibbonTabTable table = reviewTable();
    return table;
}

ReviewTab::ReviewTab(AppController& app, QWidget* parent)
    : RibbonCommandTab(app, commandTable(), parent)
{
    // Runs after the base constructor has finished, because until then a virtual call would not
    // reach this class's createCustom().
    build();
}

const RibbonTabTable& ViewTab::commandTable()
{
    static const RibbonTabTable table = viewTable();
    return table;
}

ViewTab::ViewTab(AppController& app, QWidget* parent)
    : RibbonCommandTab(app, commandTable(), parent)
{
    build();
}

} // namespace orvel
