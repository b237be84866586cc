/*
 * Builds the standard modal dialogs as coroutines that suspend until the user answers. Each
 * function sets up an OvDialog whose buttons call done() with an Answer code, awaits runDialog and
 * turns the code into its own result, if it has one. Escape gives code 0 and counts as Cancel or
 * Later where those exist. ModeCard and RecoveryRow are custom-drawn buttons for the PDF and
 * recovery dialogs: a card click closes its dialog at once, while a row click only moves the
 * selection that Restore reads afterwards.
 */
#include "standarddialogs.h"

#include "dialogbuttons.h"
#include "localization.h"
#include "ovdialog.h"
#include "icon.h"
#include "ovtheme.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orvel {

namespace {

// Result codes of the closing buttons; Escape gives QDialog::Rejected (0).
enum Answer { rejected = QDialog::Rejected, first = 1, second, third };

const QColor kViolet(0x8B, 0x5C, 0xF6);

// Changes one role in a copy of the widget's palette, so its other colours stay as they were.
// QLabel draws plain text with WindowText.
void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

QLabel* wrappedLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    setTextColor(label, color);
    return label;
}

// A click closes the dialog with the given code, which the awaiting function receives from
// runDialog. The dialog is also the connection's context object, so the handler cannot run once
// the dialog is destroyed. The template parameter chooses the button style, and the pointer is
// returned for callers that still set focus, default or enabled state.
template<typename Button>
Button* closingButton(OvDialog* dialog, const QString& label, const char* name, int answer)
{
    auto* button = new Button(label);
    button->setObjectName(QLatin1String(name));
    QObject::connect(button, &QAbstractButton::clicked, dialog, [dialog, answer] {
        dialog->done(answer);
    });
    dialog->addAction(button);
    return button;
}

PrimaryButton* focusedPrimary(OvDialog* dialog, const QString& label, const char* name, int answer)
{
    auto* button = new PrimaryButton(label);
    button->setAutofocus(true);
    button->setObjectName(QLatin1String(name));
    QObject::connect(button, &QAbstractButton::clicked, dialog, [dialog, answer] {
        dialog->done(answer);
    });
    dialog->addAction(button);
    return button;
}

// A message-only dialog with one focused OK.
OvDialog* messageDialog(QWidget* context, const char* name, const QString& title, Icon icon,
                        std::optional<QColor> color, const QString& message)
{
    auto* dialog = new OvDialog(context, title, icon, 440, color);
    dialog->setObjectName(QLatin1String(name));
    dialog->setContent(OvDialog::messageLabel(message));
    focusedPrimary(dialog, QStringLiteral("OK"), "ok", Answer::first);
    return dialog;
}

