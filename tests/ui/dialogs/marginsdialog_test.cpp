/*
 * Checks the page margin rules from the inside out: first the conversion between text and numbers,
 * then the form that validates and steps values, then the dialog driven by real key presses and
 * clicks. Lengths inside the form are whole thousandths of a centimetre, whereas PageSetup holds
 * millimetres; cm() and a4() let the tests state both in centimetres. The dialog tests start the
 * task, operate the fields, and only then collect the result with finish(). Where no language is
 * set, the expected texts are French with a decimal comma.
 */
#include "dialogtesting.h"
#include "localization.h"
#include "marginsdialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

using namespace orvel;
using namespace orvel::test;

namespace {

// Gives thousandths of a centimetre, rounded half away from zero. The cast truncates, so the half
// must follow the sign: -0.1 becomes -100.5 and then -100, whereas adding 0.5 would give -99.
constexpr qint64 cm(double value)
{
    return qint64(value * 1000 + (value < 0 ? -0.5 : 0.5));
}

// Takes centimetres and stores millimetres, so 2.5 becomes 25. The paper size is not set here but
// left at the PageSetup default, on which the A4 cases below depend.
PageSetup a4(double top, double bottom, double left, double right,
             PageOrientation orientation = PageOrientation::portrait)
{
    PageSetup p;
    p.orientation = orientation;
    p.marginTopMm = top * 10;
    p.marginBottomMm = bottom * 10;
    p.marginLeftMm = left * 10;
    p.marginRightMm = right * 10;
    return p;
}

} // namespace

TEST(MarginsRules, FormatAndParseWorkOnTheDecimalText)
{
    const struct
    {
        // Shown text has at least one decimal and at most two: 2000 gives 2.0, 1270 gives 1.27,
        // and 1905 rounds up to 1.91.
        qint64 units;
        const char* fr;
        const char* en;
    } shown[] = {
        {cm(2.5), "2,5", "2.5"},   {cm(2), "2,0", "2.0"},    {cm(1.27), "1,27", "1.27"},
        {cm(1.905), "1,91", "1.91"}, {cm(0), "0,0", "0.0"},  {cm(-0.1), "-0,1", "-0.1"},
        {cm(10.1), "10,1", "10.1"},
    };
    for (const auto& c : shown) {
        SCOPED_TRACE(c.units);
        EXPECT_EQ(MarginsForm::format(c.units, QLatin1Char(',')), QString::fromUtf8(c.fr));
        EXPECT_EQ(MarginsForm::format(c.units, QLatin1Char('.')), QString::fromUtf8(c.en));
    }

    const struct
    {
        // Parsing takes either separator and rounds to a tenth in a single pass: 2.55 goes up to
        // 2.6, but 1.449 stays 1.4, since rounding first to 1.45 would wrongly lead to 1.5.
        const char* text;
        // An empty optional means the text is not a number: nothing typed, a lone separator, two
        // separators, a sign or an exponent.
        std::optional<qint64> units;
    } typed[] = {
        {"2,54", cm(2.5)},  {"2.55", cm(2.6)}, {"10.05", cm(10.1)}, {"10", cm(10)},
        {"0,04", cm(0)},    {",5", cm(0.5)},   {"3.", cm(3)},       {"007,25", cm(7.3)},
        {"1.449", cm(1.4)}, {"", {}},          {".", {}},           {"1.2.3", {}},
        {"1,2,3", {}},      {"-1", {}},        {"1e3", {}},
    };
    for (const auto& c : typed) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MarginsForm::parse(QString::fromUtf8(c.text)), c.units);
    }
    // A very long number is simply out of range, never an overflow.
    EXPECT_GT(*MarginsForm::parse(QStringLiteral("99999999999999999999999")), cm(10));
}

TEST(MarginsRules, ValidationFollowsThePaperAndTheOrientation)
{
    using E = MarginsForm::Error;
    // Both limits are inclusive. A4 is 21 cm wide, so 9 + 9 leaves exactly 3 and passes, while 9.1
    // + 9.1 leaves 2.8 and fails. Landscape makes 21 cm the height, so 9.1 + 9 top and bottom
    // leaves 2.9 and fails there; portrait has 29.7 cm of height to spare.
    const struct
    {
        const char* what;
        PageSetup page;
        E error;
    } cases[] = {
        {"9 + 9 cm on A4 leave exactly 3 cm", a4(2.5, 2.5, 9, 9), E::none},
        {"9.1 + 9.1 cm leave too little", a4(2.5, 2.5, 9.1, 9.1), E::textArea},
        {"10 cm is allowed", a4(10, 2.5, 2.5, 2.5), E::none},
        {"10.1 cm is not", a4(10.1, 2.5, 2.5, 2.5), E::range},
        {"below zero", a4(-0.1, 2.5, 2.5, 2.5), E::range},
        {"landscape A4, 9 + 9 cm top and bottom", a4(9, 9, 2.5, 2.5, PageOrientation::landscape),
         E::none},
        {"portrait A4, 9 + 9 cm top and bottom", a4(9, 9, 2.5, 2.5), E::none},
        {"landscape A4, 9.1 + 9 cm", a4(9.1, 9, 2.5, 2.5, PageOrientation::landscape),
         E::textArea},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MarginsForm(c.page).error(), c.error);
    }
}

