#pragma once

#include "icon.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QScrollArea;

namespace orvel {

// The frame every dialog of the program shares: a frameless card in the field colour with a
// header (tinted icon square and title), the content, and a right-aligned row of buttons.
// The card is exactly `width` wide and stays clear of the window's edges; content taller than
// the room left scrolls. Escape rejects unless the dialog is made undismissable.
class OvDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kRadius = 12;
    static constexpr int kPadding = 24;
    static constexpr int kIconBox = 36;
    static constexpr int kIconSize = 20;
    static constexpr int kTitleGap = 12;
    static constexpr int kContentGap = 18;
    static constexpr int kActionsGap = 22;
    static constexpr int kButtonSpacing = 10;
    static constexpr int kWindowMargin = 32;

    // An empty title without icon leaves out the header row. iconColor defaults to the accent.
    OvDialog(QWidget* context, const QString& title, std::optional<Icon> icon, int width,
             std::optional<QColor> iconColor = {});

    QString title() const { return m_title; }
    QColor iconColor() const { return m_iconColor; }
    int dialogWidth() const { return m_width; }
    QLabel* titleLabel() const { return m_titleLabel; }

    // Takes ownership; replaces an earlier content.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }
    QScrollArea* scrollArea() const { return m_scroll; }

    // Appends a button to the action row (left to right).
    void addAction(QAbstractButton* button);
    QList<QAbstractButton*> actions() const { return m_actions; }

    // The widget focused when the dialog opens; by default the first autofocus primary button.
    void setInitialFocus(QWidget* widget) { m_initialFocus = widget; }

    // An undismissable dialog ignores Escape and the window's close; only done() ends it.
    void setDismissible(bool on) { m_dismissible = on; }
    bool isDismissible() const { return m_dismissible; }

    // Sizes the dialog to its content within the room the window leaves, and centres it.
    void fitToContent();

    // The first call ends the dialog; later ones are ignored, so `finished` fires once.
    void done(int result) override;
    void reject() override;

    // The accent as icons show it: its light variant on the dark theme, where the primary
    // colour lacks contrast against the card.
    static QColor accentColor();

    // A message body: 14 px text with a 1.45 line height, wrapped; newlines are kept.
    static QLabel* messageLabel(const QString& text, QWidget* parent = nullptr);

    // Pure layout rules.
    // The tallest the dialog may be over a window of that height.
    static int maxHeight(int windowHeight);
    // A dialog of that size centred over the window, pushed inside its margins where it fits.
    static QRect placement(const QRect& window, const QSize& size);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect windowRect() const;

    QString m_title;
    QColor m_iconColor;
    int m_width;
    QWidget* m_header = nullptr;
    QLabel* m_titleLabel = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_actionRow = nullptr;
    QHBoxLayout* m_actionLayout = nullptr;
    QList<QAbstractButton*> m_actions;
    QPointer<QWidget> m_initialFocus;
    QPointer<QWidget> m_context;
    bool m_dismissible = true;
    bool m_done = false;
};

// Opens the dialog (modal over its context window), waits until it ends, schedules its deletion
// and gives its result code: QDialog::Rejected for Escape, else what the closing button chose.
QCoro::Task<int> runDialog(OvDialog* dialog);

} // namespace orvel
