/*
 * Drives the Home tab through clicks, typed keys and pushed editor states, and checks both the
 * commands that leave it and what its controls show. The two directions are separate: state(...)
 * takes the inside of a JSON object and replaces the reported state, while commands() returns what
 * was sent as "name {json}" strings, piling up until spy->clear(). A sent command does not change
 * the reported state, so a test pushes the follow-up state itself. Popup entries are searched
 * among the children of an open dropdown. The last test swaps the Home tab for a small
 * table-driven tab with an enable condition and an argument read from the state.
 */
#include "colorpalettepanel.h"
#include "colorpickerbutton.h"
#include "fontpicker.h"
#include "fontsizebox.h"
#include "hometab.h"
#include "hoversurface.h"
#include "ribboncommandtab.h"
#include "ribbondropdown.h"
#include "ribbonmenuitem.h"
#include "ribbonsmallbutton.h"
#include "ribbontesting.h"
#include "stylesgallery.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace orvel;
using namespace orvel::test;

namespace {

class HomeTabTest : public RibbonFixture
{
protected:
    // build() dereferences the base fixture's app, so the base set-up has to run first.
    void SetUp() override
    {
        RibbonFixture::SetUp();
        build();
    }

    // The tab was built on *app, so it is destroyed before the base fixture tears down.
    void TearDown() override
    {
        home.reset();
        RibbonFixture::TearDown();
    }

    // Can be called again inside a test, as after a language change. The explicit reset matters:
    // in the assignment alone, the new tab would be constructed while the old one was still alive
    // on the same controller.
    void build()
    {
        home.reset();
        home = std::make_unique<HomeTab>(*app);
        home->show();
        // Qt gives keyboard focus to widgets of the active window, and several tests wait for
        // hasFocus().
        QApplication::setActiveWindow(home.get());
    }

    // The open popup's entry with that label.
    static RibbonMenuItem* entry(RibbonDropdown* dropdown, const QString& label)
    {
        // A dropdown without a popup gives null here, the same result as a label that is not
        // found. labels() and swatch() have no such check and need the menu to be opened first.
        if (!dropdown->popup())
            return nullptr;
        for (auto* item : dropdown->popup()->findChildren<RibbonMenuItem*>()) {
            if (item->label() == label)
                return item;
        }
        return nullptr;
    }

    // The labels come in the order findChildren() yields them, and the tests compare whole lists,
    // so the order of the entries is checked too. With markedOnly, unmarked entries are left out.
    static QStringList labels(RibbonDropdown* dropdown, bool markedOnly = false)
    {
        QStringList out;
        for (auto* item : dropdown->popup()->findChildren<RibbonMenuItem*>()) {
            if (!markedOnly || item->isMarked())
                out << item->label();
        }
        return out;
    }

    // The first match wins. That matters once a colour has been picked, because the panel then
    // holds it a second time among the recent colours.
    static ColorSwatch* swatch(RibbonDropdown* dropdown, const QColor& color)
    {
        for (auto* s : dropdown->popup()->findChildren<ColorSwatch*>()) {
            if (s->color() == color)
                return s;
        }
        return nullptr;
    }

    // A failed ASSERT returns from this helper alone and the calling test runs on. It still
    // prevents a click on a null button and names the missing id.
    void press(const QString& id)
    {
        RibbonSmallButton* b = home->button(id);
        ASSERT_TRUE(b) << id.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }

    std::unique_ptr<HomeTab> home;
};

} // namespace

TEST_F(HomeTabTest, BoldSendsItsCommandAndShowsTheState)
{
    EXPECT_FALSE(home->button("bold")->isActive());
    press("bold");
    EXPECT_EQ(commands(), QStringList{"bold {}"});
    state(R"("bold":true,"underline":true)");
    EXPECT_TRUE(home->button("bold")->isActive());
    EXPECT_TRUE(home->button("underline")->isActive());
    EXPECT_FALSE(home->button("italic")->isActive());
    // Each push replaces the whole state and does not merge into the last one, so an empty push
    // switches bold off again.
    state();
    EXPECT_FALSE(home->button("bold")->isActive());
}

