/*
 * Lets the user edit four page margins and the orientation, and gives back a changed page setup or
 * nothing. MarginsForm holds the values and rules in integers and knows no widgets; the handlers
 * pass typed text, steps, the check box and the orientation buttons into it. They then call
 * MarginsState::refresh(), which carries the form back to the fields, the error label, the Apply
 * button and the preview. One MarginsState is shared by the handlers and the coroutine, and its
 * widget pointers must be set before the first refresh().
 */
#include "marginsdialog.h"

#include "dialogbuttons.h"
#include "icon.h"
#include "localization.h"
#include "ovdialog.h"
#include "ovtheme.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace orvel {

// ---------------------------------------------------------------------------------------------
// Rules

namespace {

constexpr qint64 kTenth = 100;            // 0.1 cm
constexpr qint64 kMaxMargin = 10 * MarginsForm::kPerCm;
constexpr qint64 kMinText = 3 * MarginsForm::kPerCm;

} // namespace

// Rounds to the nearest unit because a double such as 25.4 need not be exact in binary: 25.4 mm
// becomes 2540.
qint64 MarginsForm::fromMm(double mm)
{
    return std::llround(mm * 100);
}

// The page's margins are not rounded to tenths here: 12.7 mm stays 1270 until that margin is
// changed. The values must follow the order of Side, which indexes m_units.
MarginsForm::MarginsForm(const PageSetup& page)
    : m_page(page)
    , m_units{fromMm(page.marginTopMm), fromMm(page.marginBottomMm), fromMm(page.marginLeftMm),
              fromMm(page.marginRightMm)}
    , m_orientation(page.orientation)
{
}

// Works on the magnitude, as integer division cuts toward zero, and puts the sign back afterwards.
// 2540 gives (2540 + 50) / 100 * 100 = 2500, and -2550 gives -2600.
qint64 MarginsForm::roundToTenth(qint64 units)
{
    const qint64 magnitude = (std::abs(units) + kTenth / 2) / kTenth * kTenth;
    return units < 0 ? -magnitude : magnitude;
}

void MarginsForm::set(Side side, qint64 units)
{
    const qint64 value = roundToTenth(units);
    if (m_same)
        m_units.fill(value);
    else
        m_units[side] = value;
}

// Goes through set(), so a margin off the tenths lands on one: 1270 up is 1370, stored as 1400,
// and down is 1170, stored as 1200. Nothing stops at 0 or 10 cm; a step below zero is stored as
// -100 and left for error() to report. A direction of 0 counts as down.
void MarginsForm::step(Side side, int direction)
{
    set(side, m_units[side] + (direction > 0 ? kTenth : -kTenth));
}

void MarginsForm::setSameMargins(bool on)
{
    m_same = on;
    if (on)
        m_units.fill(m_units[top]);
}

// A change of orientation alone can break a rule. Margins of 9 and 9.5 cm at the top and bottom of
// A4 leave 29700 - 18500 = 11200 in portrait, but 21000 - 18500 = 2500 in landscape, which is
// under 3000. The margins keep their sides; only the paper's sides are swapped.
MarginsForm::Error MarginsForm::error() const
{
    for (qint64 u : m_units) {
        if (u < 0 || u > kMaxMargin)
            return Error::range;
    }
    const bool landscape = m_orientation == PageOrientation::landscape;
    const qint64 w = fromMm(m_page.paperWidthMm());
    const qint64 h = fromMm(m_page.paperHeightMm());
    const qint64 width = landscape ? h : w;
    const qint64 height = landscape ? w : h;
    if (width - m_units[left] - m_units[right] < kMinText
        || height - m_units[top] - m_units[bottom] < kMinText)
        return Error::textArea;
    return Error::none;
}

// Converts back to millimetres, 2540 to 25.4, without checking the rules, so error() has to be
// asked first.
PageSetup MarginsForm::result() const
{
    return m_page.copyWith({.orientation = m_orientation,
                            .marginTopMm = m_units[top] / 100.0,
                            .marginRightMm = m_units[right] / 100.0,
                            .marginBottomMm = m_units[bottom] / 100.0,
                            .marginLeftMm = m_units[left] / 100.0});
}

