#pragma once

#include "icon.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <optional>

class QTimer;
class QVariantAnimation;

namespace orvel {

class AppController;

// One caption button of the title bar: a white glyph on the title gradient, tinted on hover.
class CaptionButton final : public QAbstractButton
{
    Q_OBJECT

public:
    CaptionButton(Icon glyph, QWidget* parent = nullptr);

    Icon glyph() const { return m_glyph; }
    void setGlyph(Icon glyph);
    // #C42B1C for close, white at 14 % for the others.
    static QColor hoverColor(Icon glyph);
    static constexpr int kTooltipDelayMs = 800;

    QSize sizeHint() const override { return {46, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Icon m_glyph;
    QVariantAnimation* m_hover;
    QTimer* m_tooltipTimer;
};

// Minimize, maximize or restore, and close, following the window's maximized state.
class WindowButtons final : public QWidget
{
    Q_OBJECT

public:
    explicit WindowButtons(QWidget* window, QWidget* parent = nullptr);
    ~WindowButtons() override;

    bool isMaximized() const { return m_maximized; }
    CaptionButton* minimizeButton() const { return m_minimize; }
    CaptionButton* maximizeButton() const { return m_maximize; }
    CaptionButton* closeButton() const { return m_close; }

    enum class StateEvent { none, maximize, unmaximize, restore };
    // What a change of the window state from oldState to newState means to the buttons.
    static StateEvent classify(Qt::WindowStates oldState, Qt::WindowStates newState);
    static constexpr int kNudgeDelayMs = 50;

    void retranslate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setMaximized(bool maximized);
    void nudgeSize();

    QPointer<QWidget> m_window;
    CaptionButton* m_minimize;
    CaptionButton* m_maximize;
    CaptionButton* m_close;
    bool m_maximized = false;
};

// The centred document title; dragging it moves the window, a double-click maximizes it.
class TitleArea final : public QWidget
{
    Q_OBJECT

public:
    explicit TitleArea(QWidget* window, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPointer<QWidget> m_window;
    QString m_text;
    // Offset of the press from the window's corner while a manual move runs.
    std::optional<QPoint> m_dragOffset;
};

// The window's own title bar: logo, document title and caption buttons on the accent gradient.
class TitleBar final : public QWidget
{
    Q_OBJECT

public:
    TitleBar(AppController& app, QWidget* window, QWidget* parent = nullptr);

    static constexpr int kHeight = 40;

    // title, " •" while dirty, then "  —  ORVEL WORD".
    static QString titleText(const QString& title, bool dirty);
    // The same for the window's own title (taskbar, window switcher): "Lettre • — ORVEL WORD".
    static QString windowTitle(const QString& title, bool dirty);
    // The application logo from the assets folder, a drawn stand-in when it is missing.
    static QPixmap logo(int size, qreal dpr = 1.0);

    QString text() const;
    WindowButtons* windowButtons() const { return m_buttons; }

    void rebuild();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppController& m_app;
    QPointer<QWidget> m_window;
    TitleArea* m_title;
    WindowButtons* m_buttons;
};

} // namespace orvel
