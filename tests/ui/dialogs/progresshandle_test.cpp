/*
 * Drives a progress card through the handle that shows it, sets its text and closes it, and checks
 * the position of the bar's moving segment. Each dialog test follows one path: construct the
 * handle with a hint delay, show it over a window, find the dialog by object name, then close it
 * through the handle. The handle and the dialog have separate lifetimes, so the tests also look at
 * what the handle reports once the dialog has gone.
 */
#include "dialogtesting.h"
#include "localization.h"
#include "progresscard.h"
#include "progresshandle.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>

using namespace orvel;
using namespace orvel::test;
using namespace std::chrono_literals;

namespace {

QLabel* label(QWidget* dialog, const char* name)
{
    return dialog->findChild<QLabel*>(QLatin1String(name));
}

} // namespace

class Progress : public DialogTest
{
};

TEST_F(Progress, ShowsTheTextModallyAndFollowsItsChanges)
{
    // The argument is the delay before the first-use hint; an hour keeps the hint out of this
    // test.
    ProgressHandle progress(1h);
    // The spy is attached before show(), so the count of 1 below also proves that the initial text
    // emits no change signal.
    QSignalSpy changed(&progress, &ProgressHandle::textChanged);
    progress.show(context(), QStringLiteral("Ouverture…"));
    OvDialog* dialog = openDialog(QStringLiteral("progressDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(progress.dialog(), dialog);
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->titleLabel(), nullptr);
    QLabel* text = label(dialog, "progressText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Ouverture…"));
    EXPECT_TRUE(text->font().bold());
    EXPECT_NE(dialog->findChild<IndeterminateBar*>(), nullptr);

    progress.setText(QStringLiteral("Conversion…"));
    EXPECT_EQ(progress.text(), QStringLiteral("Conversion…"));
    EXPECT_EQ(text->text(), QStringLiteral("Conversion…"));
    EXPECT_EQ(changed.count(), 1);
    // Setting the same text again must not emit, hence the unchanged count.
    progress.setText(QStringLiteral("Conversion…"));
    EXPECT_EQ(changed.count(), 1);
    progress.close();
}

TEST_F(Progress, UserCannotDismissItAndOnlyTheFirstCloseCounts)
{
    ProgressHandle progress(1h);
    progress.show(context(), QStringLiteral("Enregistrement…"));
    // A QPointer turns null when the dialog is deleted, which the check after the close relies on.
    QPointer<OvDialog> dialog = openDialog(QStringLiteral("progressDialog"));
    ASSERT_FALSE(dialog.isNull());
    press(Qt::Key_Escape);
    dialog->close();
    EXPECT_TRUE(stillOpen(dialog));
    EXPECT_FALSE(progress.isClosed());

    // Attached after the refused Escape and close(), so it counts just what the handle's own two
    // calls cause.
    QSignalSpy finished(dialog.data(), &QDialog::finished);
    progress.close();
    progress.close();
    EXPECT_TRUE(progress.isClosed());
    EXPECT_EQ(finished.count(), 1);
    // Deletion is deferred to the event loop; the test has none running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(progress.dialog(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == context(); }, 2000));

    // A closed handle stays closed: showing it again opens nothing.
    progress.show(context(), QStringLiteral("Encore"));
    EXPECT_EQ(progress.dialog(), nullptr);
}

TEST_F(Progress, CloseBeforeTheWindowGoesAwayAndAfterItAreBothSafe)
{
    // This test owns its window instead of using context(), because it has to destroy it while the
    // dialog is open.
    auto window = std::make_unique<QWidget>();
    window->resize(600, 400);
    window->show();
    ProgressHandle progress(1h);
    progress.show(window.get(), QStringLiteral("…"));
    ASSERT_NE(progress.dialog(), nullptr);
    // The dialog goes down with its window, and the handle must then report null rather than a
    // dangling pointer.
    window.reset();
    EXPECT_EQ(progress.dialog(), nullptr);
    progress.close();
    EXPECT_TRUE(progress.isClosed());
}

TEST_F(Progress, FirstUseHintGrowsInAfterTheDelay)
{
    setLanguage(QStringLiteral("en"));
    {
        ProgressHandle slow(1h);
        slow.show(context(), QStringLiteral("Opening…"));
        OvDialog* dialog = openDialog(QStringLiteral("progressDialog"));
        ASSERT_NE(dialog, nullptr);
        QTest::qWait(50);
        // The label already exists but stays hidden: 50 ms have passed out of an hour.
        EXPECT_FALSE(label(dialog, "firstUseHint")->isVisible());
        slow.close();
    }

    ProgressHandle progress(30ms);
    progress.show(context(), QStringLiteral("Opening…"));
    OvDialog* dialog = openDialog(QStringLiteral("progressDialog"));
    ASSERT_NE(dialog, nullptr);
    // Taken while the hint is still hidden, as the base for measuring the growth.
    const int before = dialog->height();
    QLabel* hint = label(dialog, "firstUseHint");
    ASSERT_TRUE(waitUntil([&] { return hint->isVisible(); }, 5000));
    EXPECT_EQ(hint->text(), QStringLiteral("First use: preparing the conversion engine… This may "
                                           "take about thirty seconds, only once."));
    // The card grows until the whole hint shows.
    ASSERT_TRUE(waitUntil([&] {
        // heightForWidth() is the height the wrapped text needs at its present width. Both
        // conditions are polled because the height changes over several steps.
        return hint->height() >= hint->heightForWidth(hint->width())
               && dialog->height() > before + 20;
    }, 5000));
    progress.close();
}

TEST(IndeterminateBarSegment, SlidesInFromTheLeftAndOutAtTheRight)
{
    const struct
    {
        double t, from, to;
    } cases[] = {
        {0.0, 0.0, 0.0},     // not yet in
        {0.2, 0.0, 0.27},    // entering
        {0.5, 0.325, 0.675}, // whole segment inside
        {1.0, 1.0, 1.0},     // gone at the right
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        // The expected values fit a segment 0.35 wide whose right end is at 1.35 t, with both ends
        // clamped to 0..1. At t = 0.2 the right end is 0.27 and the left end, -0.08, becomes 0.
        const auto [from, to] = IndeterminateBar::segment(c.t);
        EXPECT_NEAR(from, c.from, 1e-9);
        EXPECT_NEAR(to, c.to, 1e-9);
    }
}
