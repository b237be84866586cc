/*
 * Runs the real print dialog without a user and checks what the caller gets back for a refusal and
 * for an acceptance. The dialog blocks its caller, so a timer started beforehand finds it, notes
 * its page range and answers it from inside the dialog's own event loop.
 */
#include "printerdialog.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Answers the print dialog as soon as it shows; records the printer it offered.
struct DialogAnswer
{
    bool accept = false;
    bool saw = false;
    int fromPage = 0;
    int toPage = 0;
    int maxPage = 0;
};

std::shared_ptr<QPrinter> chooseAnswering(DialogAnswer& answer, int pageCount)
{
    QTimer closer;
    // Polls until the active modal widget is a print dialog. The saw flag keeps later ticks from
    // answering a second time while the dialog is closing.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog || answer.saw)
            return;
        answer.saw = true;
        // The range is read before the answer, so it shows what the dialog was opened with.
        answer.fromPage = dialog->printer()->fromPage();
        answer.toPage = dialog->printer()->toPage();
        answer.maxPage = dialog->maxPage();
        if (answer.accept)
            dialog->accept();
        else
            dialog->reject();
    });
    // Has to start before choosePrinter, which does not return until the dialog is answered.
    closer.start(20);
    return choosePrinter(nullptr, QStringLiteral("Lettre"), pageCount);
}

} // namespace

TEST(PrinterDialog, CancellingGivesNoPrinter)
{
    DialogAnswer answer;
    EXPECT_EQ(chooseAnswering(answer, 3), nullptr);
    EXPECT_TRUE(answer.saw);
    EXPECT_EQ(answer.maxPage, 3);
}

TEST(PrinterDialog, AcceptingGivesThePrinterSetUpForTheDocument)
{
    DialogAnswer answer{.accept = true};
    const std::shared_ptr<QPrinter> printer = chooseAnswering(answer, 4);
    ASSERT_TRUE(answer.saw);
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(answer.fromPage, 1);
    EXPECT_EQ(answer.toPage, 4);
    EXPECT_EQ(answer.maxPage, 4);
    EXPECT_EQ(printer->docName(), QStringLiteral("Lettre"));
}
