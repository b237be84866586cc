/*
 * Opens each standard dialog over the fixture's window, answers it as a user would and compares
 * the coroutine's result with the expected one. A test starts the show function and keeps its
 * task, finds the dialog by object name, checks its looks and focus, then sends a key or click and
 * reads the answer through finish(). Helpers in the anonymous namespace turn an answer into input
 * and reduce a dialog to comparable text. Texts are expected in French unless a test switches the
 * language first. The last test needs no dialog: it checks when a host window may be asked
 * questions.
 */
#include "dialogdecisions.h"
#include "dialogtesting.h"
#include "localization.h"
#include "ovtheme.h"
#include "standarddialogs.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <QPointer>

using namespace orvel;
using namespace orvel::test;

namespace {

// How a test answers a dialog.
enum class Answer { escape, enter, clickCancel, clickSecondary, clickPrimary };

// Answers the open dialog; the named buttons are the dialog's own.
void answer(OvDialog* dialog, Answer how, const char* cancel, const char* secondary,
            const char* primary)
{
    // Keys go to whatever has the focus, while clicks look a button up by name. A name is used
    // just in its own case, so a caller may pass an empty string for a button its dialog lacks,
    // provided it never asks for that click.
    switch (how) {
    case Answer::escape:
        press(Qt::Key_Escape);
        break;
    case Answer::enter:
        press(Qt::Key_Return);
        break;
    case Answer::clickCancel:
        click(button(dialog, QLatin1String(cancel)));
        break;
    case Answer::clickSecondary:
        click(button(dialog, QLatin1String(secondary)));
        break;
    case Answer::clickPrimary:
        click(button(dialog, QLatin1String(primary)));
        break;
    }
}

// Keeps the order in which the dialog returns its actions, so comparing with a list checks the
// order as well as the set of buttons.
QStringList actionNames(const OvDialog* dialog)
{
    QStringList names;
    for (const QAbstractButton* b : dialog->actions())
        names << b->objectName();
    return names;
}

// The label's text is parsed as HTML and flattened, so line breaks and escaped characters compare
// as plain text. A dialog without a message label gives an empty string, which fails a comparison
// instead of crashing.
QString messageText(const OvDialog* dialog)
{
    const auto* label = dialog->findChild<QLabel*>(QStringLiteral("message"));
    return label ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : QString();
}

// The date is counted back from now: 5 minutes ago adds -300 seconds. Two calls with the same
// arguments can therefore give different entries, so tests keep the entry they passed in and
// compare the answer with that one.
RecoveryEntry entry(const QString& id, const QString& title, int minutesAgo)
{
    return {id, title, QDateTime::currentDateTime().addSecs(-60 * minutesAgo), std::nullopt};
}

} // namespace

class StandardDialogs : public DialogTest
{
};

