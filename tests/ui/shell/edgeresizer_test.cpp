/*
 * Probes points on, near and outside the border of an 800 by 600 window and checks which edges
 * each one touches and which cursor goes with them.
 */
#include "edgeresizer.h"

#include <QPoint>
#include <QSize>

#include <gtest/gtest.h>

using namespace orvel;

TEST(EdgeResizer, EdgesWithinTheBorderOnly)
{
    const QSize size(800, 600);
    struct Case
    {
        QPoint pos;
        Qt::Edges edges;
        Qt::CursorShape cursor;
    };
    // The border is five pixels deep: x from 0 to 4 is left and 795 to 799 is right, while 5 and
    // 794 are already inside. In a corner two edges combine and select the diagonal cursor. Points
    // just outside, at -1 and 800, touch no edge.
    const Case cases[] = {
        {{400, 300}, {}, Qt::ArrowCursor},
        {{0, 300}, Qt::LeftEdge, Qt::SizeHorCursor},
        {{4, 300}, Qt::LeftEdge, Qt::SizeHorCursor},
        {{5, 300}, {}, Qt::ArrowCursor},
        {{799, 300}, Qt::RightEdge, Qt::SizeHorCursor},
        {{795, 300}, Qt::RightEdge, Qt::SizeHorCursor},
        {{794, 300}, {}, Qt::ArrowCursor},
        {{400, 0}, Qt::TopEdge, Qt::SizeVerCursor},
        {{400, 599}, Qt::BottomEdge, Qt::SizeVerCursor},
        {{1, 1}, Qt::LeftEdge | Qt::TopEdge, Qt::SizeFDiagCursor},
        {{798, 598}, Qt::RightEdge | Qt::BottomEdge, Qt::SizeFDiagCursor},
        {{798, 1}, Qt::RightEdge | Qt::TopEdge, Qt::SizeBDiagCursor},
        {{1, 598}, Qt::LeftEdge | Qt::BottomEdge, Qt::SizeBDiagCursor},
        {{-1, 300}, {}, Qt::ArrowCursor},
        {{800, 300}, {}, Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        const Qt::Edges edges = EdgeResizer::edgesAt(c.pos, size);
        EXPECT_EQ(edges, c.edges) << c.pos.x() << "," << c.pos.y();
        // The cursor is derived from the computed edges, so a wrong edge can fail both checks.
        EXPECT_EQ(EdgeResizer::cursorFor(edges), c.cursor) << c.pos.x() << "," << c.pos.y();
    }
}
