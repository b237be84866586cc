/*
 * Shows the document statistics and asks for a zoom level, each as a coroutine that fills an
 * OvDialog, hands it to runDialog and resumes once it has closed. Small stateless rules turn
 * counts, factors and typed text into what the widgets show or return. In the zoom dialog a preset
 * chip, the Enter key and OK write to one shared result before accepting; the coroutine reads it
 * only after an accepted close. Zoom travels as a factor and is shown as a whole percent.
 */
#include "viewdialogs.h"

#include "dialogbuttons.h"
#include "flowlayout.h"
#include "localization.h"
#include "ovdialog.h"
#include "icon.h"
#include "ovtheme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace orvel {

namespace {

const QColor kZoomColor(0x4F, 0x46, 0xE5);

// Edits a copy of the widget's palette and sets it back, since palette() gives read-only access.
// WindowText is the role a QLabel draws its text with.
void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

// Integer division rounded up by adding one less than the divisor: 230 words give 459 / 230 = 1
// and 231 give 460 / 230 = 2. The early return also keeps a negative count from reaching the
// division.
int ViewDialogs::readingMinutes(int words)
{
    if (words <= 0)
        return 0;
    return (words + kWordsPerMinute - 1) / kWordsPerMinute;
}

QString ViewDialogs::readingTimeText(const S& s, int words)
{
    return s.readingTime(readingMinutes(words));
}

QString ViewDialogs::countText(const S& s, qint64 count)
{
    return s.number(count);
}

int ViewDialogs::percentOf(double factor)
{
    // Rounding is needed because the product can fall just short: 1.15 * 100 comes out as
    // 114.99999999999999, which a bare int() would cut to 114.
    return int(std::lround(factor * 100));
}

std::optional<int> ViewDialogs::presetFor(double factor)
{
    // Compared as whole percents, so a factor slightly off a preset still selects it: 1.004
    // becomes 100 and matches, 1.1 becomes 110 and matches nothing.
    const int percent = percentOf(factor);
    for (int preset : kZoomPresets) {
        if (preset == percent)
            return preset;
    }
    return std::nullopt;
}

std::optional<double> ViewDialogs::parseZoomText(const QString& text)
{
    bool ok = false;
    const int percent = text.trimmed().toInt(&ok, 10);
    // toInt reports failure through ok for empty text, a decimal such as 87.5 or a trailing
    // percent sign. Both limits are accepted, so 25 gives 0.25 and 24 gives nothing.
    if (!ok || percent < kMinPercent || percent > kMaxPercent)
        return std::nullopt;
    return percent / 100.0;
}

QCoro::Task<void> showStatsDialog(QWidget* context, DocStats stats)
{
    const S s = S::current();
    auto* dialog = new OvDialog(context, s.statistics(), Icon::words, 420);
    dialog->setObjectName(QStringLiteral("statsDialog"));
    const OvPalette& palette = OvPalette::of(dialog);

    struct Row
    {
        // Becomes the object name of the value label, so the label can be found by it; read as
        // Latin-1, so keep it plain ASCII.
        const char* name;
        Icon icon;
        QString label;
        QString value;
    };
    // Grid rows follow this order. Reading time is worked out from the word count rather than read
    // from a field.
    const Row rows[] = {
        {"statPages", Icon::pages, QStringLiteral("Pages"),
         ViewDialogs::countText(s, stats.pages)},
        {"statWords", Icon::text, s.statWords(), ViewDialogs::countText(s, stats.words)},
        {"statChars", Icon::letters, s.statChars(), ViewDialogs::countText(s, stats.chars)},
        {"statCharsNoSpaces", Icon::lettersTight, s.statCharsNoSpaces(),
         ViewDialogs::countText(s, stats.charsNoSpaces)},
        {"statParagraphs", Icon::paragraph, s.statParagraphs(),
         ViewDialogs::countText(s, stats.paragraphs)},
        {"statReading", Icon::clock, s.statReading(),
         ViewDialogs::readingTimeText(s, stats.words)},
    };

    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(14);
    // The middle column takes the spare width, which keeps the icons at the left edge and the
    // values at the right.
    grid->setColumnStretch(1, 1);
    int line = 0;
    for (const Row& row : rows) {
        grid->addWidget(new IconWidget(row.icon, OvDialog::accentColor(), 20, content), line, 0);
        auto* label = new QLabel(row.label, content);
        label->setFont(AppTheme::font(14));
        setTextColor(label, palette.textMuted);
        grid->addWidget(label, line, 1);
        auto* value = new QLabel(row.value, content);
        value->setObjectName(QLatin1String(row.name));
        value->setFont(AppTheme::font(14, QFont::DemiBold));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setTextColor(value, palette.text);
        grid->addWidget(value, line, 2);
        ++line;
    }
    dialog->setContent(content);

    auto* close = new PrimaryButton(s.close());
    close->setObjectName(QStringLiteral("close"));
    close->setAutofocus(true);
    QObject::connect(close, &QAbstractButton::clicked, dialog, &QDialog::accept);
    dialog->addAction(close);
    co_await runDialog(dialog);
}

QCoro::Task<std::optional<double>> showZoomDialog(QWidget* context, double current)
{
    const S s = S::current();
    auto* dialog = new OvDialog(context, QStringLiteral("Zoom"), Icon::zoom, 400, kZoomColor);
    dialog->setObjectName(QStringLiteral("zoomDialog"));
    const OvPalette& palette = OvPalette::of(dialog);
    // Filled by the chip or field that closes the dialog; read once it has finished.
    auto chosen = std::make_shared<std::optional<double>>();

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Seven chips do not fit one row of the dialog; they wrap.
    auto* chipRow = new QWidget(content);
    auto* chips = new FlowLayout(chipRow, 6, 6);
    // Empty when the current zoom is not a preset; comparing it with a preset below is then false,
    // so no chip starts checked.
    const std::optional<int> selected = ViewDialogs::presetFor(current);
    const QString chipStyle = QStringLiteral(
        "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
        " padding: 5px 8px; }"
        "QPushButton:hover { background: %4; }"
        "QPushButton:checked { background: %5; border-color: %6; font-weight: 600; }")
        .arg(palette.field.name(), palette.text.name(), palette.border.name(),
             palette.hover.name(), palette.active.name(), palette.activeBorder.name());
    for (int preset : ViewDialogs::kZoomPresets) {
        auto* chip = new QPushButton(QString::number(preset) + QStringLiteral(" %"), chipRow);
        chip->setObjectName(QStringLiteral("zoom%1").arg(preset));
        chip->setCheckable(true);
        chip->setChecked(selected == preset);
        // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter in
        // the field could also press a chip.
        chip->setAutoDefault(false);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFont(AppTheme::font(13));
        chip->setStyleSheet(chipStyle);
        // The result is stored before accept(), which ends the dialog and lets the waiting
        // coroutine read it. The 75 chip stores 0.75.
        QObject::connect(chip, &QAbstractButton::clicked, dialog, [dialog, chosen, preset] {
            *chosen = preset / 100.0;
            dialog->accept();
        });
        chips->addWidget(chip);
    }
    layout->addWidget(chipRow);
    layout->addSpacing(18);

    layout->addWidget(new FieldLabel(s.zoomPercent(), content));
    // Shows the zoom as a whole percent, so pressing OK without editing can change it slightly:
    // 1.234 is shown as 123 and comes back as 1.23.
    auto* field = new QLineEdit(QString::number(ViewDialogs::percentOf(current)), content);
    field->setObjectName(QStringLiteral("zoomField"));
    field->setFont(AppTheme::font(14));
    field->setMinimumHeight(36);
    // The "%" suffix sits inside the field, after the text area.
    auto* suffix = new QLabel(QStringLiteral("%"), field);
    suffix->setObjectName(QStringLiteral("zoomSuffix"));
    suffix->setFont(AppTheme::font(14));
    setTextColor(suffix, palette.textMuted);
    auto* suffixLayout = new QHBoxLayout(field);
    suffixLayout->setContentsMargins(0, 0, 12, 0);
    suffixLayout->addStretch(1);
    suffixLayout->addWidget(suffix);
    field->setTextMargins(0, 0, 18, 0);
    layout->addWidget(field);
    auto* hint = new QLabel(QStringLiteral("%1 – %2 %").arg(ViewDialogs::kMinPercent)
                                .arg(ViewDialogs::kMaxPercent),
                            content);
    hint->setObjectName(QStringLiteral("zoomHint"));
    hint->setFont(AppTheme::font(12));
    hint->setContentsMargins(12, 4, 0, 0);
    setTextColor(hint, palette.textMuted);
    layout->addWidget(hint);
    dialog->setContent(content);

    // Enter and OK both accept a valid percentage and otherwise leave the dialog as it is.
    const auto submit = [dialog, chosen, field] {
        if (const std::optional<double> factor = ViewDialogs::parseZoomText(field->text())) {
            *chosen = factor;
            dialog->accept();
        }
    };
    QObject::connect(field, &QLineEdit::returnPressed, dialog, submit);

    auto* cancel = new SecondaryButton(s.cancel());
    cancel->setObjectName(QStringLiteral("cancel"));
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, &QDialog::reject);
    dialog->addAction(cancel);
    auto* ok = new PrimaryButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("ok"));
    QObject::connect(ok, &QAbstractButton::clicked, dialog, submit);
    dialog->addAction(ok);
    dialog->setInitialFocus(field);

    // Any result but Accepted yields nothing. The accepting handlers above fill the shared result
    // before they close the dialog.
    if (co_await runDialog(dialog) != QDialog::Accepted)
        co_return std::nullopt;
    co_return *chosen;
}

} // namespace orvel
