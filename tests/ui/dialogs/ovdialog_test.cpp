/*
 * Pins down the common dialog frame: where it is placed over its window, the distances between
 * header, content and buttons, scrolling when the content is too tall, and the rules for closing.
 * Placement is checked as plain arithmetic without showing anything; the frame tests open a real
 * dialog and wait for it before measuring, because geometry and focus are settled only then. Those
 * tests end the dialog with done() and delete it themselves.
 */
#include "dialogbuttons.h"
#include "dialogtesting.h"
#include "ovdialog.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

using namespace orvel;
using namespace orvel::test;

class OvDialogKit : public DialogTest
{
};

TEST(OvDialogLayout, PlacementCentresOverTheWindowAndKeepsItsMargins)
{
    // Each offset is half the spare room plus the window's origin: (1000 - 440) / 2 = 280 and (700
    // - 200) / 2 = 250, moved to 380 and 300 when the window sits at (100, 50).
    const struct
    {
        const char* name;
        QRect window;
        QSize size;
        QRect expected;
    } cases[] = {
        {"centred", QRect(0, 0, 1000, 700), QSize(440, 200), QRect(280, 250, 440, 200)},
        {"window elsewhere", QRect(100, 50, 1000, 700), QSize(440, 200), QRect(380, 300, 440, 200)},
        {"exactly the room", QRect(0, 0, 504, 364), QSize(440, 300), QRect(32, 32, 440, 300)},
        // Wider than the room: centred, overflowing both sides alike.
        {"too wide", QRect(0, 0, 400, 700), QSize(440, 200), QRect(-20, 250, 440, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OvDialog::placement(c.window, c.size), c.expected);
    }
    // The height limit leaves 32 pixels above and below: 700 - 64 = 636. A window of 40 would give
    // -24, so the result stops at 0.
    EXPECT_EQ(OvDialog::maxHeight(700), 636);
    EXPECT_EQ(OvDialog::maxHeight(40), 0);
}

TEST_F(OvDialogKit, HeaderContentAndActionsFollowTheFrameMeasures)
{
    auto* dialog = new OvDialog(context(), QStringLiteral("Titre"), Icon::info, 440);
    auto* body = OvDialog::messageLabel(QStringLiteral("Corps du message"));
    dialog->setContent(body);
    auto* later = new TextButton(QStringLiteral("Plus tard"));
    auto* no = new SecondaryButton(QStringLiteral("Non"));
    auto* yes = new PrimaryButton(QStringLiteral("Oui"));
    yes->setAutofocus(true);
    dialog->addAction(later);
    dialog->addAction(no);
    dialog->addAction(yes);
    dialog->open();
    // open() returns at once, and a widget gets the keyboard focus only in the active window, so
    // the focus check further down needs this wait.
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == dialog; }));

    EXPECT_EQ(dialog->width(), 440);
    EXPECT_EQ(dialog->titleLabel()->font().pixelSize(), 18);
    EXPECT_EQ(dialog->titleLabel()->font().weight(), QFont::DemiBold);
    EXPECT_EQ(body->font().pixelSize(), 14);
    EXPECT_TRUE(body->text().contains(QStringLiteral("line-height:145%")));
    const auto inDialog = [&](QWidget* w) { return QRect(w->mapTo(dialog, QPoint()), w->size()); };
    const QRect title = inDialog(dialog->titleLabel());
    const QRect content = inDialog(dialog->scrollArea());
    // QRect::bottom() is the last row inside the rectangle, hence the -1 terms here and below. The
    // header ends at the lower of the title and the icon box, whose last row is kPadding +
    // kIconBox - 1.
    EXPECT_EQ(content.top() -
                  std::max(title.bottom(), OvDialog::kPadding + OvDialog::kIconBox - 1) - 1,
              OvDialog::kContentGap);
    EXPECT_EQ(content.left(), OvDialog::kPadding);
    EXPECT_EQ(content.width(), 440 - 2 * OvDialog::kPadding);
    // The whole message shows without scrolling.
    EXPECT_EQ(dialog->scrollArea()->verticalScrollBar()->maximum(), 0);

    const QRect a = inDialog(later), b = inDialog(no), c = inDialog(yes);
    // With right() also inclusive, a button ending at 99 and the next starting at 108 are 8 pixels
    // apart, not 9.
    EXPECT_EQ(b.left() - a.right() - 1, OvDialog::kButtonSpacing);
    EXPECT_EQ(c.left() - b.right() - 1, OvDialog::kButtonSpacing);
    EXPECT_EQ(c.right(), 440 - OvDialog::kPadding - 1);
    EXPECT_EQ(a.top() - content.bottom() - 1, OvDialog::kActionsGap);
    EXPECT_EQ(QApplication::focusWidget(), yes);
    EXPECT_EQ(yes->property("ovKind").toString(), QStringLiteral("primary"));
    EXPECT_EQ(no->property("ovKind").toString(), QStringLiteral("secondary"));
    EXPECT_EQ(later->property("ovKind").toString(), QStringLiteral("text"));

    // Centred over the window.
    const QPoint windowCentre = context()->mapToGlobal(context()->rect().center());
    // One pixel of slack, since the centre of an even size falls between two pixels and is
    // rounded.
    EXPECT_NEAR(dialog->geometry().center().x(), windowCentre.x(), 1);
    EXPECT_NEAR(dialog->geometry().center().y(), windowCentre.y(), 1);
    dialog->done(QDialog::Accepted);
    // done() hides the dialog but leaves the object alive, so the test has to delete it.
    delete dialog;
}