// Comma and dot both separate, and one side may be empty: "2," gives 2000 and ",5" gives 500. An
// empty text, a lone separator, a sign or a space gives nothing. A second separator stays in the
// fraction and fails the digit test, so "1.2.3" gives nothing either.
std::optional<qint64> MarginsForm::parse(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? t : t.left(dot);
    const QString fraction = dot < 0 ? QString() : t.mid(dot + 1);
    const auto digits = [](const QString& s) {
        return std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
    };
    if ((whole.isEmpty() && fraction.isEmpty()) || !digits(whole) || !digits(fraction))
        return std::nullopt;
    // Anything past a thousand centimetres is out of range whatever its digits.
    QString w = whole;
    // Leading zeros go before the length test, or "0000002" would count as seven digits and be
    // taken for a huge number.
    while (w.size() > 1 && w.startsWith(QLatin1Char('0')))
        w.remove(0, 1);
    // Leaves before toLongLong() could overflow on a long text; the value returned is far above
    // the limit, so error() reports the range.
    if (w.size() > 6)
        return 1000000 * kPerCm;
    qint64 tenths = w.isEmpty() ? 0 : w.toLongLong() * 10;
    if (!fraction.isEmpty())
        tenths += fraction[0].digitValue();
    // The second decimal alone settles the rounding: "10.05" is 100 tenths plus 1, so 10100, and
    // "2,549" is 25 tenths, so 2500. The sum carries by itself: "9,95" is 99 + 1 = 100 tenths.
    if (fraction.size() > 1 && fraction[1].digitValue() >= 5)
        tenths += 1;
    return tenths * kTenth;
}

// The remainder is padded to two digits, so 1050 units, or 105 hundredths, read 1.05 and not 1.5.
QString MarginsForm::format(qint64 units, QChar separator)
{
    // Hundredths of a centimetre, halves away from zero.
    const qint64 magnitude = (std::abs(units) + 5) / 10;
    QString text = QStringLiteral("%1.%2")
                       .arg(magnitude / 100)
                       .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    if (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    text.replace(QLatin1Char('.'), separator);
    // No minus is shown for a value that rounds to zero: -4 units have the magnitude (4 + 5) / 10
    // = 0 and read 0.0.
    return units < 0 && magnitude > 0 ? QLatin1Char('-') + text : text;
}

// ---------------------------------------------------------------------------------------------
// Dialog

namespace {

const QColor kLayoutColor(0x0F766E);

// The page in the chosen orientation, its longer side 170 px, with the text area outlined and
// lines of text in it; a change of orientation turns the page over 220 ms.
class MarginsPreview : public QWidget
{
public:
    // m_landscape must be set before target() reads it. Taking that size directly shows the page
    // at rest on the first paint, and the fixed square box lets the page turn without a new
    // layout.
    MarginsPreview(const PageSetup& page, QWidget* parent)
        : QWidget(parent)
        , m_paperW(page.paperWidthMm())
        , m_paperH(page.paperHeightMm())
        , m_animation(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("marginsPreview"));
        setFixedSize(kBox, kBox);
        m_landscape = page.orientation == PageOrientation::landscape;
        m_size = target();
        m_animation->setDuration(220);
        m_animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_size = v.toSizeF();
            update();
        });
    }

    void setMargins(const std::array<double, 4>& mm)
    {
        m_margins = mm;
        update();
    }

    // Starts from the size now on screen, so a switch in the middle of a turn goes on from there
    // without a jump.
    void setLandscape(bool landscape)
    {
        if (landscape == m_landscape)
            return;
        m_landscape = landscape;
        m_animation->stop();
        m_animation->setStartValue(m_size);
        m_animation->setEndValue(target());
        m_animation->start();
    }

    bool isSettled() const { return m_animation->state() != QAbstractAnimation::Running; }

protected:
    // The scale comes from the paper's longer side and not from the animated size, so margins keep
    // their drawn widths while the sheet turns. A 25 mm margin on A4 is 25 * 170 / 297, about 14
    // px.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double scale = kBox / std::max(m_paperW, m_paperH);
        const QRectF page((kBox - m_size.width()) / 2, (kBox - m_size.height()) / 2,
                          m_size.width(), m_size.height());
        // A soft shadow under the sheet.
        for (int i = 3; i >= 1; --i) {
            QColor shade(0, 0, 0, 12);
            p.setPen(Qt::NoPen);
            p.setBrush(shade);
            p.drawRoundedRect(page.adjusted(-i + 1, -i + 2, i - 1, i), 2 + i, 2 + i);
        }
        p.setBrush(Qt::white);
        p.setPen(QPen(OvPalette::of(this).border, 1));
        p.drawRect(page);
        const auto [top, bottom, left, right] = m_margins;
        const QRectF area(QPointF(page.left() + left * scale, page.top() + top * scale),
                          QPointF(page.right() - right * scale, page.bottom() - bottom * scale));
        // The form can hold margins that use up the sheet while the error is shown; the paper is
        // then drawn empty.
        if (area.width() <= 0 || area.height() <= 0)
            return;
        QColor bar = OvColors::blue();
        bar.setAlphaF(0.18);
        p.setPen(Qt::NoPen);
        p.setBrush(bar);
        // Bars are 2.4 px high, 6 px from top to top, and stay 2 px clear of both ends. In an area
        // 12 px high the second would end at 10.4, past the limit of 10, so one is drawn.
        for (double y = area.top() + 2; y + 2.4 <= area.bottom() - 2; y += 6)
            p.drawRect(QRectF(area.left(), y, area.width(), 2.4));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0xFF9F1C), 1));
        p.drawRect(area);
    }