TEST_F(StandardDialogs, ErrorDialogShowsTheMessageAndClosesFromItsFocusedOk)
{
    // Each way out gets a fresh dialog, since answering one ends it.
    for (const Answer how : {Answer::clickPrimary, Answer::enter, Answer::escape}) {
        SCOPED_TRACE(int(how));
        // A QCoro task starts running at the call and suspends at its first pending await, so the
        // dialog can be looked up on the next line. The task stays in a local variable because
        // finish() needs it after the answer.
        QCoro::Task<void> task =
            showErrorDialog(context(), QStringLiteral("Disque plein\nRéessayez"));
        OvDialog* dialog = openDialog(QStringLiteral("errorDialog"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->title(), QStringLiteral("Une erreur est survenue"));
        EXPECT_EQ(dialog->width(), 440);
        EXPECT_EQ(dialog->iconColor(), QColor(0xDC, 0x26, 0x26));
        EXPECT_EQ(messageText(dialog), QStringLiteral("Disque plein\nRéessayez"));
        EXPECT_EQ(actionNames(dialog), QStringList{QStringLiteral("ok")});
        // Enter goes to the focused widget, so this focus is what lets the Enter round close the
        // dialog.
        EXPECT_EQ(QApplication::focusWidget(), button(dialog, QStringLiteral("ok")));
        EXPECT_TRUE(dialog->isModal());
        // There is a single button here, so the cancel and secondary names are left empty; none of
        // the three answers in the loop uses them.
        answer(dialog, how, "", "", "ok");
        finish(task);
    }
}

TEST_F(StandardDialogs, InfoDialogCarriesTheGivenTitleInTheAccentColour)
{
    QCoro::Task<void> task =
        showInfoDialog(context(), QStringLiteral("Fait."), QStringLiteral("Info"));
    OvDialog* dialog = openDialog(QStringLiteral("infoDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Info"));
    // Compared with the theme's colour rather than a literal, so a change of accent in the theme
    // does not break this test.
    EXPECT_EQ(dialog->iconColor(), OvColors::blue());
    EXPECT_EQ(dialog->width(), 440);
    EXPECT_EQ(QApplication::focusWidget(), button(dialog, QStringLiteral("ok")));
    press(Qt::Key_Return);
    finish(task);
}

TEST_F(StandardDialogs, ConfirmDialogAnswersTrueOnlyForItsConfirmButton)
{
    // Enter counts as confirming because the confirm button has the focus; Escape gives the same
    // false as the cancel button.
    const struct
    {
        Answer how;
        bool expected;
    } cases[] = {
        {Answer::clickPrimary, true},
        {Answer::enter, true},
        {Answer::clickCancel, false},
        {Answer::escape, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.how));
        // The arguments after the window are the confirm button's label, the question and the
        // title, in that order. They are all strings, so the compiler would not notice a swap; the
        // checks on the title and the button below would.
        QCoro::Task<bool> task = showConfirmDialog(context(), QStringLiteral("Remplacer"),
                                                   QStringLiteral("Remplacer le fichier ?"),
                                                   QStringLiteral("Fichier existant"));
        OvDialog* dialog = openDialog(QStringLiteral("confirmDialog"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->title(), QStringLiteral("Fichier existant"));
        EXPECT_EQ(actionNames(dialog),
                  (QStringList{QStringLiteral("cancel"), QStringLiteral("confirm")}));
        EXPECT_EQ(button(dialog, QStringLiteral("confirm"))->text(), QStringLiteral("Remplacer"));
        // The caller supplies no text for this button; the dialog takes it from the interface
        // language.
        EXPECT_EQ(button(dialog, QStringLiteral("cancel"))->text(), QStringLiteral("Annuler"));
        EXPECT_EQ(QApplication::focusWidget(), button(dialog, QStringLiteral("confirm")));
        answer(dialog, c.how, "cancel", "", "confirm");
        // finish() hands back the value the coroutine returned, so this checks the answer itself
        // and not just that the dialog closed.
        EXPECT_EQ(finish(task), c.expected);
    }
}

TEST_F(StandardDialogs, SaveChangesDialogMapsEachWayOutToAChoice)
{
    // The title, message and button texts below are the English ones, so the language must be set
    // before the dialog is built.
    setLanguage(QStringLiteral("en"));
    const struct
    {
        Answer how;
        // Two inputs share a result twice: Enter and the save button both save, Escape and the
        // cancel button both cancel. Discarding can be reached by its own button alone among these
        // answers, so a stray key does not lose changes.
        SaveChoice expected;
    } cases[] = {
        {Answer::clickPrimary, SaveChoice::save},
        {Answer::enter, SaveChoice::save},
        {Answer::clickSecondary, SaveChoice::discard},
        {Answer::clickCancel, SaveChoice::cancel},
        {Answer::escape, SaveChoice::cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.how));
        QCoro::Task<SaveChoice> task =
            showSaveChangesDialog(context(), QStringLiteral("Report.docx"));
        OvDialog* dialog = openDialog(QStringLiteral("saveChangesDialog"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->title(), QStringLiteral("Save changes?"));
        EXPECT_EQ(dialog->width(), 480);
        // The document's name is put into the question. The quotes compare literally because
        // messageText() has already undone any HTML escaping.
        EXPECT_EQ(messageText(dialog),
                  QStringLiteral("Do you want to save the changes made to \"Report.docx\"?"));
        EXPECT_EQ(actionNames(dialog), (QStringList{QStringLiteral("cancel"),
                                                    QStringLiteral("dontSave"),
                                                    QStringLiteral("save")}));
        EXPECT_EQ(button(dialog, QStringLiteral("dontSave"))->text(), QStringLiteral("Don't save"));
        // The visual weight of a button is readable through its dynamic property ovKind, so the
        // test needs no pixels: cancel is plain text and not saving is secondary.
        EXPECT_EQ(button(dialog, QStringLiteral("cancel"))->property("ovKind").toString(),
                  QStringLiteral("text"));
        EXPECT_EQ(button(dialog, QStringLiteral("dontSave"))->property("ovKind").toString(),
                  QStringLiteral("secondary"));
        EXPECT_EQ(QApplication::focusWidget(), button(dialog, QStringLiteral("save")));
        answer(dialog, c.how, "cancel", "dontSave", "save");
        EXPECT_EQ(finish(task), c.expected);
    }
}

// The counterpart of the English test above: no language is set, and the French question uses
// guillemets instead of straight quotes around the title.
TEST_F(StandardDialogs, SaveChangesQuestionInFrenchQuotesTheTitle)
{
    QCoro::Task<SaveChoice> task = showSaveChangesDialog(context(), QStringLiteral("Lettre"));
    OvDialog* dialog = openDialog(QStringLiteral("saveChangesDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Enregistrer les modifications ?"));
    EXPECT_EQ(messageText(dialog),
              QStringLiteral("Voulez-vous enregistrer les modifications apportées à « Lettre » ?"));
    press(Qt::Key_Escape);
    EXPECT_EQ(finish(task), SaveChoice::cancel);
}

TEST_F(StandardDialogs, PdfModeDialogAnswersWithTheClickedCard)
{
    const struct
    {
        const char* target;
        // An empty optional means that no mode was chosen, which is distinct from both modes; the
        // cancel button and Escape both give it.
        std::optional<PdfOpenMode> expected;
    } cases[] = {
        {"pdfEditable", PdfOpenMode::editable},
        {"pdfFaithful", PdfOpenMode::faithful},
        {"cancel", std::nullopt},
        {nullptr, std::nullopt}, // Escape
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target ? c.target : "escape");
        QCoro::Task<std::optional<PdfOpenMode>> task =
            showPdfModeDialog(context(), QStringLiteral("scan.pdf"));
        OvDialog* dialog = openDialog(QStringLiteral("pdfModeDialog"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->width(), 620);
        EXPECT_EQ(dialog->title(), QStringLiteral("Ouvrir un PDF"));
        EXPECT_EQ(messageText(dialog), QStringLiteral("Comment voulez-vous ouvrir « scan.pdf » ?"));
        // A card answers on a single click, with no separate confirm button to press afterwards.
        // The cards are looked up as plain widgets, which also finds the cancel button, so one
        // lookup serves all three named targets.
        if (c.target)
            click(dialog->findChild<QWidget*>(QLatin1String(c.target)));
        else
            press(Qt::Key_Escape);
        EXPECT_EQ(finish(task), c.expected);
    }
}

// At the dialog's own size, in French (the longer texts), each card's title is whole.
TEST_F(StandardDialogs, PdfModeTitlesAreNotCutByTheBadge)
{
    setLanguage(QStringLiteral("fr"));
    QCoro::Task<std::optional<PdfOpenMode>> task =
        showPdfModeDialog(context(), QStringLiteral("Facture 2024.pdf"));
    OvDialog* dialog = openDialog(QStringLiteral("pdfModeDialog"));
    ASSERT_NE(dialog, nullptr);
    // Both cards are checked although the badge sits on just one of them, since their titles share
    // the same limits on width.
    for (const char* card : {"pdfEditable", "pdfFaithful"}) {
        auto* title = dialog->findChild<QWidget*>(QLatin1String(card))
                          ->findChild<QLabel*>(QStringLiteral("modeTitle"));
        ASSERT_NE(title, nullptr) << card;
        // horizontalAdvance() is the length of the title on one unwrapped line, so a label at
        // least that wide shows it without wrapping or cutting.
        EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()))
            << card << ": " << title->text().toStdString();
        // The width alone would not notice a title squeezed vertically, so the height must also
        // reach what the text needs at this width.
        EXPECT_GE(title->height(), title->heightForWidth(title->width())) << card;
    }
    press(Qt::Key_Escape);
    EXPECT_EQ(finish(task), std::nullopt);
}