TEST_F(OvDialogKit, ContentTallerThanTheWindowScrolls)
{
    context()->resize(900, 400);
    auto* dialog = new OvDialog(context(), QStringLiteral("Long"), Icon::words, 400);
    auto* tall = new QWidget;
    // A minimum height cannot be squeezed, so 1500 pixels of content must scroll in a dialog
    // limited to 400 - 64 = 336.
    tall->setMinimumHeight(1500);
    dialog->setContent(tall);
    dialog->addAction(new PrimaryButton(QStringLiteral("OK")));
    dialog->open();
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    EXPECT_EQ(dialog->height(), OvDialog::maxHeight(400));
    EXPECT_GT(dialog->scrollArea()->verticalScrollBar()->maximum(), 0);
    const QRect onScreen(dialog->mapToGlobal(QPoint()), dialog->size());
    const QRect window(context()->mapToGlobal(QPoint()), context()->size());
    // At its greatest height the dialog keeps exactly the window margin at the top and at the
    // bottom.
    EXPECT_EQ(onScreen.top() - window.top(), OvDialog::kWindowMargin);
    EXPECT_EQ(window.bottom() - onScreen.bottom(), OvDialog::kWindowMargin);
    dialog->done(QDialog::Accepted);
    delete dialog;
}

TEST_F(OvDialogKit, FinishedFiresOnceAndUndismissableDialogsIgnoreEscape)
{
    auto* dialog = new OvDialog(context(), {}, std::nullopt, 300);
    dialog->setContent(new QLabel(QStringLiteral("…")));
    dialog->setDismissible(false);
    // The spy is connected before opening so that no emission can be missed.
    QSignalSpy finished(dialog, &QDialog::finished);
    dialog->open();
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    // With an empty title and no icon there is no title label at all, so callers must allow for
    // null.
    EXPECT_EQ(dialog->titleLabel(), nullptr);
    // Escape and close() are separate ways out, and both must be ignored; stillOpen() lets pending
    // events run before it looks.
    QTest::keyClick(dialog, Qt::Key_Escape);
    dialog->close();
    EXPECT_TRUE(stillOpen(dialog));
    EXPECT_EQ(finished.count(), 0);

    // done() still works on a dialog that cannot be dismissed. The first call decides the result,
    // 2; the later done(3) and reject() neither change it nor emit again.
    dialog->done(2);
    dialog->done(3);
    dialog->reject();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), 2);
    EXPECT_FALSE(dialog->isVisible());
    delete dialog;
}

TEST_F(OvDialogKit, FieldLabelKeepsItsSpacing)
{
    // The spacing and the weight are set on construction, so the label needs neither a dialog nor
    // to be shown.
    FieldLabel label(QStringLiteral("Largeur"));
    EXPECT_EQ(label.contentsMargins().top(), FieldLabel::kSpaceAbove);
    EXPECT_EQ(label.contentsMargins().bottom(), FieldLabel::kSpaceBelow);
    EXPECT_EQ(label.font().weight(), QFont::DemiBold);
}