private:
    static constexpr double kBox = 170;

    QSizeF target() const
    {
        const double scale = kBox / std::max(m_paperW, m_paperH);
        const double w = m_landscape ? m_paperH : m_paperW;
        const double h = m_landscape ? m_paperW : m_paperH;
        return {w * scale, h * scale};
    }

    double m_paperW;
    double m_paperH;
    bool m_landscape = false;
    QSizeF m_size;
    std::array<double, 4> m_margins{};
    QVariantAnimation* m_animation;
};

// A margin field: the Up and Down keys step it, and it tells when it loses the focus.
class MarginField : public QLineEdit
{
public:
    std::function<void(int)> onStep;
    std::function<void()> onLeave;

    using QLineEdit::QLineEdit;

protected:
    // Up and Down stop here even without a handler; other keys go on to the line edit.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
            if (onStep)
                onStep(event->key() == Qt::Key_Up ? 1 : -1);
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        if (onLeave)
            onLeave();
    }
};

// The button refuses the focus, so a click leaves the caret in the field and does not set off its
// onLeave. Auto-repeat emits clicked again and again while the button is held.
QToolButton* arrowButton(Icon icon, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFixedSize(22, 15);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRepeat(true);
    QPixmap pixmap(QSize(12, 12) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    Icons::paint(p, icon, QRectF(0, 0, 12, 12), OvPalette::current().textMuted);
    p.end();
    button->setIcon(QIcon(pixmap));
    button->setIconSize(QSize(12, 12));
    return button;
}

// The state of one open dialog, shared by its controls' handlers.
struct MarginsState
{
    MarginsForm form;
    // The widgets belong to the dialog. These are plain pointers, so handlers that hold the state
    // by shared_ptr form no ownership cycle. The arrays are indexed by Side.
    std::array<MarginField*, 4> fields{};
    // The units last noted for each field; refresh() compares with them to leave unchanged fields
    // alone.
    std::array<qint64, 4> shown{};
    QLabel* error = nullptr;
    QPushButton* apply = nullptr;
    MarginsPreview* preview = nullptr;
    QChar separator;

    // Rewrites every field whose value changed, except the one being typed in.
    void refresh(int typing = -1)
    {
        // With same margins on, typing in one field changes the others, which are rewritten here.
        // setText() does not emit textEdited, so the handlers are not started again.
        for (int i = 0; i < 4; ++i) {
            const qint64 u = form.units(MarginsForm::Side(i));
            if (i != typing && u != shown[i]) {
                fields[i]->setText(MarginsForm::format(u, separator));
                shown[i] = u;
            } else if (i == typing) {
                // The typed text stays, to spare the caret, yet its value is noted as shown: the
                // field may read "2,54" while the form holds 2500.
                shown[i] = u;
            }
        }
        const S s = S::current();
        switch (form.error()) {
        case MarginsForm::Error::none:
            error->clear();
            break;
        case MarginsForm::Error::range:
            error->setText(s.marginRangeError());
            break;
        case MarginsForm::Error::textArea:
            error->setText(s.marginTextAreaError());
            break;
        }
        apply->setEnabled(form.error() == MarginsForm::Error::none);
        const auto mm = [this](MarginsForm::Side side) { return form.units(side) / 100.0; };
        preview->setMargins({mm(MarginsForm::top), mm(MarginsForm::bottom),
                             mm(MarginsForm::left), mm(MarginsForm::right)});
    }
};

QWidget* orientationSwitch(const std::shared_ptr<MarginsState>& state, QWidget* parent)
{
    const OvPalette& pal = OvPalette::of(parent);
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("orientationSwitch"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* group = new QButtonGroup(box);
    const QString style = QStringLiteral(
        "QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 6px 12px; }"
        "QPushButton:hover { background: %4; }"
        "QPushButton:checked { background: %5; color: white; border-color: %5;"
        " font-weight: 600; }")
        .arg(pal.field.name(), pal.text.name(), pal.border.name(), pal.hover.name(),
             kLayoutColor.name());
    const std::pair<PageOrientation, QString> options[] = {
        {PageOrientation::portrait, QStringLiteral("Portrait")},
        {PageOrientation::landscape, S::current().landscape()},
    };
    for (const auto& [orientation, label] : options) {
        auto* button = new QPushButton(label, box);
        const bool first = orientation == PageOrientation::portrait;
        button->setObjectName(first ? QStringLiteral("portrait") : QStringLiteral("landscape"));
        button->setCheckable(true);
        // Set before the handler is connected, so the initial choice starts neither an animation
        // nor a refresh.
        button->setChecked(state->form.orientation() == orientation);
        // In a dialog a push button is auto-default unless told otherwise, and Enter could then
        // press it.
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(AppTheme::font(13));
        button->setStyleSheet(style
                              + (first ? QStringLiteral("QPushButton { border-top-left-radius: 8px;"
                                                        " border-bottom-left-radius: 8px; }")
                                       : QStringLiteral("QPushButton { border-top-right-radius: 8px;"
                                                        " border-bottom-right-radius: 8px; }")));
        group->addButton(button);
        row->addWidget(button, 1);
        QObject::connect(button, &QPushButton::toggled, box, [state, orientation](bool on) {
            // The group is exclusive, so a switch emits toggled twice, for the button released and
            // the one checked; the second does the work.
            if (!on)
                return;
            // The form comes first, since refresh() tests the text area in the new orientation.
            state->form.setOrientation(orientation);
            state->preview->setLandscape(orientation == PageOrientation::landscape);
            state->refresh();
        });
    }
    return box;
}

} // namespace

// The page is taken by value, so it lives in the coroutine's frame while the dialog is open.
QCoro::Task<std::optional<PageSetup>> showCustomMarginsDialog(QWidget* context, PageSetup page)
{
    const S s = S::current();
    auto* dialog = new OvDialog(context, s.customMargins(), Icon::customMargins, 600, kLayoutColor);
    dialog->setObjectName(QStringLiteral("marginsDialog"));
    const OvPalette& pal = OvPalette::of(dialog);
    auto state = std::make_shared<MarginsState>(MarginsState{.form = MarginsForm(page)});
    state->separator = s.decimalSeparator().at(0);

    auto* content = new QWidget;
    auto* columns = new QHBoxLayout(content);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(28);

    auto* left = new QWidget(content);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    const std::pair<MarginsForm::Side, QString> sides[] = {
        {MarginsForm::top, s.marginTop()},
        {MarginsForm::bottom, s.marginBottom()},
        {MarginsForm::left, s.marginLeft()},
        {MarginsForm::right, s.marginRight()},
    };
    const char* names[] = {"top", "bottom", "left", "right"};
    // Keeps letters, signs and spaces from being typed, but lets "1.2.3" and an empty field
    // through, which parse() refuses.
    auto* validator =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), dialog);
    for (const auto& [side, label] : sides) {
        const int i = int(side);
        auto* name = new FieldLabel(label, left);
        grid->addWidget(name, i, 0);
        auto* field = new MarginField(left);
        field->setObjectName(QString::fromLatin1(names[i]));
        field->setValidator(validator);
        field->setFont(AppTheme::font(14));
        field->setMinimumHeight(34);
        field->setFixedWidth(110);
        const qint64 u = state->form.units(side);
        field->setText(MarginsForm::format(u, state->separator));
        // Matches the text just written, so the first refresh() leaves the field alone.
        state->shown[i] = u;
        state->fields[i] = field;
        // What is typed is stored rounded; the field keeps the typed text until it is left.
        QObject::connect(field, &QLineEdit::textEdited, dialog, [state, side, i](const QString& t) {
            // Text that parse() refuses, such as an emptied field, changes nothing: the form keeps
            // its last value, Apply stays as it was, and leaving the field brings that value back.
            if (const std::optional<qint64> value = MarginsForm::parse(t)) {
                state->form.set(side, *value);
                state->refresh(i);
            }
        });
        field->onStep = [state, side](int direction) {
            state->form.step(side, direction);
            // No margin takes this value, so refresh() rewrites the field whatever was typed in
            // it.
            state->shown[side] = std::numeric_limits<qint64>::min();
            state->refresh();
        };
        // Leaving a field shows what will be applied ("2,54" becomes "2,5").
        field->onLeave = [state, i] {
            // refresh(i) has noted the typed value as shown, so without this the comparison would
            // find no change and the typed text would stay.
            state->shown[i] = std::numeric_limits<qint64>::min();
            state->refresh();
        };
        grid->addWidget(field, i, 1);
        auto* unit = new QLabel(QStringLiteral("cm"), left);
        unit->setFont(AppTheme::font(13));
        grid->addWidget(unit, i, 2);
        auto* arrows = new QWidget(left);
        auto* arrowColumn = new QVBoxLayout(arrows);
        arrowColumn->setContentsMargins(0, 0, 0, 0);
        arrowColumn->setSpacing(2);
        auto* up = arrowButton(Icon::caretUp, QString::fromLatin1(names[i]) + QStringLiteral("Up"),
                               arrows);
        auto* down = arrowButton(Icon::caretDown,
                                 QString::fromLatin1(names[i]) + QStringLiteral("Down"), arrows);
        arrowColumn->addWidget(up);
        arrowColumn->addWidget(down);
        QObject::connect(up, &QToolButton::clicked, dialog, [field] { field->onStep(1); });
        QObject::connect(down, &QToolButton::clicked, dialog, [field] { field->onStep(-1); });
        grid->addWidget(arrows, i, 3);
    }
    grid->setColumnStretch(4, 1);
    leftColumn->addLayout(grid);
    leftColumn->addSpacing(14);

    auto* same = new QCheckBox(s.sameMargins(), left);
    same->setObjectName(QStringLiteral("sameMargins"));
    same->setFont(AppTheme::font(13));
    QObject::connect(same, &QCheckBox::toggled, dialog, [state](bool on) {
        state->form.setSameMargins(on);
        state->refresh();
    });
    leftColumn->addWidget(same);
    leftColumn->addSpacing(10);

    state->error = new QLabel(left);
    state->error->setObjectName(QStringLiteral("marginsError"));
    state->error->setWordWrap(true);
    state->error->setFont(AppTheme::font(12.5));
    // Keeps room for the message while there is none, as refresh() sets the text without fitting
    // the dialog again.
    state->error->setMinimumHeight(36);
    state->error->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette errorPalette = state->error->palette();
    errorPalette.setColor(QPalette::WindowText, QColor(0xDC2626));
    state->error->setPalette(errorPalette);
    leftColumn->addWidget(state->error);
    leftColumn->addStretch(1);
    columns->addWidget(left, 1);

    auto* right = new QWidget(content);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(16);
    auto* stage = new QWidget(right);
    stage->setObjectName(QStringLiteral("previewStage"));
    stage->setAutoFillBackground(true);
    QPalette stagePalette = stage->palette();
    stagePalette.setColor(QPalette::Window, pal.workspace);
    stage->setPalette(stagePalette);
    auto* stageLayout = new QVBoxLayout(stage);
    stageLayout->setContentsMargins(14, 14, 14, 14);
    state->preview = new MarginsPreview(page, stage);
    stageLayout->addWidget(state->preview, 0, Qt::AlignCenter);
    rightColumn->addWidget(stage, 0, Qt::AlignHCenter);
    rightColumn->addWidget(orientationSwitch(state, right));
    rightColumn->addStretch(1);
    columns->addWidget(right, 0);
    dialog->setContent(content);

    auto* cancel = new SecondaryButton(s.cancel());
    cancel->setObjectName(QStringLiteral("cancel"));
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, &QDialog::reject);
    dialog->addAction(cancel);
    state->apply = new PrimaryButton(s.apply());
    state->apply->setObjectName(QStringLiteral("apply"));
    // Tests the form once more, although refresh() disables Apply on an error, so accept() is
    // reached only with a form that breaks no rule.
    QObject::connect(state->apply, &QAbstractButton::clicked, dialog, [dialog, state] {
        if (state->form.error() == MarginsForm::Error::none)
            dialog->accept();
    });
    dialog->addAction(state->apply);
    dialog->setInitialFocus(state->fields[0]);
    // Uses the pointers set above, so it comes after them. A page whose margins already break a
    // rule opens with its message and Apply disabled.
    state->refresh();

    // The dialog's deletion is already scheduled here. The coroutine holds the state itself and
    // reads the form, not the widgets.
    if (co_await runDialog(dialog) != QDialog::Accepted)
        co_return std::nullopt;
    co_return state->form.result();
}

} // namespace orvel
