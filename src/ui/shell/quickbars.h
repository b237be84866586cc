#pragma once

#include "icon.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace orvel {

class AppController;
struct OvPalette;

// A 28 px chip of the quick-settings bar: hover colour when hovered, active colour and active
// border when selected. The content is drawn by the owner.
class TitleChip : public QAbstractButton
{
    Q_OBJECT

public:
    using Content = std::function<void(QPainter&, const QRectF&)>;

    explicit TitleChip(int width, QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    void setContent(Content content);

    static constexpr int kHeight = 28;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Content m_content;
    bool m_selected = false;
};

// A 28 px button of the quick-access bar with a 22 px icon and an optional text; disabled, it
// is drawn at 35 % with the basic cursor.
class QuickButton final : public QAbstractButton
{
    Q_OBJECT

public:
    using IconColor = std::function<QColor(const OvPalette&)>;

    QuickButton(Icon icon, IconColor color, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return m_label; }
    // The orange dot of unsaved changes at the top right corner.
    bool hasDot() const { return m_dot; }
    void setDot(bool dot);

    static constexpr int kHeight = 28;
    static constexpr int kIconSize = 22;
    static constexpr double kDisabledOpacity = 0.35;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Icon m_icon;
    IconColor m_color;
    QString m_label;
    bool m_dot = false;
};

// Save, undo and redo on a 34 px card.
class QuickAccessBar final : public QWidget
{
    Q_OBJECT

public:
    explicit QuickAccessBar(AppController& app, QWidget* parent = nullptr);

    QuickButton* saveButton() const { return m_save; }
    QuickButton* undoButton() const { return m_undo; }
    QuickButton* redoButton() const { return m_redo; }

    void rebuild();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppController& m_app;
    QuickButton* m_save;
    QuickButton* m_undo;
    QuickButton* m_redo;
};

// The French and United Kingdom flag chips; the current language's chip is selected.
class LanguageFlags final : public QWidget
{
    Q_OBJECT

public:
    explicit LanguageFlags(AppController& app, QWidget* parent = nullptr);

    TitleChip* chip(const QString& language) const;
    static constexpr double kOtherFlagOpacity = 0.55;

    void rebuild();

private:
    AppController& m_app;
    TitleChip* m_fr;
    TitleChip* m_en;
};

// One accent disc: a diagonal light-to-dark gradient, ringed and checked when current.
class AccentDisc final : public QAbstractButton
{
    Q_OBJECT

public:
    AccentDisc(const QString& accentId, bool current, QWidget* parent = nullptr);

    QString accentId() const { return m_id; }
    bool isCurrent() const { return m_current; }

    static constexpr int kDiameter = 30;
    static constexpr double kRingWidth = 2.5;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_id;
    bool m_current;
};

// The seven accents in table order, 8 px apart.
class AccentSwatches final : public QWidget
{
    Q_OBJECT

public:
    explicit AccentSwatches(const QString& currentId, QWidget* parent = nullptr);

    AccentDisc* disc(const QString& accentId) const;

signals:
    void picked(const QString& accentId);
};

// The palette chip; a click opens or closes the menu of accent swatches.
class AccentPicker final : public TitleChip
{
    Q_OBJECT

public:
    explicit AccentPicker(AppController& app, QWidget* parent = nullptr);
    ~AccentPicker() override;

    // The open menu, nullptr while closed.
    QFrame* menu() const { return m_menu; }
    void openMenu();
    void closeMenu();

    void retranslate();

private:
    void pick(const QString& accentId);

    AppController& m_app;
    QPointer<QFrame> m_menu;
};

// Sun in the dark theme, moon in the light one; a click switches the theme.
class ThemeToggle final : public TitleChip
{
    Q_OBJECT

public:
    explicit ThemeToggle(AppController& app, QWidget* parent = nullptr);

    bool showsSun() const { return m_dark; }
    void rebuild();

private:
    AppController& m_app;
    bool m_dark = false;
};

// Language flags, a divider, the accent picker and the theme toggle on a 34 px card.
class QuickSettingsBar final : public QWidget
{
    Q_OBJECT

public:
    explicit QuickSettingsBar(AppController& app, QWidget* parent = nullptr);

    LanguageFlags* languageFlags() const { return m_flags; }
    AccentPicker* accentPicker() const { return m_accent; }
    ThemeToggle* themeToggle() const { return m_theme; }

    void rebuild();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LanguageFlags* m_flags;
    AccentPicker* m_accent;
    ThemeToggle* m_theme;
};

// Height of both quick bars' cards.
inline constexpr int kQuickBarHeight = 34;

} // namespace orvel