TEST_F(StandardDialogs, PdfModeCardsShowTitleHintBadgeAndLightUpOnHover)
{
    setLanguage(QStringLiteral("en"));
    QCoro::Task<std::optional<PdfOpenMode>> task =
        showPdfModeDialog(context(), QStringLiteral("a.pdf"));
    OvDialog* dialog = openDialog(QStringLiteral("pdfModeDialog"));
    ASSERT_NE(dialog, nullptr);
    auto* editable = dialog->findChild<QAbstractButton*>(QStringLiteral("pdfEditable"));
    auto* faithful = dialog->findChild<QAbstractButton*>(QStringLiteral("pdfFaithful"));
    ASSERT_TRUE(editable && faithful);
    // Side by side, same width.
    EXPECT_EQ(editable->y(), faithful->y());
    // QRect::right() is the last pixel inside the rectangle, so being strictly less than the
    // neighbour's x means the cards do not overlap.
    EXPECT_LT(editable->geometry().right(), faithful->x());
    // One pixel of tolerance, because an odd total width cannot be split into two equal halves.
    EXPECT_NEAR(editable->width(), faithful->width(), 1);

    // A missing label gives an empty string, so a comparison with a real text fails without
    // dereferencing null.
    const auto text = [](QWidget* card, const char* name) {
        auto* label = card->findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QString();
    };
    EXPECT_EQ(text(editable, "modeTitle"), QStringLiteral("Editable text"));
    // Taken from the translation table, so rewording the hint needs no change here; what is
    // checked is that this card shows this text.
    EXPECT_EQ(text(editable, "modeHint"), S(QStringLiteral("en")).pdfEditableHint());
    EXPECT_EQ(text(editable, "recommendedBadge"), QStringLiteral("Recommended"));
    EXPECT_EQ(text(faithful, "modeTitle"), QStringLiteral("Faithful to the original"));
    // Checks that the label is absent from the card, not merely hidden or empty.
    EXPECT_EQ(faithful->findChild<QLabel*>(QStringLiteral("recommendedBadge")), nullptr);
    // Both cards fit: the hint is not cut off.
    auto* hint = editable->findChild<QLabel*>(QStringLiteral("modeHint"));
    // A wrapped label is cut when it is lower than the height its text needs at its current width.
    EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()));

    // The picture of the resting state serves twice: the hovered card must differ from it, and the
    // card must return to it exactly after the leave event.
    const QImage before = editable->grab().toImage();
    const QPointF centre = editable->rect().center();
    // A synthetic enter event carries the same point in three coordinate systems: the card, the
    // window and the screen. Sending it directly makes the hover independent of where the real
    // pointer is.
    QEnterEvent enter(centre, editable->mapTo(dialog, centre), editable->mapToGlobal(centre));
    // sendEvent() delivers at once, so the card has handled the event before the next grab.
    QApplication::sendEvent(editable, &enter);
    const QImage hovered = editable->grab().toImage();
    EXPECT_NE(before, hovered);
    // The border takes the card's colour (the accent for the editable mode).
    const QColor edge = hovered.pixelColor(hovered.width() / 2, 0);
    // The sample is the middle of the top pixel row, away from the corners. Comparing two channels
    // asks for a bluish edge without fixing the exact shade.
    EXPECT_GT(edge.blue(), edge.red()) << edge.name().toStdString();

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(editable, &leave);
    EXPECT_EQ(editable->grab().toImage(), before);

    click(button(dialog, QStringLiteral("cancel")));
    EXPECT_EQ(finish(task), std::nullopt);
}