// One form is carried through the whole test, so each expectation depends on the steps before it
// and their order matters.
TEST(MarginsRules, StepsRoundingSameMarginsAndTheResult)
{
    PageSetup page = a4(1.5, 2.5, 2.5, 2.5);
    page.paper = PaperSize::a5;
    page.footer = QStringLiteral("Pied");
    // 19.05 mm is not a whole tenth of a centimetre. The form keeps it unrounded at 1905 until
    // that side is stepped or set.
    page.marginRightMm = 19.05;
    MarginsForm form(page);
    EXPECT_EQ(form.units(MarginsForm::right), cm(1.905));

    // A step rounds the sum to a tenth: 1.905 + 0.1 = 2.005 gives 2.0.
    form.step(MarginsForm::right, 1);
    EXPECT_EQ(form.units(MarginsForm::right), cm(2));
    // Setting rounds to a tenth as well. A value beyond the limit is stored and reported through
    // error(), not clamped.
    form.set(MarginsForm::left, cm(10.05));
    EXPECT_EQ(form.units(MarginsForm::left), cm(10.1));
    EXPECT_EQ(form.error(), MarginsForm::Error::range);
    form.set(MarginsForm::left, 0);
    // Stepping below zero is not clamped either, so one step up returns to exactly 0 and clears
    // the error.
    form.step(MarginsForm::left, -1);
    EXPECT_EQ(form.units(MarginsForm::left), cm(-0.1));
    EXPECT_EQ(form.error(), MarginsForm::Error::range);
    form.step(MarginsForm::left, 1);
    EXPECT_EQ(form.units(MarginsForm::left), 0);
    EXPECT_EQ(form.error(), MarginsForm::Error::none);

    // Switching this on copies the top margin to the other sides; at this point top is the only
    // one at 1.5.
    form.setSameMargins(true);
    for (auto side : {MarginsForm::top, MarginsForm::bottom, MarginsForm::left,
                      MarginsForm::right})
        EXPECT_EQ(form.units(side), cm(1.5));
    // While the sides are tied, setting any one of them writes all four, after rounding 2.24 to
    // 2.2.
    form.set(MarginsForm::bottom, cm(2.24));
    for (auto side : {MarginsForm::top, MarginsForm::bottom, MarginsForm::left,
                      MarginsForm::right})
        EXPECT_EQ(form.units(side), cm(2.2));

    form.setOrientation(PageOrientation::landscape);
    // The result keeps what the form does not edit, here the paper and the footer, and turns 2200
    // units back into 22 mm.
    const PageSetup result = form.result();
    EXPECT_EQ(result.paper, PaperSize::a5);
    EXPECT_EQ(result.orientation, PageOrientation::landscape);
    EXPECT_EQ(result.footer, QStringLiteral("Pied"));
    EXPECT_DOUBLE_EQ(result.marginTopMm, 22);
    EXPECT_DOUBLE_EQ(result.marginLeftMm, 22);
}

class MarginsDialogShown : public DialogTest
{
protected:
    QLineEdit* field(QWidget* dialog, const char* name)
    {
        return dialog->findChild<QLineEdit*>(QLatin1String(name));
    }

    QString error(QWidget* dialog)
    {
        return dialog->findChild<QLabel*>(QStringLiteral("marginsError"))->text();
    }
};

