#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>

class QWidget;

namespace orvel {

class OvDialog;

// The modal progress dialog of long operations: the current text, an indeterminate bar and,
// after a while, a hint that the first conversion takes longer. The user cannot dismiss it;
// only close() ends it, and only its first call counts.
class ProgressHandle final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kHintDelay{6000};

    explicit ProgressHandle(std::chrono::milliseconds hintDelay = kHintDelay,
                            QObject* parent = nullptr);
    ~ProgressHandle() override;

    // Opens the dialog over the context window; a second show, or one after close, does nothing.
    void show(QWidget* context, const QString& text);
    void setText(const QString& text);
    // Closes the dialog if it is still there; later calls have no effect.
    void close();

    QString text() const { return m_text; }
    bool isClosed() const { return m_closed; }
    // The open dialog, or nullptr.
    OvDialog* dialog() const { return m_dialog; }

signals:
    void textChanged(const QString& text);

private:
    std::chrono::milliseconds m_hintDelay;
    QString m_text;
    QPointer<OvDialog> m_dialog;
    bool m_shown = false;
    bool m_closed = false;
};

} // namespace orvel