// One of the two PDF open modes: a single click target drawn as a card, highlighted on hover.
class ModeCard : public QAbstractButton
{
public:
    ModeCard(Icon icon, const QColor& color, const QString& title, const QString& hint,
             const QString& badge, QWidget* parent)
        : QAbstractButton(parent)
        , m_color(color)
    {
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // The two cards share the row equally whatever their texts.
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Title and hint wrap, so the height a card needs depends on its width; the flag tells the
        // parent layout so.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        const OvPalette& palette = OvPalette::of(this);

        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(0);
        auto* iconBox = new QWidget(this);
        iconBox->setFixedSize(40, 40);
        m_iconBox = iconBox;
        auto* iconLayout = new QHBoxLayout(iconBox);
        // The margins and the icon fill the box exactly: 9 + 22 + 9 = 40.
        iconLayout->setContentsMargins(9, 9, 9, 9);
        iconLayout->addWidget(new IconWidget(icon, color, 22, iconBox));
        // The badge stands beside the icon, so the title has the card's whole width: beside the
        // title it cut "Texte modifiable" at the dialog's own size.
        auto* iconRow = new QHBoxLayout;
        iconRow->setSpacing(8);
        iconRow->addWidget(iconBox, 0, Qt::AlignTop);
        iconRow->addStretch(1);
        // An empty badge adds no label, as for the faithful card. The stretch before it keeps a
        // badge at the right edge.
        if (!badge.isEmpty()) {
            auto* badgeLabel = new QLabel(badge, this);
            badgeLabel->setObjectName(QStringLiteral("recommendedBadge"));
            badgeLabel->setFont(AppTheme::font(11, QFont::DemiBold));
            badgeLabel->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1;"
                                                     " border-radius: 9px; padding: 2px 8px; }")
                                          .arg(OvColors::orange().name()));
            iconRow->addWidget(badgeLabel, 0, Qt::AlignTop);
        }
        layout->addLayout(iconRow);
        layout->addSpacing(12);

        auto* titleLabel = new QLabel(title, this);
        titleLabel->setObjectName(QStringLiteral("modeTitle"));
        titleLabel->setFont(AppTheme::font(15, QFont::DemiBold));
        titleLabel->setWordWrap(true);
        setTextColor(titleLabel, palette.text);
        layout->addWidget(titleLabel);
        layout->addSpacing(6);
        auto* hintLabel = wrappedLabel(hint, AppTheme::font(13), palette.textMuted, this);
        hintLabel->setObjectName(QStringLiteral("modeHint"));
        layout->addWidget(hintLabel);
        // Spare height collects at the bottom, so the contents stay at the top when the other card
        // is taller.
        layout->addStretch(1);
    }

    QColor color() const { return m_color; }
    // Keyboard focus lights a card the same way as the pointer, so both cards can be lit at once:
    // one focused, the other hovered.
    bool isHighlighted() const { return m_hovered || hasFocus(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const OvPalette& palette = OvPalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool lit = isHighlighted();
        painter.setPen(QPen(lit ? m_color : palette.border, lit ? 1.5 : 1));
        painter.setBrush(lit ? mixColor(palette.field, m_color, palette.isDark() ? 0.14 : 0.06)
                             : palette.field);
        // The inset of 0.75 is half the lit pen's width of 1.5, which keeps the outline inside the
        // widget. The thinner normal outline uses the same rectangle, so the card does not shift
        // when lit.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);
        QColor tint = m_color;
        tint.setAlphaF(0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        // The box paints nothing itself, so the card draws its tinted background. Children are
        // painted after their parent, which puts the icon on top, and the child's geometry is
        // already in the card's coordinates.
        painter.drawRoundedRect(QRectF(m_iconBox->geometry()), 10, 10);
    }

    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        m_hovered = true;
        update();
    }

    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        m_hovered = false;
        update();
    }

private:
    QColor m_color;
    QWidget* m_iconBox = nullptr;
    bool m_hovered = false;
};

// One autosaved document; clicking selects it.
class RecoveryRow : public QAbstractButton
{
public:
    // The row only knows whether it is checked; the button group in showRecoveryDialog makes the
    // choice exclusive by unchecking the previous row.
    RecoveryRow(const RecoveryEntry& entry, QWidget* parent)
        : QAbstractButton(parent)
    {
        setCheckable(true);
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        const OvPalette& palette = OvPalette::of(this);
        const S s = S::current();

        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 10, 12, 10);
        layout->setSpacing(12);
        layout->addWidget(new IconWidget(Icon::document, OvDialog::accentColor(), 22, this));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new QLabel(entry.title, this);
        title->setObjectName(QStringLiteral("entryTitle"));
        title->setFont(AppTheme::font(14, QFont::DemiBold));
        setTextColor(title, palette.text);
        texts->addWidget(title);
        auto* date = new QLabel(s.relativeDate(entry.savedAt), this);
        date->setObjectName(QStringLiteral("entryDate"));
        date->setFont(AppTheme::font(12.5));
        setTextColor(date, palette.textMuted);
        texts->addWidget(date);
        layout->addLayout(texts, 1);
        m_check = new IconWidget(Icon::tick, OvDialog::accentColor(), 18, this);
        m_check->setObjectName(QStringLiteral("checkMark"));
        m_check->setVisible(false);
        layout->addWidget(m_check);
        // Following toggled rather than clicked covers each way the state changes here: a click,
        // the group unchecking this row, and the setChecked call that preselects the first row.
        connect(this, &QAbstractButton::toggled, m_check, &QWidget::setVisible);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const OvPalette& palette = OvPalette::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette.field;
        QColor border = palette.border;
        // Selection takes precedence over hover, so a checked row looks the same with the pointer
        // on it.
        if (isChecked()) {
            fill = palette.active;
            border = palette.activeBorder;
        } else if (m_hovered) {
            fill = palette.hover;
        }
        painter.setPen(QPen(border, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        m_hovered = true;
        update();
    }

    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        m_hovered = false;
        update();
    }

private:
    IconWidget* m_check = nullptr;
    bool m_hovered = false;
};

} // namespace

