/*
 * Stacks rows of controls and records dense mode as a dynamic property that small buttons look up
 * when they are measured. One mark on an ancestor therefore covers controls added later too. Three
 * dense button rows take 3 * 20 + 2 * 2 = 64 px, two normal ones with the default gap 2 * 28 + 6 =
 * 62.
 */
#include "ribbonrows.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvel {

namespace {

constexpr char kDenseProperty[] = "ovDenseScope";

} // namespace

void DenseScope::mark(QWidget* scope)
{
    scope->setProperty(kDenseProperty, true);
}

bool DenseScope::isDense(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property(kDenseProperty).toBool())
            return true;
    }
    return false;
}

RibbonRows::RibbonRows(const QList<QList<QWidget*>>& rows, int gap, QWidget* parent)
    : QWidget(parent)
    , m_gap(effectiveGap(int(rows.size()), gap))
    , m_dense(rows.size() > 2)
{
    if (m_dense)
        DenseScope::mark(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m_gap);
    column->addStretch(1);
    for (const auto& row : rows) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(2);
        for (QWidget* control : row)
            line->addWidget(control, 0, Qt::AlignVCenter);
        line->addStretch(1);
        // The controls become children of this widget here, after the mark is set.
        column->addLayout(line);
    }
    column->addStretch(1);
}

} // namespace orvel