TEST_F(StandardDialogs, RecoveryDialogWithOneEntryRestoresItWithoutAClick)
{
    // Kept in a variable because the answer is compared with this very entry, date included.
    const RecoveryEntry only = entry(QStringLiteral("a1"), QStringLiteral("Rapport"), 5);
    int deleted = 0;
    // The last argument is the callback that receives an entry to delete; here it just counts its
    // calls.
    QCoro::Task<std::optional<RecoveryEntry>> task =
        showRecoveryDialog(context(), {only}, [&](const RecoveryEntry&) { ++deleted; });
    OvDialog* dialog = openDialog(QStringLiteral("recoveryDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Documents récupérés"));
    EXPECT_EQ(dialog->width(), 520);
    EXPECT_EQ(dialog->iconColor(), QColor(0xFF, 0x9F, 0x1C));
    EXPECT_EQ(actionNames(dialog), (QStringList{QStringLiteral("later"), QStringLiteral("delete"),
                                                QStringLiteral("restore")}));
    auto* row = button(dialog, QStringLiteral("recoveryRow0"));
    ASSERT_NE(row, nullptr);
    // The row is selected from the start, which is what lets the restore button answer without a
    // click on the row.
    EXPECT_TRUE(row->isChecked());
    EXPECT_TRUE(row->findChild<QWidget*>(QStringLiteral("checkMark"))->isVisible());
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("entryTitle"))->text(),
              QStringLiteral("Rapport"));
    EXPECT_TRUE(row->findChild<QLabel*>(QStringLiteral("entryDate"))->text().startsWith(
        QStringLiteral("Aujourd'hui ")));

    click(button(dialog, QStringLiteral("restore")));
    EXPECT_EQ(finish(task), only);
    // Restoring must not call the delete callback; the entry is handed back and nothing is removed
    // through this dialog.
    EXPECT_EQ(deleted, 0);
}

