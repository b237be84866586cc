/*
 * Checks the word count and zoom dialogs in two layers. The first tests call the static rules
 * directly, for reading time, number grouping and zoom parsing, with tables of edge values. The
 * later ones open the dialogs over the fixture's window, read their labels, chips and field by
 * object name, then answer with a key or click and take the result from the task. The zoom dialog
 * returns a factor, while its chips and field work in percent, so 125 on screen is 1.25 in the
 * result.
 */
#include "dialogtesting.h"
#include "localization.h"
#include "viewdialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>

using namespace orvel;
using namespace orvel::test;

TEST(ViewDialogRules, ReadingTimeRoundsUpAtTwoHundredThirtyWordsAMinute)
{
    const S en(QStringLiteral("en"));
    const S fr(QStringLiteral("fr"));
    const struct
    {
        int words;
        // Minutes are the words divided by 230, rounded up: 230 gives 1, 231 already gives 2, and
        // 461 gives 3. No words at all show a dash instead of a time.
        int minutes;
        const char* text;
    } cases[] = {
        {0, 0, "—"},
        {1, 1, "≈ 1 min"},
        {230, 1, "≈ 1 min"},
        {231, 2, "≈ 2 min"},
        {460, 2, "≈ 2 min"},
        {461, 3, "≈ 3 min"},
        {23000, 100, "≈ 100 min"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(ViewDialogs::readingMinutes(c.words), c.minutes);
        EXPECT_EQ(ViewDialogs::readingTimeText(en, c.words), QString::fromUtf8(c.text));
        // The text is the same in both languages, so one expected column serves for both.
        EXPECT_EQ(ViewDialogs::readingTimeText(fr, c.words), QString::fromUtf8(c.text));
    }
}

TEST(ViewDialogRules, CountsUseTheLocaleGrouping)
{
    EXPECT_EQ(ViewDialogs::countText(S(QStringLiteral("en")), 12345), QStringLiteral("12,345"));
    EXPECT_EQ(ViewDialogs::countText(S(QStringLiteral("en")), 999), QStringLiteral("999"));
    const QString fr = ViewDialogs::countText(S(QStringLiteral("fr")), 12345);
    // Two digits, one separator and three digits. The size is asserted first because the checks
    // below index into the string.
    ASSERT_EQ(fr.size(), 6);
    EXPECT_EQ(fr.left(2), QStringLiteral("12"));
    EXPECT_EQ(fr.mid(3), QStringLiteral("345"));
    // French groups with a (narrow) no-break space, never a comma or a dot.
    EXPECT_TRUE(fr.at(2).isSpace()) << fr.toStdString();
    // Which no-break space is used depends on Qt's locale data, so the expected character is asked
    // from QLocale rather than written here.
    EXPECT_EQ(fr.at(2), QLocale(QStringLiteral("fr_FR")).groupSeparator().at(0));
}

TEST(ViewDialogRules, ZoomTextMustBeAWholePercentageFromTwentyFiveToFiveHundred)
{
    const struct
    {
        const char* text;
        // The braces in the table stand for an empty optional, meaning that the text is refused.
        std::optional<double> factor;
    } cases[] = {
        {"25", 0.25},     {"500", 5.0},          {"125", 1.25},        {" 150 ", 1.5},
        {"24", {}},       {"501", {}},           {"150.5", {}},        {"150,5", {}},
        {"", {}},         {"   ", {}},           {"abc", {}},          {"-100", {}},
        {"100%", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Both bounds are included and blanks around the number are ignored. Fractions are refused
        // with a dot or a comma, and so is a typed percent sign.
        EXPECT_EQ(ViewDialogs::parseZoomText(QString::fromUtf8(c.text)), c.factor);
    }
    EXPECT_EQ(ViewDialogs::presetFor(1.25), 125);
    // The factor is rounded to a whole percentage before it is matched: 0.999 is 99.9, so 100. A
    // factor of 1.1 gives 110, which is no preset.
    EXPECT_EQ(ViewDialogs::presetFor(0.999), 100);
    EXPECT_EQ(ViewDialogs::presetFor(1.1), std::nullopt);
    // 1.105 is 110.5 percent, and the half goes up.
    EXPECT_EQ(ViewDialogs::percentOf(1.105), 111);
}

// Adds lookups that turn an absent label or chip into a readable string, so the failing comparison
// names what is missing instead of crashing on a null pointer.
class ViewDialogsShown : public DialogTest
{
protected:
    QString value(QWidget* dialog, const char* name)
    {
        auto* label = dialog->findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<missing>");
    }

    QStringList checkedChips(QWidget* dialog)
    {
        QStringList names;
        // Walks the presets in order, so the result has a fixed order too. An absent chip adds its
        // own entry, which makes even a comparison with an empty list fail.
        for (int preset : ViewDialogs::kZoomPresets) {
            auto* chip = button(dialog, QStringLiteral("zoom%1").arg(preset));
            if (!chip)
                names << QStringLiteral("missing %1").arg(preset);
            else if (chip->isChecked())
                names << chip->objectName();
        }
        return names;
    }
};

TEST_F(ViewDialogsShown, StatisticsListSixRowsInTheInterfaceLanguage)
{
    setLanguage(QStringLiteral("en"));
    DocStats stats;
    stats.words = 12345;
    stats.chars = 70001;
    stats.charsNoSpaces = 58000;
    stats.paragraphs = 321;
    stats.pages = 41;
    QCoro::Task<void> task = showStatsDialog(context(), stats);
    OvDialog* dialog = openDialog(QStringLiteral("statsDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Word count"));
    EXPECT_EQ(dialog->width(), 420);
    EXPECT_EQ(value(dialog, "statPages"), QStringLiteral("41"));
    EXPECT_EQ(value(dialog, "statWords"), QStringLiteral("12,345"));
    EXPECT_EQ(value(dialog, "statChars"), QStringLiteral("70,001"));
    EXPECT_EQ(value(dialog, "statCharsNoSpaces"), QStringLiteral("58,000"));
    EXPECT_EQ(value(dialog, "statParagraphs"), QStringLiteral("321"));
    // 12345 / 230 is about 53.7, rounded up to 54.
    EXPECT_EQ(value(dialog, "statReading"), QStringLiteral("≈ 54 min"));
    QStringList labels;
    // The value labels carry object names and the captions do not, so the unnamed labels are the
    // captions, in row order.
    for (const QLabel* l : dialog->content()->findChildren<QLabel*>())
        if (l->objectName().isEmpty())
            labels << l->text();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Pages"), QStringLiteral("Words"),
                                   QStringLiteral("Characters (with spaces)"),
                                   QStringLiteral("Characters (no spaces)"),
                                   QStringLiteral("Paragraphs"), QStringLiteral("Reading time")}));
    EXPECT_EQ(button(dialog, QStringLiteral("close"))->text(), QStringLiteral("Close"));
    click(button(dialog, QStringLiteral("close")));
    finish(task);
}

