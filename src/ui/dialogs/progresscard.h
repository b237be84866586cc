#pragma once

#include <QWidget>

#include <chrono>

class QLabel;
class QTimer;
class QVariantAnimation;

namespace orvel {

// A thin bar with a segment sliding across it, for work of unknown length.
class IndeterminateBar : public QWidget
{
public:
    static constexpr int kHeight = 4;

    explicit IndeterminateBar(const QColor& color, QWidget* parent = nullptr);

    // Where the moving segment starts and ends, as fractions of the width, at phase t in [0, 1).
    static std::pair<double, double> segment(double t);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    QVariantAnimation* m_animation;
};

// The content of the progress dialog: the message in bold, the bar, and the first-use hint
// that grows in once hintDelay has passed since the card was made.
class ProgressCard : public QWidget
{
public:
    static constexpr int kRevealMs = 220;

    ProgressCard(const QString& text, std::chrono::milliseconds hintDelay,
                 QWidget* parent = nullptr);

    void setText(const QString& text);
    QLabel* textLabel() const { return m_text; }
    QLabel* hintLabel() const { return m_hint; }
    bool isHintShown() const { return m_hintShown; }

private:
    void revealHint();

    QLabel* m_text;
    QLabel* m_hint;
    QTimer* m_timer;
    bool m_hintShown = false;
};

} // namespace orvel