// One field is switched on at a time and all seven buttons are checked against it. A button wired
// to the wrong field fails in two rounds: if "strike" followed "italic", it would be lit in the
// italic round and dark in its own.
TEST_F(HomeTabTest, EveryToggleFollowsItsStateField)
{
    const std::pair<const char*, const char*> rows[] = {
        {"italic", "italic"},           {"strike", "strike"},
        {"subscript", "subscript"},     {"superscript", "superscript"},
        {"bulletList", "bulletList"},   {"orderedList", "orderedList"},
        {"paragraphBorder", "paragraphBorder"},
    };
    for (const auto& [button, field] : rows) {
        SCOPED_TRACE(button);
        state(QStringLiteral("\"%1\":true").arg(QLatin1String(field)));
        // The QLatin1String makes this a comparison of the text; two bare const char* would
        // compare addresses.
        for (const auto& [other, unused] : rows)
            EXPECT_EQ(home->button(other)->isActive(), QLatin1String(other) == button) << other;
    }
}

TEST_F(HomeTabTest, ButtonsSendTheirCommands)
{
    // The border button sends the opposite of the reported value. With the border reported on, the
    // press below gives "on":false; after the empty state it gives "on":true.
    state(R"("paragraphBorder":true)");
    for (const char* id : {"cut", "copy", "clearFormat", "strike", "subscript", "superscript",
                           "bulletList", "orderedList", "outdent", "indent", "align:center",
                           "align:justify", "paragraphBorder"})
        press(QString::fromLatin1(id));
    // For the alignment buttons, the part of the id after the colon comes out as the argument, so
    // "align:center" sends align with the value "center".
    EXPECT_EQ(commands(),
              (QStringList{"cut {}", "copy {}", "clearFormat {}", "strike {}", "subscript {}",
                           "superscript {}", "bulletList {}", "orderedList {}", "outdent {}",
                           "indent {}", R"(align {"value":"center"})",
                           R"(align {"value":"justify"})", R"(paragraphBorder {"on":false})"}));
    // Without this, the thirteen commands above would still be in the list compared below.
    spy->clear();
    state();
    press("paragraphBorder");
    EXPECT_EQ(commands(), QStringList{R"(paragraphBorder {"on":true})"});
}

TEST_F(HomeTabTest, AlignmentTogglesShowTheReportedAlignment)
{
    state(R"("align":"justify")");
    EXPECT_TRUE(home->button("align:justify")->isActive());
    EXPECT_FALSE(home->button("align:left")->isActive());
    // No alignment reported reads as left.
    state();
    EXPECT_TRUE(home->button("align:left")->isActive());
    EXPECT_FALSE(home->button("align:justify")->isActive());
}

// Neither press feeds its result back as a state, so both start from the same size. With 13
// reported, growing sends 14.0 and shrinking then sends 12.0, not 13.0. With no size reported the
// steps go to 12.0 and 10.5, so the assumed size lies between those two.
TEST_F(HomeTabTest, GrowAndShrinkStepFromTheReportedSize)
{
    press("growFont");
    press("shrinkFont");
    state(R"("fontSize":13)");
    press("growFont");
    press("shrinkFont");
    EXPECT_EQ(commands(), (QStringList{R"(fontSize {"pt":12.0})", R"(fontSize {"pt":10.5})",
                                       R"(fontSize {"pt":14.0})", R"(fontSize {"pt":12.0})"}));
}

TEST_F(HomeTabTest, FontNameAndSizeShowTheState)
{
    state(R"("fontFamily":"Caveat","fontSize":10.5)");
    EXPECT_EQ(home->fontPicker()->box()->text(), "Caveat");
    // The decimal separator follows the language: the same 10.5 reads "10,5" here and "10.5" after
    // the switch to English below.
    EXPECT_EQ(home->sizeBox()->field()->text(), "10,5");
    // A state without font and size empties both boxes; the old values do not linger.
    state();
    EXPECT_EQ(home->fontPicker()->box()->text(), "");
    EXPECT_EQ(home->sizeBox()->field()->text(), "");

    // The tab is built anew after the switch, so this covers creation in English and not the
    // relabelling of a living tab.
    setLanguage("en");
    build();
    state(R"("fontSize":10.5,"lineHeight":1.15)");
    EXPECT_EQ(home->sizeBox()->field()->text(), "10.5");
    home->lineSpacingMenu()->open();
    EXPECT_EQ(labels(home->lineSpacingMenu()),
              (QStringList{"1", "1.15", "1.5", "2", "2.5", "3"}));
    home->lineSpacingMenu()->close();
}