TEST_F(ViewDialogsShown, StatisticsOfAnEmptyDocumentInFrenchCloseWithEscape)
{
    // Default statistics stand for an empty document: no words and no reading time, yet one page.
    QCoro::Task<void> task = showStatsDialog(context(), DocStats{});
    OvDialog* dialog = openDialog(QStringLiteral("statsDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Statistiques"));
    EXPECT_EQ(value(dialog, "statWords"), QStringLiteral("0"));
    EXPECT_EQ(value(dialog, "statPages"), QStringLiteral("1"));
    EXPECT_EQ(value(dialog, "statReading"), QStringLiteral("—"));
    press(Qt::Key_Escape);
    finish(task);
}

TEST_F(ViewDialogsShown, ZoomDialogPreselectsTheMatchingChipAndFillsTheField)
{
    const struct
    {
        // 1.1 is the case between presets: no chip is checked, but the field still shows 110.
        double current;
        QStringList checked;
        const char* field;
    } cases[] = {
        {1.25, {QStringLiteral("zoom125")}, "125"},
        {1.1, {}, "110"},
        {0.5, {QStringLiteral("zoom50")}, "50"},
        {3.0, {QStringLiteral("zoom300")}, "300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        QCoro::Task<std::optional<double>> task = showZoomDialog(context(), c.current);
        OvDialog* dialog = openDialog(QStringLiteral("zoomDialog"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(checkedChips(dialog), c.checked);
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("zoomField"));
        EXPECT_EQ(field->text(), QLatin1String(c.field));
        // The field has the focus on opening, so a percentage can be typed without clicking first.
        EXPECT_EQ(QApplication::focusWidget(), field);
        press(Qt::Key_Escape);
        EXPECT_EQ(finish(task), std::nullopt);
    }
}

TEST_F(ViewDialogsShown, ZoomDialogLooksLikeTheOthers)
{
    setLanguage(QStringLiteral("en"));
    QCoro::Task<std::optional<double>> task = showZoomDialog(context(), 1.0);
    OvDialog* dialog = openDialog(QStringLiteral("zoomDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Zoom"));
    EXPECT_EQ(dialog->width(), 400);
    EXPECT_EQ(dialog->iconColor(), QColor(0x4F, 0x46, 0xE5));
    EXPECT_EQ(button(dialog, QStringLiteral("zoom75"))->text(), QStringLiteral("75 %"));
    // The chips wrap inside the dialog rather than running past its edge, in preset order.
    const QRect inner = dialog->rect().adjusted(OvDialog::kPadding, 0, -OvDialog::kPadding, 0);
    // Starts above and to the left of the dialog, so the first chip passes the order check.
    QPoint previous(-1, -1);
    for (int preset : ViewDialogs::kZoomPresets) {
        SCOPED_TRACE(preset);
        QWidget* chip = button(dialog, QStringLiteral("zoom%1").arg(preset));
        // A chip's own position is relative to its parent, so it is mapped to the dialog before
        // being compared with the inner area.
        const QRect r(chip->mapTo(dialog, QPoint()), chip->size());
        EXPECT_TRUE(inner.contains(r)) << r.x() << "," << r.y() << " " << r.width();
        // Reading order: each chip is on a lower row than the one before, or on the same row and
        // further right.
        EXPECT_TRUE(r.y() > previous.y() || (r.y() == previous.y() && r.x() > previous.x()));
        previous = r.topLeft();
    }
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("zoomField"));
    // The field stretches to the right padding, so its last pixel column matches that of the inner
    // area.
    EXPECT_EQ(QRect(field->mapTo(dialog, QPoint()), field->size()).right(), inner.right());
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("zoomHint"))->text(),
              QStringLiteral("25 – 500 %"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("zoomSuffix"))->text(),
              QStringLiteral("%"));
    EXPECT_NE(dialog->findChild<QLabel*>(), nullptr);
    // The caption is searched for among all the label texts, so the test does not depend on an
    // object name for it.
    QStringList captions;
    for (const QLabel* l : dialog->findChildren<QLabel*>())
        captions << l->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("Percentage")));
    EXPECT_EQ(button(dialog, QStringLiteral("cancel"))->text(), QStringLiteral("Cancel"));
    click(button(dialog, QStringLiteral("cancel")));
    EXPECT_EQ(finish(task), std::nullopt);
}

