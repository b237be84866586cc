#pragma once

#include <QString>
#include <QWidget>

namespace orvel {

// A short message floating at the bottom centre of a window, gone after a moment.
class SnackBar final : public QWidget
{
    Q_OBJECT

public:
    // Shows text over anchor's window, replacing a snack bar already shown there.
    static SnackBar* showMessage(QWidget* anchor, const QString& text,
                                 int durationMs = kDurationMs);

    QString text() const { return m_text; }

    static constexpr int kWidth = 320;
    static constexpr int kHeight = 44;
    static constexpr int kDurationMs = 2000;
    static constexpr int kBottomMargin = 24;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SnackBar(QWidget* host, const QString& text);
    void place();

    QString m_text;
};

} // namespace orvel