// The typed values show three rules. Comma and point both separate decimals. Sizes go to the
// nearest half point: 10.3 doubled is 20.6, rounds to 21 and gives 10.5, while 10.2 doubled is
// 20.4, rounds to 20 and gives 10.0. The result is held between 8 and 96, so 7 sends 8.0 and 200
// sends 96.0.
TEST_F(HomeTabTest, SizeBoxParsesTypedSizes)
{
    QLineEdit* field = home->sizeBox()->field();
    state(R"("fontSize":12)");
    const auto type = [&](const char* text) {
        // The field already shows the current size; without clearing it the new keys would be
        // added to that text.
        field->clear();
        QTest::keyClicks(field, QString::fromLatin1(text));
        QTest::keyClick(field, Qt::Key_Return);
    };
    type("10,5");
    type("10.3");
    type("10.2");
    type("7");
    type("200");
    EXPECT_EQ(commands(), (QStringList{R"(fontSize {"pt":10.5})", R"(fontSize {"pt":10.5})",
                                       R"(fontSize {"pt":10.0})", R"(fontSize {"pt":8.0})",
                                       R"(fontSize {"pt":96.0})"}));
    // Emptied so that the check on the lone comma below can ask for no commands at all.
    spy->clear();

    // Letters cannot be typed.
    field->clear();
    // Refused letters are dropped one by one and do not block the digits after them, so "1a2b"
    // leaves "12".
    QTest::keyClicks(field, "1a2b");
    EXPECT_EQ(field->text(), "12");

    // A lone comma sends nothing and puts the current size back.
    type(",");
    EXPECT_TRUE(commands().isEmpty());
    EXPECT_EQ(field->text(), "12");
}

// While the field has focus, a newly reported size must not overwrite what is being typed. Here 14
// arrives while the field holds "1" and the text stays. Once focus is gone, the next state is
// written again and currentSize() agrees with it.
TEST_F(HomeTabTest, SizeBoxKeepsTheTypedTextWhileFocused)
{
    QLineEdit* field = home->sizeBox()->field();
    state(R"("fontSize":12)");
    field->setFocus();
    // Focus may arrive only after events have been processed, and the check on the kept text means
    // nothing before that.
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    field->setText("1");
    state(R"("fontSize":14)");
    EXPECT_EQ(field->text(), "1");
    field->clearFocus();
    state(R"("fontSize":16)");
    EXPECT_EQ(field->text(), "16");
    EXPECT_EQ(home->sizeBox()->currentSize(), 16);
}

TEST_F(HomeTabTest, SizeMenuMarksTheCurrentSizeAndSendsTheChoice)
{
    state(R"("fontSize":10.5)");
    RibbonDropdown* menu = home->sizeBox()->dropdown();
    menu->open();
    ASSERT_TRUE(menu->isOpen());
    EXPECT_EQ(labels(menu).size(), 18);
    // The mark is checked by its displayed label, so the 10.5 of the state has to be looked up as
    // "10,5".
    EXPECT_EQ(labels(menu, true), QStringList{"10,5"});
    QTest::mouseClick(entry(menu, "36"), Qt::LeftButton);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(commands(), QStringList{R"(fontSize {"pt":36.0})"});
}

// The reported height need not equal an entry exactly. 1.155 is 0.005 away from 1.15 and marks it,
// while the next entry, 1.5, is 0.345 away.
TEST_F(HomeTabTest, LineSpacingMenuMarksWithinAHundredth)
{
    state(R"("lineHeight":1.155)");
    RibbonDropdown* menu = home->lineSpacingMenu();
    menu->open();
    EXPECT_EQ(labels(menu), (QStringList{"1", "1,15", "1,5", "2", "2,5", "3"}));
    EXPECT_EQ(labels(menu, true), QStringList{"1,15"});
    QTest::mouseClick(entry(menu, "2"), Qt::LeftButton);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(commands(), QStringList{R"(lineHeight {"value":2.0})"});

    // With no line height reported no entry is marked; the menu does not fall back to "1".
    state();
    menu->open();
    EXPECT_TRUE(labels(menu, true).isEmpty());
    menu->close();
}

// A popup also closes when the mouse is pressed outside it, so the press that closes the menu
// could at once open it again through its button. The second press must therefore end with the
// menu closed.
TEST_F(HomeTabTest, PressingTheButtonOfAnOpenDropdownClosesIt)
{
    RibbonDropdown* menu = home->lineSpacingMenu();
    QTest::mouseClick(menu->button(), Qt::LeftButton);
    ASSERT_TRUE(menu->isOpen());
    QTest::mouseClick(menu->button(), Qt::LeftButton);
    EXPECT_FALSE(menu->isOpen());
    // Lets queued events run, so that a reopening put off to the event loop would be seen by the
    // next check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(menu->isOpen());
    EXPECT_TRUE(commands().isEmpty());
    // And it opens again on the next press.
    QTest::mouseClick(menu->button(), Qt::LeftButton);
    EXPECT_TRUE(menu->isOpen());
    menu->close();
}

