/*
 * Opens real dialogs over a test window in the light and the dark theme, saves a picture of each
 * and probes a few pixels to prove the theme's colours arrived. Most dialogs go through capture(),
 * which starts the coroutine, waits for the modal dialog, samples the image and then dismisses it
 * with Escape so that the task can finish. The progress dialog has no task to await, so its test
 * drives a handle directly. The theme is application-wide state, which is why it is applied before
 * opening and undone after each test.
 */
#include "dialogtesting.h"
#include "marginsdialog.h"
#include "ovtheme.h"
#include "progresshandle.h"
#include "standarddialogs.h"
#include "viewdialogs.h"

#include <functional>

using namespace orvel;
using namespace orvel::test;

namespace {

// Compares the three colour channels and ignores alpha. Each may differ by at most 9: 250 against
// 241 passes, 250 against 240 does not.
bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) < 10 && std::abs(a.green() - b.green()) < 10
           && std::abs(a.blue() - b.blue()) < 10;
}

std::vector<RecoveryEntry> recoveryEntries()
{
    const QDateTime now = QDateTime::currentDateTime();
    return {{QStringLiteral("a"), QStringLiteral("Meeting notes"), now.addSecs(-600), {}},
            {QStringLiteral("b"), QStringLiteral("Budget"), now.addDays(-1), {}}};
}

} // namespace

// Pictures of the dialogs in both themes ($ORVEL_SCREENSHOTS), with the few pixels that show
// the theme reached them.
class DialogScreenshots : public DialogTest
{
protected:
    void TearDown() override
    {
        // The base class first closes any dialog left open. The style sheet and palette belong to
        // the one application object, so without the lines below they would carry over into the
        // next test.
        DialogTest::TearDown();
        AppTheme::reset();
        qApp->setStyleSheet(QString());
        qApp->setPalette(QPalette());
    }

    // Opens a dialog, pictures it, checks its frame and dismisses it.
    void capture(const std::function<QCoro::Task<void>()>& open, const QString& name,
                 const QString& shotName, const char* primary)
    {
        // A QCoro task starts running at once, so the dialog is already being opened when
        // openDialog() begins to wait. The coroutine reads its captures through the lambda held in
        // open, which therefore has to outlive the task.
        QCoro::Task<void> task = open();
        OvDialog* dialog = openDialog(name);
        // A failed assertion returns from capture() only; the calling test carries on with its
        // next dialog.
        ASSERT_NE(dialog, nullptr);
        const QImage image = shot(dialog, shotName);
        // The image is in device pixels while widget positions are logical. At a ratio of 2, the
        // point (220, 8) is read from pixel (440, 16).
        const qreal ratio = image.devicePixelRatio();
        const auto at = [&](QPoint p) {
            return image.pixelColor(int(p.x() * ratio), int(p.y() * ratio));
        };
        const OvPalette& palette = OvPalette::of(dialog);
        // Rounded corners show nothing; inside is the field colour.
        EXPECT_LT(at(QPoint(0, 0)).alpha(), 40);
        EXPECT_TRUE(near(at(QPoint(dialog->width() / 2, 8)), palette.field))
            << at(QPoint(dialog->width() / 2, 8)).name().toStdString();
        // A null name skips the button check, as for the PDF mode dialog.
        if (primary) {
            QWidget* b = button(dialog, QLatin1String(primary));
            const QPoint inside = b->mapTo(dialog, QPoint(4, b->height() / 2));
            EXPECT_TRUE(near(at(inside), OvColors::blue())) << at(inside).name().toStdString();
        }
        // The checks above are non-fatal, so a wrong colour still gets here and the dialog is
        // closed before the next one opens.
        press(Qt::Key_Escape);
        finish(task);
    }
};

TEST_F(DialogScreenshots, LightAndDark)
{
    setLanguage(QStringLiteral("en"));
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        AppTheme::apply(dark);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        capture(
            [&]() -> QCoro::Task<void> {
                co_await showSaveChangesDialog(context(),
                                               QString::fromUtf8("Quarterly report.docx"));
            },
            QStringLiteral("saveChangesDialog"), QStringLiteral("dialog-save-changes-") + theme,
            "save");
        capture([&]() -> QCoro::Task<void> {
            co_await showPdfModeDialog(context(), QString::fromUtf8("Invoice 2024.pdf"));
        }, QStringLiteral("pdfModeDialog"), QStringLiteral("dialog-pdf-mode-") + theme, nullptr);
        capture([&]() -> QCoro::Task<void> {
            co_await showZoomDialog(context(), 1.25);
        }, QStringLiteral("zoomDialog"), QStringLiteral("dialog-zoom-") + theme, "ok");
        capture([&]() -> QCoro::Task<void> {
            co_await showRecoveryDialog(context(), recoveryEntries(), {});
        }, QStringLiteral("recoveryDialog"), QStringLiteral("dialog-recovery-") + theme, "restore");
        capture([&]() -> QCoro::Task<void> {
            // A local of the coroutine lives in its frame, so it stays valid for as long as the
            // dialog is awaited.
            DocStats stats;
            stats.words = 12345;
            stats.chars = 70001;
            stats.charsNoSpaces = 58000;
            stats.paragraphs = 321;
            stats.pages = 41;
            co_await showStatsDialog(context(), stats);
        }, QStringLiteral("statsDialog"), QStringLiteral("dialog-stats-") + theme, "close");
        capture([&]() -> QCoro::Task<void> {
            PageSetup page;
            page.marginLeftMm = 19.1;
            page.marginRightMm = 19.1;
            co_await showCustomMarginsDialog(context(), page);
        }, QStringLiteral("marginsDialog"), QStringLiteral("margins-dialog-") + theme, "apply");
    }
}

TEST_F(DialogScreenshots, ProgressWithItsHint)
{
    setLanguage(QStringLiteral("en"));
    AppTheme::apply(false);
    ProgressHandle progress(std::chrono::milliseconds(1));
    progress.show(context(), QStringLiteral("Opening…"));
    OvDialog* dialog = openDialog(QStringLiteral("progressDialog"));
    ASSERT_NE(dialog, nullptr);
    auto* hint = dialog->findChild<QWidget*>(QStringLiteral("firstUseHint"));
    // QWIDGETSIZE_MAX is Qt's value for no height limit. Waiting for it as well as for visibility
    // keeps the picture from catching the hint while its height is still capped.
    ASSERT_TRUE(waitUntil([&] {
        return hint->isVisible() && hint->maximumHeight() == QWIDGETSIZE_MAX;
    }));
    shot(dialog, QStringLiteral("dialog-progress-light"));
    progress.close();
}