// The message is taken by value because the coroutine's frame must own it across the suspension; a
// reference could dangle once the caller has moved on. The answer is dropped, since OK and Escape
// mean the same here.
QCoro::Task<void> showErrorDialog(QWidget* context, QString message)
{
    co_await runDialog(messageDialog(context, "errorDialog", S::current().errorTitle(),
                                     Icon::error, OvColors::red(), message));
}

QCoro::Task<void> showInfoDialog(QWidget* context, QString message, QString title)
{
    co_await runDialog(messageDialog(context, "infoDialog", title, Icon::info, {}, message));
}

QCoro::Task<bool> showConfirmDialog(QWidget* context, QString confirmLabel, QString message,
                                    QString title)
{
    auto* dialog = new OvDialog(context, title, Icon::question, 440);
    dialog->setObjectName(QStringLiteral("confirmDialog"));
    dialog->setContent(OvDialog::messageLabel(message));
    closingButton<SecondaryButton>(dialog, S::current().cancel(), "cancel", Answer::first);
    focusedPrimary(dialog, confirmLabel, "confirm", Answer::second);
    // Cancel returns 1, the value of QDialog::Accepted, so the result must be compared with
    // Answer::second and not tested for being nonzero. Confirm gives 2 and so true; Cancel with 1
    // and Escape with 0 give false.
    co_return co_await runDialog(dialog) == Answer::second;
}

QCoro::Task<SaveChoice> showSaveChangesDialog(QWidget* context, QString documentTitle)
{
    const S s = S::current();
    auto* dialog = new OvDialog(context, s.saveChangesTitle(), Icon::save, 480);
    dialog->setObjectName(QStringLiteral("saveChangesDialog"));
    dialog->setContent(OvDialog::messageLabel(s.saveChangesQuestion(documentTitle)));
    closingButton<TextButton>(dialog, s.cancel(), "cancel", Answer::first);
    closingButton<SecondaryButton>(dialog, s.dontSave(), "dontSave", Answer::second);
    focusedPrimary(dialog, s.save(), "save", Answer::third);
    switch (co_await runDialog(dialog)) {
    case Answer::second:
        co_return SaveChoice::discard;
    case Answer::third:
        co_return SaveChoice::save;
    // Cancel (1) and Escape (0) both land here, so changes are discarded only on an explicit Don't
    // save.
    default:
        co_return SaveChoice::cancel;
    }
}

