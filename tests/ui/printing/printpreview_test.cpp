/*
 * Opens the print preview inside a real window on small generated PDFs and drives it with clicks,
 * keys, wheel and mouse events. The tests wait for the opening fade to end, then check page
 * layout, colours in a screenshot, zoom, panning and closing. Opening goes either through
 * showPrintPreview, whose task stays pending until the preview closes, or through a PrintPreview
 * built directly. The last test checks that a broken file is refused by an exception and leaves no
 * widget behind.
 */
#include "documentexception.h"
#include "pdffixtures.h"
#include "pdfpageview.h"
#include "printpreview.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvel;
using orvel::test::TempDir;

namespace {

QString threePages(const TempDir& dir)
{
    const QString path = dir.file(QStringLiteral("three.pdf"));
    test::writeQtPdf(path, {test::numberedPage(1), test::numberedPage(2), test::numberedPage(3)});
    return path;
}

// Accepts a difference of up to 11 per channel, so that slight blending or rounding in the
// screenshot does not fail a colour check.
bool near(QRgb a, QColor b)
{
    return std::abs(qRed(a) - b.red()) < 12 && std::abs(qGreen(a) - b.green()) < 12
           && std::abs(qBlue(a) - b.blue()) < 12;
}

} // namespace

TEST(PrintPreview, ShowsEveryPageUnderItsHeaderBar)
{
    TempDir dir;
    const QString pdf = threePages(dir);
    QWidget window;
    window.resize(1000, 700);
    window.show();
    int printed = 0;
    // The coroutine runs at once up to its first suspension, so the preview can already be looked
    // up on the next line. The task must be kept: it is what later tells that the preview was
    // closed.
    QCoro::Task<void> task = showPrintPreview(&window, pdf, [&] { ++printed; });

    auto* preview = window.findChild<PrintPreview*>();
    ASSERT_NE(preview, nullptr);
    // Fully faded in: the opacity effect goes once the animation ends.
    ASSERT_TRUE(test::waitUntil(
        [&] { return preview->isVisible() && !preview->graphicsEffect(); }));
    EXPECT_EQ(preview->geometry(), window.rect());
    EXPECT_EQ(preview->header()->height(), PrintPreview::kHeaderHeight);
    EXPECT_EQ(preview->printButton()->text(), QStringLiteral("Imprimer"));
    EXPECT_EQ(preview->closeButton()->text(), QStringLiteral("Fermer"));
    EXPECT_EQ(preview->backButton()->toolTip(), QStringLiteral("Fermer"));
    EXPECT_NE(preview->header()->findChild<QLabel*>(), nullptr);
    EXPECT_EQ(preview->header()->findChild<QLabel*>()->text(),
              QStringLiteral("Aperçu avant impression"));

    PdfPageView* view = preview->view();
    ASSERT_EQ(view->pageCount(), 3);
    // QRect::bottom() is the last row inside the rectangle, top + height - 1, hence the extra - 1
    // to get the empty rows between two pages.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(view->pageRect(i + 1).top() - view->pageRect(i).bottom() - 1, PdfPageView::kGap);
    // At first the whole first page shows, centred.
    const QRect shown = view->pageRectInView(0);
    EXPECT_GE(shown.top(), PdfPageView::kGap);
    EXPECT_LE(shown.bottom(), view->viewport()->height() - PdfPageView::kGap + 1);
    // Compares the left margin with the right one. They may differ by a pixel when the free width
    // is odd.
    EXPECT_NEAR(shown.left(), view->viewport()->width() - 1 - shown.right(), 1);

    const QImage shot = test::shot(&window, QStringLiteral("print-preview"));
    const qreal ratio = shot.devicePixelRatio();
    // Takes window coordinates and converts them to the screenshot's real pixels, which are denser
    // on a high-resolution display.
    const auto at = [&](int x, int y) { return shot.pixel(int(x * ratio), int(y * ratio)); };
    EXPECT_TRUE(near(at(2, 2), QColor(0x1E, 0x4F, 0xD8))) << std::hex << at(2, 2);
    EXPECT_TRUE(near(at(997, 2), QColor(0x2D, 0x63, 0xF0))) << std::hex << at(997, 2);
    const QPoint print = preview->printButton()->geometry().center();
    EXPECT_TRUE(near(at(print.x() - 30, print.y()), QColor(0xFF, 0x9F, 0x1C)));
    // Workspace in the gap above the first page, the first page's own colour inside it.
    const QRect first = shown.translated(view->viewport()->mapTo(&window, QPoint()));
    EXPECT_TRUE(near(at(first.center().x(), first.top() - 12), QColor(0xE9, 0xEC, 0xF1)));
    EXPECT_TRUE(near(at(first.left() + 20, first.top() + 20), test::pageColor(1)));
    // The shadow darkens the workspace just beside the page.
    EXPECT_LT(qGray(at(first.right() + 4, 300)), qGray(at(first.right() + 30, 300)));

    // Printing leaves the preview open.
    QTest::mouseClick(preview->printButton(), Qt::LeftButton);
    EXPECT_EQ(printed, 1);
    EXPECT_TRUE(preview->isVisible());
    // The task ends on closing, not on printing, so the user can print again from the same
    // preview.
    EXPECT_FALSE(task.isReady());

    // A QPointer turns null when its object is deleted, which lets the test observe the deletion
    // without touching a dangling pointer.
    QPointer<PrintPreview> alive(preview);
    QTest::mouseClick(preview->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(preview->isVisible());
    EXPECT_TRUE(test::waitUntil([&] { return task.isReady(); }));
    // The widget is deleted through a posted event. Delivering those events here makes the
    // deletion happen before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST(PrintPreview, ZoomAndPanning)
{
    TempDir dir;
    const QString pdf = threePages(dir);
    QWidget window;
    window.resize(900, 600);
    window.show();
    // Declared after the window, so it is destroyed first and removes itself from its parent. In
    // the other order the window would try to delete a child that lives on the stack.
    PrintPreview preview(pdf, {}, &window);
    preview.open();
    PdfPageView* view = preview.view();
    ASSERT_TRUE(test::waitUntil([&] { return view->isVisible() && !preview.graphicsEffect(); }));

    // Steps up and down, within the limits.
    view->setZoom(1.0);
    // These calls move by fixed steps of 0.1: 1.0 to 1.1, then 1.0 and 0.9. Dividing by 1.1 twice
    // would have given about 0.909.
    view->zoomIn();
    EXPECT_DOUBLE_EQ(view->zoom(), 1.1);
    view->zoomOut();
    view->zoomOut();
    EXPECT_DOUBLE_EQ(view->zoom(), 0.9);
    // Thirty steps are more than the range holds, so the last calls must leave the zoom exactly at
    // the limit.
    for (int i = 0; i < 30; ++i)
        view->zoomIn();
    EXPECT_DOUBLE_EQ(view->zoom(), PdfPageView::kMaxZoom);
    for (int i = 0; i < 30; ++i)
        view->zoomOut();
    EXPECT_DOUBLE_EQ(view->zoom(), PdfPageView::kMinZoom);

    // Ctrl+wheel zooms; the page grows with it.
    view->setZoom(1.0);
    const int width = view->pageRect(0).width();
    const QPointF under(100, 100);
    // A wheel notch is 120 units, so 240 means two notches. Unlike the steps above, each one
    // multiplies the zoom by 1.1, giving 1.21.
    QWheelEvent wheel(under, view->viewport()->mapToGlobal(under), QPoint(), QPoint(0, 240),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    EXPECT_NEAR(view->zoom(), 1.21, 1e-9);
    EXPECT_NEAR(view->pageRect(0).width(), width * 1.21, 2);
    // Ctrl+0 leaves just the gap to the left of the page, where a page narrower than the view
    // would be centred with more room.
    QTest::keyClick(view, Qt::Key_0, Qt::ControlModifier);
    EXPECT_NEAR(view->pageRect(0).left(), PdfPageView::kGap, 1);

    // At 200 % the pages are wider and taller than the view: dragging pans both ways.
    view->setZoom(2.0);
    QScrollBar* h = view->horizontalScrollBar();
    QScrollBar* v = view->verticalScrollBar();
    // Without this much room, setting a scroll bar to 100 would be clamped and the sums after the
    // drag would be wrong.
    ASSERT_GT(h->maximum(), 100);
    ASSERT_GT(v->maximum(), 100);
    h->setValue(100);
    v->setValue(100);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(300, 300));
    const QPointF to(250, 220);
    // A move has no button of its own, but the held left button must be given for the view to see
    // a drag. The pointer goes 50 left and 80 up, and the content follows it, so the scroll values
    // grow from 100 to 150 and 180.
    QMouseEvent move(QEvent::MouseMove, to, view->viewport()->mapToGlobal(to),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(250, 220));
    EXPECT_EQ(h->value(), 150);
    EXPECT_EQ(v->value(), 180);

    // Only the pages in view keep a picture.
    view->grab();
    EXPECT_GE(view->cachedPages(), 1);
    EXPECT_LE(view->cachedPages(), 2);

    // Escape closes, like the back arrow.
    bool closed = false;
    QObject::connect(&preview, &PrintPreview::closed, [&] { closed = true; });
    QTest::keyClick(&preview, Qt::Key_Escape);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(preview.isVisible());
}

TEST(PrintPreview, RefusesAFileThatIsNotAPdf)
{
    TempDir dir;
    dir.write(QStringLiteral("bad.pdf"), "not a pdf");
    QWidget window;
    try {
        PrintPreview preview(dir.file(QStringLiteral("bad.pdf")), {}, &window);
        // Reached if the constructor did not throw.
        FAIL() << "opened a file that is not a PDF";
    } catch (const DocumentException& e) {
        EXPECT_EQ(e.code(), DocumentErrorCode::corrupt);
    }
    // When a constructor throws, the base parts already built are destroyed, which takes the
    // half-made widget out of its parent.
    EXPECT_EQ(window.findChild<PrintPreview*>(), nullptr);
}
