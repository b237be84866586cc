/*
 * Builds two small toolbars, one for save, undo and redo and one for language, accent and theme,
 * from hand-painted buttons. Clicks go to AppController or its document and do not touch the
 * widgets' displayed state; that changes when a signal runs rebuild(), which reads settings,
 * editor state and document again. Colours are looked up while painting, so after a theme or
 * accent change a repaint is enough. The bars keep a reference to the AppController, which must
 * outlive them.
 */
#include "quickbars.h"

#include "appcontroller.h"
#include "documentcontroller.h"
#include "languageflag.h"
#include "localization.h"
#include "ovtheme.h"
#include "settingsservice.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>

namespace orvel {

namespace {

// The stored settings, the defaults before the settings step (a bar shown in isolation).
AppSettings currentSettings()
{
    return SettingsService::isInitialized() ? SettingsService::instance().settings()
                                            : AppSettings{};
}

void paintCard(QPainter& p, const QRect& rect, const OvPalette& palette)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(palette.border, 1));
    p.setBrush(palette.surface);
    // The half-pixel inset centres the 1 px pen on whole pixels: on a 34 px high card the outline
    // runs from 0.5 to 33.5 and fills the first and last pixel rows instead of blurring over two.
    p.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

QHBoxLayout* cardRow(QWidget* bar)
{
    // The height and the margins belong together: 34 less 3 above and 3 below leaves the 28 px
    // that chips and buttons are fixed to.
    bar->setFixedHeight(kQuickBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 3, 4, 3);
    row->setSpacing(2);
    return row;
}

// Every bar follows the settings (language, accent, theme) and the shell's rebuild request.
template<typename Bar>
void followSettings(AppController& app, Bar* bar)
{
    // The bar is the receiver of both connections, so Qt drops them when it is destroyed. The
    // settings service is tested once, here: a bar built before the service exists follows the
    // rebuild request alone.
    QObject::connect(&app, &AppController::rebuildRequested, bar, &Bar::rebuild);
    if (SettingsService::isInitialized())
        QObject::connect(&SettingsService::instance(), &SettingsService::changed, bar,
                         &Bar::rebuild);
}

class Divider final : public QWidget
{
public:
    explicit Divider(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(9, 18);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The 1 px line sits at x = 4 of 9, which leaves 4 px free on each side in addition to the
        // row's spacing.
        p.fillRect(QRect(4, 0, 1, 18), OvPalette::of(this).border);
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// TitleChip

TitleChip::TitleChip(int width, QWidget* parent)
    : QAbstractButton(parent)
{
    setFixedSize(width, kHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void TitleChip::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

// The callback runs inside every paintEvent, so it can read live state, but whatever it captures
// must live as long as the chip. A change in what it would draw needs an update() from the owner.
void TitleChip::setContent(Content content)
{
    m_content = std::move(content);
    update();
}

void TitleChip::paintEvent(QPaintEvent*)
{
    const OvPalette& palette = OvPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Selection wins over hover and press, so a selected chip looks the same under the mouse.
    // Without any of these states no background is drawn and the card shows through.
    if (m_selected) {
        p.setPen(QPen(palette.activeBorder, 1));
        p.setBrush(palette.active);
        p.drawRoundedRect(r, 6, 6);
    } else if (underMouse() || isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? palette.pressed : palette.hover);
        p.drawRoundedRect(r, 6, 6);
    }
    // The content is drawn last, over the background, and gets the full rectangle, not the inset
    // one used for the outline. The painter still carries the pen and brush set above, so the
    // callback must set its own.
    if (m_content)
        m_content(p, QRectF(rect()));
}

void TitleChip::enterEvent(QEnterEvent* event)
{
    // The background depends on underMouse(), so entering and leaving must each ask for a repaint.
    // update() only schedules it; the hover state is read when the paint runs.
    update();
    QAbstractButton::enterEvent(event);
}

void TitleChip::leaveEvent(QEvent* event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

// ---------------------------------------------------------------------------------------------
// QuickButton

QuickButton::QuickButton(Icon icon, IconColor color, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_color(std::move(color))
{
    setFixedHeight(kHeight);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void QuickButton::setLabel(const QString& label)
{
    if (m_label == label)
        return;
    m_label = label;
    // The width in sizeHint() depends on the label and the size policy is fixed, so the layout has
    // to be told to ask again; update() alone would paint the new text in the old width.
    updateGeometry();
    update();
}

void QuickButton::setDot(bool dot)
{
    if (m_dot == dot)
        return;
    m_dot = dot;
    update();
}

QSize QuickButton::sizeHint() const
{
    if (m_label.isEmpty())
        return {32, kHeight};
    const QFontMetrics fm(AppTheme::font(12.5, QFont::Medium));
    // Left margin, icon, gap, text, right margin: a label 60 px wide gives 6 + 22 + 6 + 60 + 10 =
    // 104. The font and offsets must match those in paintEvent, or the text is cut off or sits
    // unevenly.
    return {6 + kIconSize + 6 + fm.horizontalAdvance(m_label) + 10, kHeight};
}

void QuickButton::paintEvent(QPaintEvent*)
{
    const OvPalette& palette = OvPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The opacity stays set for the icon and the label below. A disabled button also skips the
    // hover background, even with the mouse over it.
    if (!isEnabled())
        p.setOpacity(kDisabledOpacity);
    else if (underMouse() || isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? palette.pressed : palette.hover);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    // With the 28 px height this gives 3 px above and below the icon. Without a label the icon is
    // centred in the 32 px width at x = 5; with one it starts at x = 6.
    const qreal top = (height() - kIconSize) / 2.0;
    QRectF iconRect = m_label.isEmpty() ? QRectF((width() - kIconSize) / 2.0, top, kIconSize,
                                                 kIconSize)
                                        : QRectF(6, top, kIconSize, kIconSize);
    // The drawings fill their box; a 3 px inset gives them the weight of a 22 px font icon.
    // Drawn through a pixmap so overlapping strokes fade evenly when disabled.
    const QRectF inner = iconRect.adjusted(3, 3, -3, -3);
    // The inset turns the 22 px box into a 16 px drawing. The colour function is called at each
    // paint with the palette of the moment, and the pixel ratio is passed so the pixmap is sharp
    // on scaled screens.
    p.drawPixmap(inner.topLeft(), Icons::pixmap(m_icon, int(inner.width()),
                                                      m_color(palette), devicePixelRatioF()));
    if (!m_label.isEmpty()) {
        p.setFont(AppTheme::font(12.5, QFont::Medium));
        p.setPen(palette.text);
        // The icon box ends at 28, so the text starts at 34, as counted in sizeHint().
        p.drawText(QRectF(iconRect.right() + 6, 0, width() - iconRect.right() - 6, height()),
                   Qt::AlignLeft | Qt::AlignVCenter, m_label);
    }
    if (m_dot) {
        // Resets the dimming so the dot keeps its full colour on a disabled button. The outline in
        // the card's colour separates the dot from what lies under it; radius 4.5 plus half the
        // pen reaches 5.25 px, inside the 6.5 px from centre to edge.
        p.setOpacity(1.0);
        p.setPen(QPen(palette.surface, 1.5));
        p.setBrush(OvColors::orange());
        p.drawEllipse(QPointF(width() - 6.5, 6.5), 4.5, 4.5);
    }
}

void QuickButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractButton::changeEvent(event);
}

void QuickButton::enterEvent(QEnterEvent* event)
{
    update();
    QAbstractButton::enterEvent(event);
}

void QuickButton::leaveEvent(QEvent* event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

// ---------------------------------------------------------------------------------------------
// QuickAccessBar

QuickAccessBar::QuickAccessBar(AppController& app, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_save(new QuickButton(Icon::disk, [](const OvPalette&) { return OvColors::blue(); },
                             this))
    , m_undo(new QuickButton(Icon::undo, [](const OvPalette& p) { return p.icon; }, this))
    , m_redo(new QuickButton(Icon::redo, [](const OvPalette& p) { return p.icon; }, this))
{
    m_save->setObjectName(QStringLiteral("quickSave"));
    m_undo->setObjectName(QStringLiteral("quickUndo"));
    m_redo->setObjectName(QStringLiteral("quickRedo"));
    auto* row = cardRow(this);
    row->addWidget(m_save);
    row->addWidget(m_undo);
    row->addWidget(m_redo);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    connect(m_save, &QAbstractButton::clicked, this, [this] { m_app.doc().save(); });
    connect(m_undo, &QAbstractButton::clicked, this,
            [this] { m_app.cmd(QStringLiteral("undo")); });
    connect(m_redo, &QAbstractButton::clicked, this,
            [this] { m_app.cmd(QStringLiteral("redo")); });

    // Three sources feed one rebuild(), which takes nothing from the signals and reads everything
    // afresh, so their order and repetition do not matter.
    connect(&app.bridge(), &EditorBridge::stateChanged, this, &QuickAccessBar::rebuild);
    connect(&app.bridge(), &EditorBridge::dirtyChanged, this, &QuickAccessBar::rebuild);
    connect(&app.doc(), &DocumentController::changed, this, &QuickAccessBar::rebuild);
    followSettings(app, this);
    // Sets the label, tooltips and enabled states before any signal has arrived.
    rebuild();
}

void QuickAccessBar::rebuild()
{
    const S s = S::current();
    const EditorState& state = m_app.bridge().state();
    m_save->setLabel(s.save());
    m_save->setToolTip(s.save() + QStringLiteral(" (Ctrl+S)"));
    m_save->setDot(m_app.doc().isDirty());
    m_undo->setToolTip(s.undoShort() + QStringLiteral(" (Ctrl+Z)"));
    m_undo->setEnabled(state.canUndo);
    m_redo->setToolTip(s.redo() + QStringLiteral(" (Ctrl+Y)"));
    m_redo->setEnabled(state.canRedo);
    // The save label changes width with the language, and the bar, being of fixed size policy,
    // must take its new size itself.
    adjustSize();
    update();
}

void QuickAccessBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintCard(p, rect(), OvPalette::of(this));
}

// ---------------------------------------------------------------------------------------------
// LanguageFlags

LanguageFlags::LanguageFlags(AppController& app, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_fr(new TitleChip(34, this))
    , m_en(new TitleChip(34, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (const auto& [code, name] : supportedLanguages()) {
        // Every code other than "fr" lands on m_en, so the loop expects one French entry and one
        // other. The list's order decides the order on screen.
        TitleChip* chip = code == QLatin1String("fr") ? m_fr : m_en;
        chip->setObjectName(QStringLiteral("flag-") + code);
        chip->setToolTip(name);
        // A copy of its own for the two lambdas, which outlive the loop variables.
        const QString language = code;
        chip->setContent([chip, language](QPainter& p, const QRectF& r) {
            // A 20 x 14 flag centred in the 34 x 28 chip covers x 7 to 27 and y 7 to 21. The
            // selection is read while painting, so the repaint from setSelected() is enough to
            // change the opacity.
            const QRectF flag(r.center().x() - 10, r.center().y() - 7, 20, 14);
            paintLanguageFlag(p, language, flag,
                                   chip->isSelected() ? 1.0 : kOtherFlagOpacity);
        });
        connect(chip, &QAbstractButton::clicked, this,
                [this, language] { m_app.setLanguage(language); });
        row->addWidget(chip);
    }
    followSettings(app, this);
    rebuild();
}

TitleChip* LanguageFlags::chip(const QString& language) const
{
    // An unknown code gives the English chip, whereas rebuild() selects the French one for any
    // setting other than "en".
    return language == QLatin1String("fr") ? m_fr : m_en;
}

void LanguageFlags::rebuild()
{
    const bool english = currentSettings().language == QLatin1String("en");
    // Both chips are set from one test, so exactly one is selected whatever the stored language
    // is.
    m_en->setSelected(english);
    m_fr->setSelected(!english);
}

// ---------------------------------------------------------------------------------------------
// AccentDisc and AccentSwatches

AccentDisc::AccentDisc(const QString& accentId, bool current, QWidget* parent)
    : QAbstractButton(parent)
    , m_id(accentId)
    , m_current(current)
{
    // Room for the ring outside the disc.
    setFixedSize(kDiameter + 6, kDiameter + 6);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // AccentSwatches::disc() finds the disc by this name; the prefix must stay the same in both
    // places.
    setObjectName(QStringLiteral("accent-") + accentId);
    setToolTip(OvAccent::byId(accentId).name());
}

void AccentDisc::paintEvent(QPaintEvent*)
{
    const OvAccent& accent = OvAccent::byId(m_id);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c = QRectF(rect()).center();
    const qreal radius = kDiameter / 2.0;
    // The box is 36 px wide, so the centre is 18 and the gradient runs from (3, 3) to (33, 33),
    // the corners of the square around the disc.
    QLinearGradient gradient(c - QPointF(radius, radius), c + QPointF(radius, radius));
    gradient.setColorAt(0, accent.light);
    gradient.setColorAt(1, accent.dark);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(c, radius, radius);
    if (underMouse() && !m_current) {
        p.setBrush(QColor(255, 255, 255, 40));
        p.drawEllipse(c, radius, radius);
    }
    if (m_current) {
        p.setPen(QPen(OvPalette::of(this).text, kRingWidth));
        p.setBrush(Qt::NoBrush);
        // The ring's radius is 15 + 1.5 = 16.5; with a 2.5 px pen it covers 15.25 to 17.75, clear
        // of the disc and just inside the 18 px half-width of the box. A thicker ring needs a
        // larger box.
        p.drawEllipse(c, radius + 1.5, radius + 1.5);
        Icons::paint(p, Icon::checkBold, QRectF(c.x() - 9, c.y() - 9, 18, 18),
                           Qt::white);
    }
}

AccentSwatches::AccentSwatches(const QString& currentId, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    // The discs' boxes carry 3 px for the ring on each side: 2 px between boxes puts the
    // discs 8 px apart.
    row->setSpacing(8 - 6);
    // Going through byId() replaces an unknown stored identifier with the fallback accent's, so a
    // disc is still marked as current.
    const QString current = OvAccent::byId(currentId).id;
    for (const OvAccent& accent : OvAccent::all()) {
        auto* disc = new AccentDisc(accent.id, accent.id == current, this);
        const QString id = accent.id;
        connect(disc, &QAbstractButton::clicked, this, [this, id] { emit picked(id); });
        row->addWidget(disc);
    }
}

AccentDisc* AccentSwatches::disc(const QString& accentId) const
{
    // Returns nullptr when no disc has that name.
    return findChild<AccentDisc*>(QStringLiteral("accent-") + accentId);
}

// ---------------------------------------------------------------------------------------------
// AccentPicker

AccentPicker::AccentPicker(AppController& app, QWidget* parent)
    : TitleChip(32, parent)
    , m_app(app)
{
    setObjectName(QStringLiteral("accentPicker"));
    setContent([](QPainter& p, const QRectF& r) {
        const QRectF box(r.center() - QPointF(9, 9), QSizeF(18, 18));
        Icons::paint(p, Icon::palette, box, OvColors::blue());
    });
    // m_menu is a QPointer that turns null once the frame is destroyed, also when a click outside
    // closed it, so it tells whether a menu is there without separate bookkeeping.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_menu)
            closeMenu();
        else
            openMenu();
    });
    retranslate();
}

AccentPicker::~AccentPicker()
{
    // Deleting a null pointer does nothing, so this holds with and without a menu.
    delete m_menu;
}

void AccentPicker::retranslate()
{
    setToolTip(S::current().themeColor());
    update();
}

void AccentPicker::openMenu()
{
    closeMenu();
    // The popup flag makes the frame a window of its own that closes on a click outside, while the
    // chip remains its parent and owner.
    auto* menu = new QFrame(this, Qt::Popup | Qt::FramelessWindowHint);
    // The style sheet from menuStyle() addresses popup frames by this name.
    menu->setObjectName(QStringLiteral("ovMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The click that closes the menu on this chip must not reopen it.
    menu->setAttribute(Qt::WA_NoMouseReplay);
    menu->setStyleSheet(AppTheme::menuStyle(OvPalette::of(this)));
    auto* layout = new QHBoxLayout(menu);
    layout->setContentsMargins(0, 0, 0, 0);
    // The menu is built anew at each opening, so the marked disc matches the accent stored at that
    // moment.
    auto* swatches = new AccentSwatches(currentSettings().accent, menu);
    layout->addWidget(swatches);
    connect(swatches, &AccentSwatches::picked, this, &AccentPicker::pick);
    m_menu = menu;
    // The position below uses the menu's width, so the size must be settled first. The x offset
    // lines up the right edges: a 280 px menu under the 32 px chip starts 248 px to its left.
    menu->adjustSize();
    // Below the chip, kept inside the screen.
    QPoint at = mapToGlobal(QPoint(width() - menu->width(), height() + 6));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // On a screen spanning x 0 to 1919 a 280 px menu may start at 1639 at most. std::max
        // covers a menu wider than the screen: std::clamp needs its lower bound not above the
        // upper, and the menu then starts at the left edge.
        const int right = std::max(area.left(), area.right() - menu->width());
        at.setX(std::clamp(at.x(), area.left(), right));
    }
    menu->move(at);
    menu->show();
}

void AccentPicker::closeMenu()
{
    if (m_menu)
        m_menu->close();
}

void AccentPicker::pick(const QString& accentId)
{
    // This runs inside the click of a disc that belongs to the menu. Delete-on-close defers the
    // deletion to the event loop, so the disc and accentId stay valid until the call returns.
    closeMenu();
    // The controller rebuilds every view after an accent change, this chip included.
    m_app.setAccent(accentId);
}

// ---------------------------------------------------------------------------------------------
// ThemeToggle

ThemeToggle::ThemeToggle(AppController& app, QWidget* parent)
    : TitleChip(32, parent)
    , m_app(app)
{
    setObjectName(QStringLiteral("themeToggle"));
    setContent([this](QPainter& p, const QRectF& r) {
        const QRectF box(r.center() - QPointF(9, 9), QSizeF(18, 18));
        // The icon shows the theme a click leads to, not the current one; the tooltip set in
        // rebuild() does the same.
        if (m_dark)
            Icons::paint(p, Icon::sun, box, OvColors::orange());
        else
            Icons::paint(p, Icon::moon, box, QColor(0x43, 0x38, 0xCA));
    });
    // m_dark is not flipped here. It changes in rebuild(), from the stored setting, so the icon
    // follows what was really applied.
    connect(this, &QAbstractButton::clicked, this, [this] { m_app.setDarkMode(!m_dark); });
    rebuild();
}

void ThemeToggle::rebuild()
{
    m_dark = currentSettings().darkMode;
    const S s = S::current();
    setToolTip(m_dark ? s.lightMode() : s.darkMode());
    update();
}

// ---------------------------------------------------------------------------------------------
// QuickSettingsBar

QuickSettingsBar::QuickSettingsBar(AppController& app, QWidget* parent)
    : QWidget(parent)
    , m_flags(new LanguageFlags(app, this))
    , m_accent(new AccentPicker(app, this))
    , m_theme(new ThemeToggle(app, this))
{
    auto* row = cardRow(this);
    row->addWidget(m_flags);
    row->addWidget(new Divider(this), 0, Qt::AlignVCenter);
    row->addWidget(m_accent);
    row->addWidget(m_theme);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The children have already filled themselves in their constructors, so no first rebuild() is
    // needed.
    followSettings(app, this);
}

void QuickSettingsBar::rebuild()
{
    // The flags also listen to the settings themselves, and a second rebuild changes nothing. The
    // accent chip and the theme toggle make no such connection and rely on these calls to follow a
    // change of language, accent or theme.
    m_flags->rebuild();
    m_accent->retranslate();
    m_theme->rebuild();
    update();
}

void QuickSettingsBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintCard(p, rect(), OvPalette::of(this));
}

} // namespace orvel