QCoro::Task<std::optional<PdfOpenMode>> showPdfModeDialog(QWidget* context, QString fileName)
{
    const S s = S::current();
    auto* dialog = new OvDialog(context, s.pdfModeTitle(), Icon::pdf, 620, OvColors::red());
    dialog->setObjectName(QStringLiteral("pdfModeDialog"));

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(OvDialog::messageLabel(s.pdfModeIntro(fileName), content));
    auto* cards = new QHBoxLayout;
    cards->setSpacing(14);
    auto* editable = new ModeCard(Icon::edit, OvDialog::accentColor(), s.pdfEditable(),
                                  s.pdfEditableHint(), s.recommended(), content);
    editable->setObjectName(QStringLiteral("pdfEditable"));
    auto* faithful = new ModeCard(Icon::image, kViolet, s.pdfFaithful(), s.pdfFaithfulHint(),
                                  {}, content);
    faithful->setObjectName(QStringLiteral("pdfFaithful"));
    cards->addWidget(editable, 1);
    cards->addWidget(faithful, 1);
    layout->addLayout(cards);
    dialog->setContent(content);
    // The cards sit in the content, not among the dialog's actions, so they are connected by hand.
    // One click on a card is the whole answer, with no separate confirm step.
    QObject::connect(editable, &QAbstractButton::clicked, dialog,
                     [dialog] { dialog->done(Answer::second); });
    QObject::connect(faithful, &QAbstractButton::clicked, dialog,
                     [dialog] { dialog->done(Answer::third); });
    // Focus on Cancel, so neither card looks chosen before the pointer reaches it.
    dialog->setInitialFocus(
        closingButton<SecondaryButton>(dialog, s.cancel(), "cancel", Answer::first));

    switch (co_await runDialog(dialog)) {
    case Answer::second:
        co_return PdfOpenMode::editable;
    case Answer::third:
        co_return PdfOpenMode::faithful;
    default:
        co_return std::nullopt;
    }
}

// Shows the rows, waits, then acts on the closing code. Delete hands over all entries, whichever
// row is selected, and does so only after the dialog has closed. The vector is a by-value
// parameter, so it lives in the coroutine frame and stays valid for the indexing after the wait.
QCoro::Task<std::optional<RecoveryEntry>> showRecoveryDialog(
    QWidget* context, std::vector<RecoveryEntry> entries,
    std::function<void(const RecoveryEntry&)> deleteEntry)
{
    const S s = S::current();
    auto* dialog = new OvDialog(context, s.recoveredTitle(), Icon::history, 520,
                                OvColors::orange());
    dialog->setObjectName(QStringLiteral("recoveryDialog"));

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(OvDialog::messageLabel(s.recoveredMessage(), content));
    layout->addSpacing(6);
    // Shared with the rows' handlers, which may outlive this frame only as long as the dialog.
    auto selected = std::make_shared<int>(entries.empty() ? -1 : 0);
    auto* group = new QButtonGroup(content);
    group->setExclusive(true);
    for (int i = 0; i < int(entries.size()); ++i) {
        auto* row = new RecoveryRow(entries[std::size_t(i)], content);
        row->setObjectName(QStringLiteral("recoveryRow%1").arg(i));
        // The group id is the row's index in entries, so the vector must keep its order while the
        // dialog is open.
        group->addButton(row, i);
        // Checking a row from code emits no idClicked, so this does not set the selection. It
        // matches the 0 that selected starts with, and the two must agree.
        row->setChecked(i == 0);
        layout->addWidget(row);
    }
    QObject::connect(group, &QButtonGroup::idClicked, content, [selected](int id) {
        *selected = id;
    });
    dialog->setContent(content);

    closingButton<TextButton>(dialog, s.later(), "later", Answer::first);
    closingButton<SecondaryButton>(dialog, s.delete_(), "delete", Answer::second);
    auto* restore = closingButton<PrimaryButton>(dialog, s.restore(), "restore", Answer::third);
    restore->setDefault(true);
    // With no entries the selection is -1 and there is nothing to restore; Later, Delete and
    // Escape still work.
    restore->setEnabled(!entries.empty());

    const int answer = co_await runDialog(dialog);
    if (answer == Answer::second) {
        // Calling an empty std::function would throw, so it is skipped; the result is still
        // nothing.
        if (deleteEntry) {
            for (const RecoveryEntry& entry : entries)
                deleteEntry(entry);
        }
        co_return std::nullopt;
    }
    // Clicking the third row stores 2 and Restore closes with 3, so entries[2] is returned. The
    // frame holds its own share of selected, so reading it does not depend on the dialog or its
    // rows still existing. The check against 0 keeps the -1 of an empty list from being used as an
    // index.
    if (answer == Answer::third && *selected >= 0)
        co_return entries[std::size_t(*selected)];
    co_return std::nullopt;
}

} // namespace orvel