TEST_F(HomeTabTest, ChangeCaseEntriesCloseTheMenuThenSend)
{
    RibbonDropdown* menu = home->changeCaseMenu();
    menu->open();
    EXPECT_EQ(labels(menu), (QStringList{"Majuscule en début de phrase.", "minuscules",
                                         "MAJUSCULES", "Première Lettre De Chaque Mot"}));
    // Records the menu's state at the moment the command is sent. A look after the click could not
    // tell the order, since the menu is closed by then either way. The flag also stays false if no
    // command comes at all.
    bool closedFirst = false;
    QObject::connect(app.get(), &AppController::commandSent, home.get(),
                     [&] { closedFirst = !menu->isOpen(); });
    QTest::mouseClick(entry(menu, "MAJUSCULES"), Qt::LeftButton);
    EXPECT_TRUE(closedFirst);
    EXPECT_EQ(commands(), QStringList{R"(changeCase {"mode":"upper"})"});
}

// A tile's index is its heading level, and 0 is the normal style, which is also selected when the
// state reports no heading. Clicking tile 0 under heading 2 therefore sends level 0 to take the
// heading away.
TEST_F(HomeTabTest, StyleTilesFollowTheHeadingAndSendTheLevel)
{
    EXPECT_EQ(home->styles()->selected(), 0);
    state(R"("heading":2)");
    EXPECT_EQ(home->styles()->selected(), 2);
    EXPECT_TRUE(home->styles()->tile(2)->isSelected());
    EXPECT_FALSE(home->styles()->tile(0)->isSelected());
    QTest::mouseClick(home->styles()->tile(0), Qt::LeftButton);
    QTest::mouseClick(home->styles()->tile(3), Qt::LeftButton);
    EXPECT_EQ(commands(), (QStringList{R"(heading {"level":0})", R"(heading {"level":3})"}));
    EXPECT_EQ(StyleLook::name(0), "Normal");
    EXPECT_EQ(StyleLook::name(2), "Titre 2");
}

// Both buttons change the controller's find mode directly, which is why the command list has to
// stay empty.
TEST_F(HomeTabTest, FindAndReplaceOpenThePanel)
{
    press("find");
    EXPECT_EQ(app->find(), FindMode::find);
    press("replace");
    EXPECT_EQ(app->find(), FindMode::replace);
    EXPECT_TRUE(commands().isEmpty());
}

// The search field narrows the font list while it is typed in. Return takes the font when one is
// left, and does nothing when none matches.
TEST_F(HomeTabTest, FontListFiltersAndChooses)
{
    state(R"("fontFamily":"Pacifico")");
    RibbonDropdown* menu = home->fontPicker()->dropdown();
    QTest::mouseClick(home->fontPicker()->box(), Qt::LeftButton);
    ASSERT_TRUE(menu->isOpen());
    FontList* list = home->fontPicker()->list();
    ASSERT_TRUE(list);
    EXPECT_TRUE(waitUntil([&] { return list->searchField()->hasFocus(); }));
    const auto headers = [&] {
        QStringList out;
        for (auto* h : list->findChildren<RibbonMenuHeader*>())
            out << h->title();
        return out;
    };
    EXPECT_EQ(headers(), (QStringList{"Polices calligraphiques", "Toutes les polices"}));
    // The current font carries a single mark, although the list is split into two groups.
    EXPECT_EQ(labels(menu, true), QStringList{"Pacifico"});

    QTest::keyClicks(list->searchField(), "sat");
    // A group without a match loses its header as well, so "sat" leaves one header and one font.
    EXPECT_EQ(headers(), QStringList{"Polices calligraphiques"});
    EXPECT_EQ(labels(menu), QStringList{"Satisfy"});

    list->searchField()->setText("zzz");
    EXPECT_TRUE(headers().isEmpty());
    // With nothing to choose, Return must neither send a font nor close the menu.
    QTest::keyClick(list->searchField(), Qt::Key_Return);
    EXPECT_TRUE(commands().isEmpty());
    EXPECT_TRUE(menu->isOpen());

    list->searchField()->setText("sat");
    QTest::keyClick(list->searchField(), Qt::Key_Return);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(commands(), QStringList{R"(fontFamily {"value":"Satisfy"})"});
}

