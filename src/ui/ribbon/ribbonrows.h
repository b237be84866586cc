#pragma once

#include <QList>
#include <QWidget>

namespace orvel {

// Marks a widget subtree in which small buttons are 20 px high instead of 28 px.
class DenseScope
{
public:
    static void mark(QWidget* scope);
    // True when widget or one of its ancestors is marked.
    static bool isDense(const QWidget* widget);
};

// A column of rows of small controls. More than two rows force a 2 px gap and dense mode.
class RibbonRows : public QWidget
{
    Q_OBJECT

public:
    explicit RibbonRows(const QList<QList<QWidget*>>& rows, int gap = 6, QWidget* parent = nullptr);

    int gap() const { return m_gap; }
    bool isDense() const { return m_dense; }

    static int effectiveGap(int rowCount, int gap) { return rowCount > 2 ? 2 : gap; }

private:
    int m_gap;
    bool m_dense;
};

} // namespace orvel