TEST_F(ViewDialogsShown, TypedPercentageClosesOnlyWhenValid)
{
    const struct
    {
        const char* typed;
        bool withOk;
        std::optional<double> result; // nothing: the dialog stays open
    } cases[] = {
        {"24", false, {}},   {"501", false, {}},  {"150.5", false, {}}, {"", false, {}},
        {"25", false, 0.25}, {"500", false, 5.0}, {" 80 ", false, 0.8},
        {"24", true, {}},    {"250", true, 2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.withOk ? " + OK" : " + Enter"));
        QCoro::Task<std::optional<double>> task = showZoomDialog(context(), 1.0);
        OvDialog* dialog = openDialog(QStringLiteral("zoomDialog"));
        ASSERT_NE(dialog, nullptr);
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("zoomField"));
        // The field opens holding 100, so it is emptied first; otherwise the typed digits could
        // join the old ones. For the empty case this is the whole input.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QString::fromUtf8(c.typed));
        if (c.withOk)
            click(button(dialog, QStringLiteral("ok")));
        else
            press(Qt::Key_Return);
        // Tests whether a result is expected at all, not its value: an empty optional means the
        // input must be refused.
        if (c.result) {
            EXPECT_EQ(finish(task), c.result);
        } else {
            EXPECT_TRUE(stillOpen(dialog));
            // The dialog being open is not enough; the coroutine must not have answered either.
            EXPECT_FALSE(task.isReady());
            // Escape ends the refused dialog, so the next round starts with none left open.
            press(Qt::Key_Escape);
            EXPECT_EQ(finish(task), std::nullopt);
        }
    }
}

TEST_F(ViewDialogsShown, ChipClosesAtOnceWithItsFactor)
{
    for (int preset : ViewDialogs::kZoomPresets) {
        SCOPED_TRACE(preset);
        // 1.1 matches no preset, so no chip starts checked and each click is a real change of
        // selection.
        QCoro::Task<std::optional<double>> task = showZoomDialog(context(), 1.1);
        OvDialog* dialog = openDialog(QStringLiteral("zoomDialog"));
        ASSERT_NE(dialog, nullptr);
        click(button(dialog, QStringLiteral("zoom%1").arg(preset)));
        // The click is the whole answer, with neither OK nor Enter. The comparison is exact, so
        // the factor must equal the preset divided by 100, such as 1.25 for 125.
        EXPECT_EQ(finish(task), preset / 100.0);
    }
}