TEST_F(StandardDialogs, RecoveryDialogRestoresTheRowTheUserPicked)
{
    const std::vector<RecoveryEntry> entries = {
        entry(QStringLiteral("n"), QStringLiteral("Nouveau"), 1),
        entry(QStringLiteral("m"), QStringLiteral("Milieu"), 60),
        entry(QStringLiteral("o"), QStringLiteral("Ancien"), 600),
    };
    // An empty callback is enough here, since this test restores and never presses delete.
    QCoro::Task<std::optional<RecoveryEntry>> task = showRecoveryDialog(context(), entries, {});
    OvDialog* dialog = openDialog(QStringLiteral("recoveryDialog"));
    ASSERT_NE(dialog, nullptr);
    // Row names count from zero in the order of the entries, so recoveryRow1 is the entry titled
    // Milieu.
    auto* second = button(dialog, QStringLiteral("recoveryRow1"));
    click(second);
    EXPECT_TRUE(second->isChecked());
    // Selection is exclusive: picking the second row clears the first, both in its checked state
    // and in its visible mark.
    EXPECT_FALSE(button(dialog, QStringLiteral("recoveryRow0"))->isChecked());
    EXPECT_FALSE(button(dialog, QStringLiteral("recoveryRow0"))
                     ->findChild<QWidget*>(QStringLiteral("checkMark"))->isVisible());
    // A click on the selected row keeps it selected.
    click(second);
    EXPECT_TRUE(second->isChecked());
    click(button(dialog, QStringLiteral("restore")));
    // The answer follows the picked row; a dialog that returned the first entry regardless would
    // pass the single-entry test and fail here.
    EXPECT_EQ(finish(task), entries[1]);
}