TEST_F(MarginsDialogShown, TypingShowsWhatIsTypedUntilTheFieldIsLeft)
{
    PageSetup page = a4(2.5, 2.5, 2.5, 2.5);
    page.header = QStringLiteral("Lettre");
    QCoro::Task<std::optional<PageSetup>> task = showCustomMarginsDialog(context(), page);
    OvDialog* dialog = openDialog(QStringLiteral("marginsDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Marges personnalisées…"));
    EXPECT_EQ(dialog->width(), 600);
    QLineEdit* top = field(dialog, "top");
    EXPECT_EQ(top->text(), QStringLiteral("2,5"));
    EXPECT_EQ(QApplication::focusWidget(), top);

    // Only digits and separators go in.
    top->selectAll();
    // The keys arrive one at a time; the letter and the minus are dropped, leaving 2,54. That text
    // stays as typed until the focus moves, and only then shows the rounded 2,5.
    QTest::keyClicks(top, QStringLiteral("2a,5-4"));
    EXPECT_EQ(top->text(), QStringLiteral("2,54"));
    EXPECT_EQ(error(dialog), QString());
    // Leaving the field shows the value that will be applied.
    field(dialog, "left")->setFocus();
    EXPECT_EQ(top->text(), QStringLiteral("2,5"));

    // The arrow key steps the focused field; the down button too.
    QLineEdit* left = field(dialog, "left");
    left->selectAll();
    QTest::keyClicks(left, QStringLiteral("0"));
    // A minus cannot be typed, but stepping down from 0 does produce a negative value, which is
    // how the range error is reached here.
    QTest::keyClick(left, Qt::Key_Down);
    EXPECT_EQ(left->text(), QStringLiteral("-0,1"));
    EXPECT_EQ(error(dialog), QStringLiteral("Chaque marge doit être comprise entre 0 et 10 cm."));
    EXPECT_FALSE(button(dialog, QStringLiteral("apply"))->isEnabled());
    click(button(dialog, QStringLiteral("leftUp")));
    EXPECT_EQ(left->text(), QStringLiteral("0,0"));
    EXPECT_TRUE(button(dialog, QStringLiteral("apply"))->isEnabled());

    // 9.1 cm on both sides of A4 leaves too little text width.
    QLineEdit* right = field(dialog, "right");
    // With right still at 2.5 the left value alone is fine; the error comes once both are 9.1,
    // leaving 2.8 cm.
    left->selectAll();
    QTest::keyClicks(left, QStringLiteral("9,1"));
    right->selectAll();
    QTest::keyClicks(right, QStringLiteral("9,1"));
    EXPECT_EQ(error(dialog), QStringLiteral("Marges trop grandes : la zone de texte doit garder "
                                            "au moins 3 cm de large et de haut."));
    EXPECT_FALSE(button(dialog, QStringLiteral("apply"))->isEnabled());
    right->selectAll();
    // 21 - 9.1 - 8.9 leaves exactly 3 cm, the smallest text width accepted.
    QTest::keyClicks(right, QStringLiteral("8,9"));
    EXPECT_TRUE(button(dialog, QStringLiteral("apply"))->isEnabled());

    // Turning the page keeps the margins valid: 29.7 - 18 leaves 11.7 cm across and 21 - 5 leaves
    // 16 cm down. Apply has to be enabled for the next click to count.
    click(button(dialog, QStringLiteral("landscape")));
    click(button(dialog, QStringLiteral("apply")));
    const std::optional<PageSetup> result = finish(task);
    ASSERT_TRUE(result);
    EXPECT_DOUBLE_EQ(result->marginTopMm, 25);
    EXPECT_DOUBLE_EQ(result->marginLeftMm, 91);
    EXPECT_DOUBLE_EQ(result->marginRightMm, 89);
    EXPECT_EQ(result->orientation, PageOrientation::landscape);
    EXPECT_EQ(result->header, QStringLiteral("Lettre"));
}

TEST_F(MarginsDialogShown, SameMarginsRewritesEveryFieldAndCancelGivesNothing)
{
    setLanguage(QStringLiteral("en"));
    QCoro::Task<std::optional<PageSetup>> task =
        showCustomMarginsDialog(context(), a4(1.5, 2.5, 2.5, 2.5));
    OvDialog* dialog = openDialog(QStringLiteral("marginsDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Custom margins…"));
    auto* same = dialog->findChild<QCheckBox*>(QStringLiteral("sameMargins"));
    EXPECT_EQ(same->text(), QStringLiteral("Use the same value everywhere"));
    same->setChecked(true);
    for (const char* name : {"top", "bottom", "left", "right"})
        EXPECT_EQ(field(dialog, name)->text(), QStringLiteral("1.5")) << name;
    QLineEdit* bottom = field(dialog, "bottom");
    bottom->setFocus();
    bottom->selectAll();
    QTest::keyClicks(bottom, QStringLiteral("3"));
    // The bottom field is left out because it still has the focus and shows the bare 3 that was
    // typed, while the others are rewritten in full as 3.0.
    for (const char* name : {"top", "left", "right"})
        EXPECT_EQ(field(dialog, name)->text(), QStringLiteral("3.0")) << name;
    click(button(dialog, QStringLiteral("cancel")));
    // Cancelling gives an empty optional, which a caller can tell apart from applying an unchanged
    // page.
    EXPECT_EQ(finish(task), std::nullopt);
}
