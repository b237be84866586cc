/*
 * Shows the floating find and replace card and turns its fields, boxes and buttons into named
 * requests to the editor page. User actions go through startRun to the coroutine run, which awaits
 * the answer and either stores the match counts or, after a replacement, searches again and
 * reports the number replaced. Closing and switching mode take a detour: the panel asks the
 * controller for another find mode and reacts to findChanged. m_closed makes the clean-up happen
 * once per opening, and reset clears it before the panel is used again.
 */
#include "findpanel.h"

#include "appcontroller.h"
#include "diagnostics.h"
#include "editorbridgeexception.h"
#include "flowguard.h"
#include "icon.h"
#include "localization.h"
#include "ovtheme.h"
#include "settingsservice.h"
#include "snackbar.h"

#include <QCheckBox>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace orvel {

namespace {

void logFailure(const QString& message)
{
    diag(QStringLiteral("Recherche impossible : ") + message);
}

// The parameters are taken by value because a coroutine keeps its own copies while suspended;
// references could dangle once the caller has returned. The exception for a vanished controller
// surfaces where the task is awaited, so run handles it like any other bridge failure.
QCoro::Task<Json> requestThroughController(QPointer<AppController> app, QString name, Json record)
{
    if (!app)
        throw EditorBridgeException(EditorBridgeException::closed());
    co_return co_await app->findRequest(name, record);
}

// A JSON number as an integer (fractions dropped), nothing for any other value.
std::optional<int> integerOf(const Json& value)
{
    if (!value.is_number())
        return std::nullopt;
    if (value.is_number_float()) {
        // The finite check comes before the conversion because turning NaN or an infinity into an
        // int is undefined. Truncation goes towards zero: 2.9 gives 2 and -2.9 gives -2.
        const double d = value.get<double>();
        if (!std::isfinite(d))
            return std::nullopt;
        return int(std::trunc(d));
    }
    return int(value.get<qint64>());
}

QToolButton* iconButton(QWidget* parent, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFixedSize(30, 30);
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    // Tab still reaches the button, but a click leaves the keyboard focus where it was, so one can
    // step through the matches and go on typing in the search field.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// FindSearchField

FindSearchField::FindSearchField(QWidget* parent)
    : QLineEdit(parent)
{
}

// Reserves room on the right for the text and repaints. The width is measured with the same font
// that paintEvent draws with, and the 10 extra pixels match the inset there: a text 40 pixels wide
// reserves 50 and ends 10 pixels before the edge. If one of the two places changes, the other must
// follow. An empty text gives the whole width back.
void FindSearchField::setTrailingText(const QString& text, const QColor& color)
{
    if (m_trailing == text && m_trailingColor == color)
        return;
    m_trailing = text;
    m_trailingColor = color;
    // Typed text stops before the count.
    const int room =
        text.isEmpty() ? 0 : QFontMetrics(AppTheme::font(12)).horizontalAdvance(text) + 10;
    setTextMargins(0, 0, room, 0);
    update();
}

void FindSearchField::paintEvent(QPaintEvent* event)
{
    // The line edit paints first, since its background would otherwise cover the count.
    QLineEdit::paintEvent(event);
    if (m_trailing.isEmpty())
        return;
    QPainter p(this);
    p.setFont(AppTheme::font(12));
    p.setPen(m_trailingColor);
    p.drawText(rect().adjusted(0, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter, m_trailing);
}

// ---------------------------------------------------------------------------------------------
// FindPanel

FindPanel::FindPanel(AppController& app, QWidget* parent, RequestFn request, ExecFn exec)
    : QWidget(parent)
    , m_app(app)
    , m_request(std::move(request))
    , m_exec(std::move(exec))
    , m_typing(new QTimer(this))
    , m_icon(new QLabel(this))
    , m_title(new QLabel(this))
    , m_toReplace(new QPushButton(this))
    , m_close(iconButton(this, QStringLiteral("findClose")))
    , m_search(new FindSearchField(this))
    , m_previous(iconButton(this, QStringLiteral("findPrevious")))
    , m_next(iconButton(this, QStringLiteral("findNext")))
    , m_replaceRow(new QWidget(this))
    , m_replacement(new QLineEdit(m_replaceRow))
    , m_replaceOne(new QPushButton(m_replaceRow))
    , m_replaceAll(new QPushButton(m_replaceRow))
    , m_matchCase(new QCheckBox(this))
    , m_wholeWord(new QCheckBox(this))
{
    // The default goes through a QPointer, so a request made after the controller is gone throws
    // instead of using a dangling reference. The lambda merely forwards to a free coroutine, which
    // leaves a suspended request independent of the lambda's captures.
    if (!m_request) {
        QPointer<AppController> controller(&app);
        m_request = [controller](QString name, Json record) {
            return requestThroughController(controller, std::move(name), std::move(record));
        };
    }
    // A command has no answer to wait for, so without a controller it is dropped silently. This
    // matters at destruction, when shutdown still sends findClear.
    if (!m_exec) {
        QPointer<AppController> controller(&app);
        m_exec = [controller](QString name, Json args) {
            if (controller)
                controller->findCommand(name, args);
        };
    }

    setObjectName(QStringLiteral("findPanel"));
    setFixedWidth(kWidth);
    setFocusPolicy(Qt::StrongFocus);
    m_typing->setSingleShot(true);
    m_typing->setInterval(kTypingDelayMs);

    m_icon->setFixedSize(20, 20);
    m_title->setFont(AppTheme::font(14, QFont::DemiBold));
    m_toReplace->setObjectName(QStringLiteral("findToReplace"));
    m_toReplace->setProperty("ovKind", QStringLiteral("text"));
    m_toReplace->setCursor(Qt::PointingHandCursor);
    m_search->setObjectName(QStringLiteral("findSearch"));
    m_search->setClearButtonEnabled(false);
    m_replacement->setObjectName(QStringLiteral("findReplacement"));
    m_replaceOne->setObjectName(QStringLiteral("findReplaceOne"));
    m_replaceOne->setProperty("ovKind", QStringLiteral("secondary"));
    m_replaceAll->setObjectName(QStringLiteral("findReplaceAll"));
    m_replaceAll->setProperty("ovKind", QStringLiteral("primary"));
    m_matchCase->setObjectName(QStringLiteral("findMatchCase"));
    m_wholeWord->setObjectName(QStringLiteral("findWholeWord"));
    for (QPushButton* b : {m_toReplace, m_replaceOne, m_replaceAll}) {
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 10, 12);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(m_icon);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_toReplace);
    header->addWidget(m_close);
    column->addLayout(header);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(4);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_previous);
    searchRow->addWidget(m_next);
    column->addLayout(searchRow);

    auto* replaceRow = new QHBoxLayout(m_replaceRow);
    replaceRow->setContentsMargins(0, 0, 0, 0);
    replaceRow->setSpacing(6);
    replaceRow->addWidget(m_replacement, 1);
    replaceRow->addWidget(m_replaceOne);
    replaceRow->addWidget(m_replaceAll);
    column->addWidget(m_replaceRow);

    auto* options = new QHBoxLayout;
    options->setSpacing(16);
    options->addWidget(m_matchCase);
    options->addWidget(m_wholeWord);
    options->addStretch(1);
    column->addLayout(options);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(OvPalette::of(this).shadow);
    setGraphicsEffect(shadow);

    // The timer is single-shot and start() restarts it, so a burst of typing sends one find, 220
    // ms after the last keystroke.
    connect(m_typing, &QTimer::timeout, this, [this] { startRun(QStringLiteral("find")); });
    // textEdited reports the user's edits but not clear() or setText(), so reset does not start a
    // search. Until the new answer arrives, the field goes on showing the previous counts, or
    // nothing once it has been emptied.
    connect(m_search, &QLineEdit::textEdited, this, [this] {
        refreshCountText();
        m_typing->start();
    });
    connect(m_search, &QLineEdit::returnPressed, this,
            [this] { startRun(QStringLiteral("findNext")); });
    connect(m_next, &QToolButton::clicked, this, [this] { startRun(QStringLiteral("findNext")); });
    connect(m_previous, &QToolButton::clicked, this,
            [this] { startRun(QStringLiteral("findPrevious")); });
    connect(m_replacement, &QLineEdit::returnPressed, this,
            [this] { startRun(QStringLiteral("replace"), replacementExtra()); });
    connect(m_replaceOne, &QPushButton::clicked, this,
            [this] { startRun(QStringLiteral("replace"), replacementExtra()); });
    connect(m_replaceAll, &QPushButton::clicked, this,
            [this] { startRun(QStringLiteral("replaceAll"), replacementExtra()); });
    // toggled also fires when code changes the box, which is why reset blocks the signals of both
    // boxes.
    connect(m_matchCase, &QCheckBox::toggled, this, [this] { startRun(QStringLiteral("find")); });
    connect(m_wholeWord, &QCheckBox::toggled, this, [this] { startRun(QStringLiteral("find")); });
    connect(m_toReplace, &QPushButton::clicked, this,
            [this] { m_app.setFind(FindMode::replace); });
    // Nothing is hidden or cleared here. The controller drops its find mode and the panel shuts
    // down when findChanged comes back, the same way as for Escape or a close asked for elsewhere.
    connect(m_close, &QToolButton::clicked, this, [this] { m_app.setFind(std::nullopt); });
    connect(&app, &AppController::findChanged, this, &FindPanel::followFindMode);
    connect(&app, &AppController::rebuildRequested, this, &FindPanel::retranslate);
    if (SettingsService::isInitialized())
        connect(&SettingsService::instance(), &SettingsService::changed, this,
                &FindPanel::retranslate);

    // Without a current mode in the controller the panel starts as plain find.
    m_mode = app.find().value_or(FindMode::find);
    setMode(m_mode);
    retranslate();
}

FindPanel::~FindPanel()
{
    shutdown();
}

bool FindPanel::isTypingPending() const
{
    return m_typing->isActive();
}

QString FindPanel::matchText() const
{
    return m_search->trailingText();
}

QColor FindPanel::matchTextColor() const
{
    return m_search->trailingColor();
}

// The extra members are copied last, so one named like a standard member replaces it. An extra
// value that is not an object, such as null, is ignored.
Json FindPanel::buildRecord(const QString& query, bool caseSensitive, bool wholeWord,
                            const Json& extra)
{
    Json record = Json::object();
    record["query"] = query.toStdString();
    record["caseSensitive"] = caseSensitive;
    record["wholeWord"] = wholeWord;
    if (extra.is_object()) {
        for (auto it = extra.begin(); it != extra.end(); ++it)
            record[it.key()] = it.value();
    }
    return record;
}

// Tells the two kinds of answer apart by their JSON type: 3 means three replacements, while
// {"count": 12, "current": 3} means the third of twelve matches. In an object a missing or
// non-numeric member counts as 0. Any other answer leaves all three fields empty, and run then
// changes nothing.
FindPanel::Answer FindPanel::readAnswer(const Json& answer)
{
    Answer result;
    if (answer.is_number()) {
        result.replaced = integerOf(answer);
    } else if (answer.is_object()) {
        result.count = answer.contains("count") ? integerOf(answer["count"]).value_or(0) : 0;
        result.current = answer.contains("current") ? integerOf(answer["current"]).value_or(0) : 0;
    }
    return result;
}

// A query with a count of 0 is flagged as having no results, which refreshCountText shows in red.
// An empty query gives no text at all, so an untouched field does not look like a failed search.
std::optional<FindPanel::CountText> FindPanel::countText(const S& strings, const QString& query,
                                                         int current, int count)
{
    if (query.isEmpty())
        return std::nullopt;
    return CountText{strings.matchCount(current, count), count == 0};
}

void FindPanel::refreshCountText()
{
    const auto shown = countText(S::current(), m_search->text(), m_current, m_count);
    if (!shown)
        m_search->setTrailingText(QString(), QColor());
    else
        m_search->setTrailingText(shown->text, shown->noResults ? OvColors::red()
                                                                : OvPalette::of(this).textMuted);
}

Json FindPanel::replacementExtra() const
{
    return Json{{"replacement", m_replacement->text().toStdString()}};
}

void FindPanel::startRun(const QString& name, Json extra)
{
    // Runs on its own; the panel guards itself against answers arriving after it is gone.
    run(name, std::move(extra));
}

// Reads the query and options at the moment it starts, so the nested find after a replacement uses
// whatever the fields hold by then. An empty query sends no request: the page's highlighting is
// removed and the counts return to 0, even when the caller asked for a replacement.
QCoro::Task<void> FindPanel::run(QString name, Json extra)
{
    const QString query = m_search->text();
    if (query.isEmpty()) {
        m_exec(QStringLiteral("findClear"), Json::object());
        m_count = 0;
        m_current = 0;
        refreshCountText();
        co_return;
    }
    const Json record = buildRecord(query, m_matchCase->isChecked(), m_wholeWord->isChecked(),
                                    extra);
    // Awaiting through the guard throws FlowAbandoned once the panel is gone. Each handler for it
    // must return without touching a member.
    const FlowGuard life(this);
    // A copy: the panel may be deleted while the page answers.
    const RequestFn request = m_request;
    Json answer;
    try {
        answer = co_await life(request(name, record));
    } catch (const FlowAbandoned&) {
        co_return;
    } catch (const EditorBridgeException& e) {
        // A failure goes to the diagnostics alone; the counts of the last successful search stay
        // on display.
        logFailure(e.message());
        co_return;
    } catch (const std::exception& e) {
        logFailure(QString::fromUtf8(e.what()));
        co_return;
    }
    const Answer read = readAnswer(answer);
    // A replacement changes the text, so the old counts no longer hold. The find runs to its end
    // before the message appears, and the number was copied out of the answer beforehand.
    if (read.replaced) {
        const int replaced = *read.replaced;
        try {
            co_await life(run(QStringLiteral("find")));
        } catch (const FlowAbandoned&) {
            co_return;
        }
        SnackBar::showMessage(this, S::current().replacedCount(replaced));
    } else if (read.count) {
        m_count = *read.count;
        m_current = read.current.value_or(0);
        refreshCountText();
    }
}

// Reached both from followFindMode and from the destructor; m_closed keeps the second call from
// sending findClear again. The timer stops first, so a pending search cannot bring the
// highlighting back.
void FindPanel::shutdown()
{
    if (m_closed)
        return;
    m_closed = true;
    m_typing->stop();
    m_exec(QStringLiteral("findClear"), Json::object());
}

// Clears what shutdown and the last search left behind. m_focused is reset too, so that the next
// show puts the cursor into the search field again.
void FindPanel::reset()
{
    m_closed = false;
    m_focused = false;
    m_count = 0;
    m_current = 0;
    // The blockers last until the end of the function; without them unchecking a box would send a
    // find with the old query.
    const QSignalBlocker a(m_matchCase);
    const QSignalBlocker b(m_wholeWord);
    m_matchCase->setChecked(false);
    m_wholeWord->setChecked(false);
    m_search->clear();
    m_replacement->clear();
    refreshCountText();
}

void FindPanel::followFindMode()
{
    const std::optional<FindMode> mode = m_app.find();
    if (!mode) {
        shutdown();
        return;
    }
    // Reopened after a close: a fresh panel, as if newly created.
    if (m_closed)
        reset();
    setMode(*mode);
}

// The replacement row and the button leading to it are never visible together. The size is
// adjusted last, once visibility and texts have settled, because both affect the height or width
// the layout asks for.
void FindPanel::setMode(FindMode mode)
{
    m_mode = mode;
    const bool replace = mode == FindMode::replace;
    m_replaceRow->setVisible(replace);
    m_toReplace->setVisible(!replace);
    retranslate();
    adjustSize();
}

// Renews whatever depends on language, theme or mode: texts, tooltips, and the icons, which are
// pixmaps drawn in a fixed colour for the present pixel ratio and would not follow a palette
// change by themselves.
void FindPanel::retranslate()
{
    const S s = S::current();
    const OvPalette& palette = OvPalette::of(this);
    const bool replace = m_mode == FindMode::replace;
    m_icon->setPixmap(Icons::pixmap(replace ? Icon::swap : Icon::find, 20,
                                          OvColors::blue(), devicePixelRatioF()));
    m_title->setText(replace ? s.replace() : s.find());
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, palette.text);
    m_title->setPalette(titlePalette);
    m_toReplace->setText(s.replace());
    m_close->setToolTip(s.close());
    m_close->setIcon(QIcon(Icons::pixmap(Icon::dismiss, 18, palette.icon,
                                               devicePixelRatioF())));
    m_search->setPlaceholderText(s.findHint());
    m_previous->setToolTip(s.previous());
    m_previous->setIcon(QIcon(Icons::pixmap(Icon::caretUp, 18, palette.icon,
                                                  devicePixelRatioF())));
    m_next->setToolTip(s.next());
    m_next->setIcon(QIcon(Icons::pixmap(Icon::caretDown, 18, palette.icon,
                                              devicePixelRatioF())));
    m_replacement->setPlaceholderText(s.replaceHint());
    m_replaceOne->setText(s.replace());
    m_replaceAll->setText(s.replaceAll());
    m_matchCase->setText(s.matchCase());
    m_wholeWord->setText(s.wholeWord());
    if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect()))
        shadow->setColor(palette.shadow);
    refreshCountText();
    update();
}

void FindPanel::paintEvent(QPaintEvent*)
{
    const OvPalette& palette = OvPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(palette.border, 1));
    p.setBrush(palette.surface);
    // A one-pixel pen is centred on its path, so the half-pixel inset keeps the whole stroke
    // inside: at a width of 380 the outline runs from 0.5 to 379.5.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// Escape pressed in a child field arrives here when the field leaves it unhandled. Accepting it
// stops it from travelling on to the parent widgets.
void FindPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        m_app.setFind(std::nullopt);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Takes the focus on the first show after creation or reset; hiding and showing the same panel
// again leaves the focus alone.
void FindPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_focused)
        return;
    m_focused = true;
    // After the first frame, so the shell's fade-in does not steal it back.
    QPointer<FindSearchField> field(m_search);
    QTimer::singleShot(0, this, [field] {
        if (field)
            field->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace orvel