// Before any colour has been picked, the left half applies a default, #C00000 for text. Applying
// it that way also enters it among the recent colours.
TEST_F(HomeTabTest, FontColourLeftHalfSendsTheLastColour)
{
    ColorPickerButton* text = home->colorButton(ColorKind::text);
    QTest::mouseClick(text->applyButton(), Qt::LeftButton);
    EXPECT_EQ(commands(), QStringList{R"(color {"value":"#C00000"})"});
    EXPECT_EQ(ColorMemory::recent(ColorKind::text).size(), 1u);
}

TEST_F(HomeTabTest, PaletteChoicesAreRememberedPerKind)
{
    ColorPickerButton* text = home->colorButton(ColorKind::text);
    RibbonDropdown* menu = text->dropdown();
    // A choice closes the menu, so each pick opens it again. The ASSERT leaves just this lambda,
    // before a null swatch could be clicked.
    const auto pick = [&](const QColor& c) {
        menu->open();
        ColorSwatch* s = swatch(menu, c);
        ASSERT_TRUE(s) << hexOf(c).toStdString();
        QTest::mouseClick(s, Qt::LeftButton);
        EXPECT_FALSE(menu->isOpen());
    };
    pick(QColor(0xFF0000));
    pick(QColor(0x00B050));
    pick(QColor(0xFF0000));
    EXPECT_EQ(commands(), (QStringList{R"(color {"value":"#FF0000"})",
                                       R"(color {"value":"#00B050"})",
                                       R"(color {"value":"#FF0000"})"}));
    EXPECT_EQ(text->barColor(), QColor(0xFF0000));
    // Red, green and red again make two recent colours, not three: the repeated red moves to the
    // front.
    ASSERT_EQ(ColorMemory::recent(ColorKind::text).size(), 2u);
    EXPECT_TRUE(ColorMemory::recent(ColorKind::highlight).empty());

    // The panel shows the recent colours, newest first, after the standard ones.
    menu->open();
    const auto panel = menu->popup()->findChild<ColorPalettePanel*>();
    ASSERT_TRUE(panel);
    const auto swatches = panel->findChildren<ColorSwatch*>();
    // 60 and 10 fixed swatches come first, so the recent ones start at index 70, with red at 70
    // and green at 71.
    ASSERT_EQ(swatches.size(), 60 + 10 + 2);
    EXPECT_EQ(swatches[70]->color(), QColor(0xFF0000));
    EXPECT_EQ(swatches[71]->color(), QColor(0x00B050));
    EXPECT_EQ(ColorPalettePanel::emptyChoiceLabel(ColorKind::text), "Automatique");
    menu->close();

    // The highlighter panel: the empty choice and the 15 highlighter colours only.
    RibbonDropdown* highlight = home->colorButton(ColorKind::highlight)->dropdown();
    highlight->open();
    EXPECT_EQ(highlight->popup()->findChildren<ColorSwatch*>().size(), 15);
    EXPECT_TRUE(entry(highlight, "Aucune couleur"));
    highlight->close();
}

// Choosing no colour is sent as a JSON null. It is not a colour to remember: the bar keeps its
// default and the recent list stays empty.
TEST_F(HomeTabTest, NoColorOnShadingSendsNullAndKeepsTheBar)
{
    ColorPickerButton* shading = home->colorButton(ColorKind::fill);
    RibbonDropdown* menu = shading->dropdown();
    menu->open();
    RibbonMenuItem* none = entry(menu, "Aucune couleur");
    ASSERT_TRUE(none);
    QTest::mouseClick(none, Qt::LeftButton);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(commands(), QStringList{R"(paragraphShading {"value":null})"});
    EXPECT_EQ(shading->barColor(), QColor(0xDEEAF6));
    EXPECT_TRUE(ColorMemory::recent(ColorKind::fill).empty());

    // Highlight's left half sends its own default.
    QTest::mouseClick(home->colorButton(ColorKind::highlight)->applyButton(), Qt::LeftButton);
    EXPECT_EQ(commands().last(), R"(highlight {"value":"#FFFF00"})");
}

TEST_F(HomeTabTest, CommandListNamesEveryCommandTheControlsSend)
{
    EXPECT_EQ(HomeTab::commands(),
              (QStringList{"paste", "cut", "copy", "fontSize", "clearFormat", "bold", "italic",
                           "underline", "strike", "subscript", "superscript", "bulletList",
                           "orderedList", "outdent", "indent", "align", "paragraphBorder",
                           "fontFamily", "changeCase", "highlight", "color", "lineHeight",
                           "paragraphShading", "heading"}));
    // Every button of the tab sends a listed command (menus are closed again unused).
    for (HoverSurface* surface : home->findChildren<HoverSurface*>()) {
        if (surface->hasAction())
            surface->trigger();
        // Some surfaces open a menu when triggered. It is closed before the next trigger, so that
        // each surface starts with no popup open.
        for (RibbonDropdown* menu : home->findChildren<RibbonDropdown*>())
            menu->close();
    }
    QStringList sent;
    for (const QList<QVariant>& call : *spy)
        sent << call[0].toString();
    // Several buttons share one command, such as the alignment buttons with align, and the bound
    // below counts distinct names.
    sent.removeDuplicates();
    // Without a lower bound the loop below would pass on an empty list. The bound is less than the
    // 24 listed names, since choices inside menus are not triggered here.
    EXPECT_GE(sent.size(), 18);
    for (const QString& name : sent)
        EXPECT_TRUE(HomeTab::commands().contains(name)) << name.toStdString();
}

namespace {

// A tab of three rows exercising what the Home tab's rows do not: a command enabled by the
// state and an argument read from it.
class SelectionTab : public RibbonCommandTab
{
public:
    explicit SelectionTab(AppController& app)
        : RibbonCommandTab(app, table())
    {
        // Called here and not left to the base constructor, where a virtual call would not yet
        // reach this class's createCustom().
        build();
    }

    // Static, so the constructor can hand it to the base class before this object exists, and the
    // test can read the table without a tab. The table is built once, on the first call.
    static const RibbonTabTable& table()
    {
        static const RibbonTabTable t{
            .commands = {{.id = "link",
                          .command = "insertLink",
                          .labelKey = "bold",
                          .icon = Icon::search,
                          .argument = RibbonArgument::fromState([](const EditorState& s) {
                              // A selection without a link sends an empty href and does not drop
                              // the field.
                              return Json{{"href", s.text.link.value_or("").toStdString()}};
                          }),
                          .enabled = [](const EditorState& s) { return s.hasSelection; }},
                         {.id = "wrap",
                          .command = "objectWrap",
                          .labelKey = "italic",
                          .icon = Icon::bold,
                          .argument = RibbonArgument::constant(Json{{"mode", "front"}}),
                          .active =
                              [](const EditorState& s) {
                                  // The object is tested first because a state may have none; the
                                  // row then counts as inactive.
                                  return s.object && s.object->wrap == "front";
                              }}},
            .custom = {{"extra", {"insertImage"}}},
            .groups = {{.title = "Test", .rows = {{"link", "wrap", "extra"}}}},
        };
        return t;
    }

protected:
    // An empty widget is enough, as the test looks only at the command name that the custom row
    // adds to the table. The tab owns it as its parent.
    QWidget* createCustom(const QString& id) override { return new QWidget(this); }
};

} // namespace

// Follows the two rows through three states: no selection, a selection with a link and a
// front-wrapped image, and nothing again. The command names come from the ordinary rows first and
// then from the custom one.
TEST_F(HomeTabTest, RowsFollowTheirEnableAndActiveConditions)
{
    SelectionTab tab(*app);
    EXPECT_EQ(SelectionTab::table().commandNames(),
              (QStringList{"insertLink", "objectWrap", "insertImage"}));
    RibbonSmallButton* link = tab.button("link");
    RibbonSmallButton* wrap = tab.button("wrap");
    ASSERT_TRUE(link && wrap);
    EXPECT_FALSE(link->hasAction());
    // Triggering a disabled button has to be harmless: no command goes out.
    link->trigger();
    EXPECT_TRUE(commands().isEmpty());

    state(R"("hasSelection":true,"link":"https://a.b",)"
          R"("object":{"kind":"image","wrap":"front","x":0,"y":0,"z":0})");
    EXPECT_TRUE(link->hasAction());
    EXPECT_TRUE(wrap->isActive());
    link->trigger();
    wrap->trigger();
    EXPECT_EQ(commands(), (QStringList{R"(insertLink {"href":"https://a.b"})",
                                       R"(objectWrap {"mode":"front"})"}));
    state();
    EXPECT_FALSE(link->hasAction());
    EXPECT_FALSE(wrap->isActive());
}
