/*
 * Lets the user set a font size by typing it or by picking it from a drop-down list. Both paths
 * end in the m_sizeChosen callback and neither stores the size: m_current changes only through
 * setCurrentSize. Typed text passes through parse, which rounds and clamps it, while menu sizes
 * are sent as they are.
 */
#include "fontsizebox.h"

#include "localization.h"
#include "numberdisplay.h"
#include "ribbondropdown.h"
#include "ribbonmenuitem.h"
#include "ribbonsmallbutton.h"
#include "ribbontooltip.h"
#include "scrollablemenu.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvel {

FontSizeBox::FontSizeBox(std::function<void(double)> sizeChosen, QWidget* parent)
    : QWidget(parent)
    , m_sizeChosen(std::move(sizeChosen))
    , m_field(new QLineEdit(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_field->setFixedSize(kFieldWidth, 26);
    // Never the window's initial focus: a focused field stops following the editor state.
    m_field->setFocusPolicy(Qt::ClickFocus);
    // The pattern limits the characters, not their order, so "1.2.3" can be typed and is refused
    // by parse. An empty field matches too, so Enter still reaches commit there and brings the old
    // text back.
    m_field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9.,]*")), m_field));
    RibbonTooltip::attach(m_field, S::current().fontSize());
    m_field->setAccessibleName(S::current().fontSize());
    m_field->setStyleSheet(QStringLiteral("QLineEdit { padding: 2px 6px; }"));
    connect(m_field, &QLineEdit::returnPressed, this, &FontSizeBox::commit);
    m_dropdown = new RibbonDropdown(
        [this](const RibbonDropdown::Action& toggle) {
            auto* chevron = new RibbonSmallButton({.icon = Icon::chevronDown,
                                                   .tooltip = S::current().fontSize(),
                                                   .action = toggle},
                                                  this);
            chevron->setFixedWidth(16);
            return chevron;
        },
        [this](const RibbonDropdown::Action& close) { return buildMenu(close); }, this);
    row->addWidget(m_field);
    row->addWidget(m_dropdown);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

const std::vector<double>& FontSizeBox::sizes()
{
    static const std::vector<double> list{8,  9,  10, 10.5, 11, 12, 14, 16, 18,
                                          20, 22, 24, 26,   28, 36, 48, 72, 96};
    return list;
}

std::optional<double> FontSizeBox::parse(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    t = t.trimmed();
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // Nearest half point, exact halves upwards.
    const double rounded = std::floor(value * 2 + 0.5) / 2;
    // Clamping follows rounding: "10,3" gives floor(20.6 + 0.5) / 2 = 10.5, "7" becomes 8 and
    // "200" becomes 96.
    return std::clamp(rounded, 8.0, 96.0);
}

QString FontSizeBox::display() const
{
    return m_current ? NumberDisplay::format(*m_current) : QString();
}

void FontSizeBox::setCurrentSize(std::optional<double> size)
{
    // Stored even while the field has focus, so that a refused entry in commit falls back to the
    // newest editor size.
    m_current = size;
    if (!m_field->hasFocus())
        m_field->setText(display());
}

void FontSizeBox::commit()
{
    const std::optional<double> size = parse(m_field->text());
    if (!size) {
        m_field->setText(display());
        return;
    }
    // The field may still have focus, and setCurrentSize would then leave the unrounded text in
    // place.
    m_field->setText(NumberDisplay::format(*size));
    if (m_sizeChosen)
        m_sizeChosen(*size);
}

QWidget* FontSizeBox::buildMenu(const std::function<void()>& close)
{
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(2, 0, 2, 0);
    column->setSpacing(0);
    for (double size : sizes()) {
        // The mark needs an exact match with m_current, so an editor size outside the list, such
        // as 13, marks no entry.
        column->addWidget(new RibbonMenuItem(
            {.label = NumberDisplay::format(size),
             .action =
                 [this, close, size] {
                     close();
                     if (m_sizeChosen)
                         m_sizeChosen(size);
                 },
             .mark = m_current && *m_current == size},
            list));
    }
    auto* menu = new ScrollableMenu(list, 90, this);
    menu->setFixedSize(90, std::min(320, list->sizeHint().height()));
    return menu;
}

} // namespace orvel