TEST_F(StandardDialogs, RecoveryDialogDeleteRemovesEveryEntryInOrderThenAnswersNothing)
{
    const std::vector<RecoveryEntry> entries = {
        entry(QStringLiteral("x"), QStringLiteral("Un"), 1),
        entry(QStringLiteral("y"), QStringLiteral("Deux"), 2),
        entry(QStringLiteral("z"), QStringLiteral("Trois"), 3),
    };
    // Declared before the task because the callback holds a reference to it and runs later, when
    // the button is clicked.
    QStringList deleted;
    QCoro::Task<std::optional<RecoveryEntry>> task = showRecoveryDialog(
        context(), entries, [&](const RecoveryEntry& e) { deleted << e.id; });
    OvDialog* dialog = openDialog(QStringLiteral("recoveryDialog"));
    ASSERT_NE(dialog, nullptr);
    // Selecting the last row first shows that deletion ignores the selection: all three entries
    // go, and still in list order x, y, z.
    click(button(dialog, QStringLiteral("recoveryRow2")));
    click(button(dialog, QStringLiteral("delete")));
    // The empty answer is the same as for postponing, so the caller learns of the deletions
    // through the callback alone.
    EXPECT_EQ(finish(task), std::nullopt);
    EXPECT_EQ(deleted,
              (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}));
}

TEST_F(StandardDialogs, RecoveryDialogLaterAndEscapeKeepEverything)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        // Reset for each round, so a deletion in one way out cannot be mistaken for one in the
        // other.
        int deleted = 0;
        QCoro::Task<std::optional<RecoveryEntry>> task = showRecoveryDialog(
            context(), {entry(QStringLiteral("a"), QStringLiteral("A"), 1)},
            [&](const RecoveryEntry&) { ++deleted; });
        OvDialog* dialog = openDialog(QStringLiteral("recoveryDialog"));
        ASSERT_NE(dialog, nullptr);
        if (escape)
            press(Qt::Key_Escape);
        else
            click(button(dialog, QStringLiteral("later")));
        EXPECT_EQ(finish(task), std::nullopt);
        EXPECT_EQ(deleted, 0);
    }
}

TEST_F(StandardDialogs, DialogIsDeletedOnceItHasAnsweredAndTheWindowGetsTheKeyboardBack)
{
    QCoro::Task<bool> task = showConfirmDialog(context(), QStringLiteral("OK"), QStringLiteral("?"),
                                               QStringLiteral("T"));
    // The pointer must survive the dialog's deletion and show it, which a raw pointer could not
    // do.
    QPointer<OvDialog> dialog = openDialog(QStringLiteral("confirmDialog"));
    ASSERT_FALSE(dialog.isNull());
    press(Qt::Key_Escape);
    EXPECT_FALSE(finish(task));
    // The answer may arrive before the dialog object is gone, so its deletion is polled for
    // instead of being checked at once.
    EXPECT_TRUE(waitUntil([&] { return dialog.isNull(); }, 2000));
    // Shortcuts such as Ctrl+S work again at once.
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == context(); }, 2000));
}

// The window's decisions ask only while their host is on screen; a hidden window asks nothing.
TEST(DialogDecisions, AskOnlyWhileTheHostIsOnScreen)
{
    // The host has not been shown yet, so it starts off screen.
    QWidget host;
    DialogDecisions decisions(&host);
    EXPECT_FALSE(decisions.canAsk());
    // A null context goes together with canAsk() being false, so a caller can test either one
    // before opening a dialog.
    EXPECT_EQ(decisions.context(), nullptr);
    host.show();
    // No wait is needed after show(): the widget counts as visible when the call returns. The same
    // object changes its answer, so the state is read at each call and not fixed at construction.
    EXPECT_TRUE(decisions.canAsk());
    EXPECT_EQ(decisions.context(), &host);
}
