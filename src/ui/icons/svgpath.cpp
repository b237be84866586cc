/*
 * Turns the text of SVG path data into a QPainterPath. svgPath pulls letters and numbers from a
 * Reader, which keeps the cursor into the text, and appends the matching lines and curves. An arc
 * goes through arcTo, which finds its centre and cuts it into pieces that arcSegment draws as
 * cubic curves. Between commands the path's own current position carries the state, next to the
 * subpath's start and the last control point. A command that can't be read ends the loop, and the
 * path built up to there is returned.
 */
#include "svgpath.h"

#include <QtMath>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace orvel {

namespace {

// Cursor over the path text. Reading skips blanks and commas first, and the position moves past a
// token only once it has been recognised. It holds a view, so the text must outlive the reader.
class Reader
{
public:
    explicit Reader(std::string_view data)
        : m_data(data)
    {
    }

    void skipSeparators()
    {
        // The character tests are undefined for negative values, so a char becomes unsigned before
        // it is passed to them.
        while (m_pos < m_data.size()
               && (std::isspace(static_cast<unsigned char>(m_data[m_pos])) || m_data[m_pos] == ','))
            ++m_pos;
    }

    bool atEnd()
    {
        skipSeparators();
        return m_pos >= m_data.size();
    }

    // A command letter, if one is next.
    std::optional<char> command()
    {
        skipSeparators();
        if (m_pos < m_data.size() && std::isalpha(static_cast<unsigned char>(m_data[m_pos])))
            return m_data[m_pos++];
        return std::nullopt;
    }

    // Looks ahead without consuming the number. A sign or a point is enough here, so number() can
    // still refuse what follows.
    bool numberNext()
    {
        skipSeparators();
        if (m_pos >= m_data.size())
            return false;
        const char c = m_data[m_pos];
        return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
    }

    // One number; "-.7.3" holds two.
    std::optional<double> number()
    {
        skipSeparators();
        const size_t start = m_pos;
        size_t i = m_pos;
        if (i < m_data.size() && (m_data[i] == '-' || m_data[i] == '+'))
            ++i;
        bool digits = false;
        while (i < m_data.size() && std::isdigit(static_cast<unsigned char>(m_data[i]))) {
            ++i;
            digits = true;
        }
        if (i < m_data.size() && m_data[i] == '.') {
            ++i;
            while (i < m_data.size() && std::isdigit(static_cast<unsigned char>(m_data[i]))) {
                ++i;
                digits = true;
            }
        }
        // A lone sign or point is no number; the cursor still stands before it.
        if (!digits)
            return std::nullopt;
        // The exponent is taken only when a digit follows: "1e2" is 100, while "1em" gives 1 and
        // leaves the e to be read as a letter.
        if (i < m_data.size() && (m_data[i] == 'e' || m_data[i] == 'E')) {
            size_t j = i + 1;
            if (j < m_data.size() && (m_data[j] == '-' || m_data[j] == '+'))
                ++j;
            if (j < m_data.size() && std::isdigit(static_cast<unsigned char>(m_data[j]))) {
                i = j;
                while (i < m_data.size() && std::isdigit(static_cast<unsigned char>(m_data[i])))
                    ++i;
            }
        }
        m_pos = i;
        // strtod needs a terminating zero, which a string_view doesn't promise, hence the copy of
        // just this number.
        return std::strtod(std::string(m_data.substr(start, i - start)).c_str(), nullptr);
    }

private:
    std::string_view m_data;
    size_t m_pos = 0;
};

// One arc segment of at most 90 degrees as a cubic curve, on the unit circle mapped by the
// ellipse's radii and rotation.
void arcSegment(QPainterPath& path, double xc, double yc, double th0, double th1, double rx,
                double ry, double rotation)
{
    const double sinR = std::sin(rotation);
    const double cosR = std::cos(rotation);
    // Scales by the radii, then rotates. This is the inverse of the mapping in arcTo, so xc and yc
    // are expected in unit-circle coordinates, not in those of the path.
    const double a00 = cosR * rx;
    const double a01 = -sinR * ry;
    const double a10 = sinR * rx;
    const double a11 = cosR * ry;
    const double thHalf = 0.5 * (th1 - th0);
    // Length of the control handles along the tangents. For a quarter circle thHalf is 45 degrees,
    // so t is 8/3 * 0.1464 / 0.7071, about 0.5523. A segment running towards smaller angles gives
    // a negative t, which turns both handles round.
    const double t = (8.0 / 3.0) * std::sin(thHalf * 0.5) * std::sin(thHalf * 0.5)
                     / std::sin(thHalf);
    const double x1 = xc + std::cos(th0) - t * std::sin(th0);
    const double y1 = yc + std::sin(th0) + t * std::cos(th0);
    const double x3 = xc + std::cos(th1);
    const double y3 = yc + std::sin(th1);
    const double x2 = x3 + t * std::sin(th1);
    const double y2 = y3 - t * std::cos(th1);
    path.cubicTo(a00 * x1 + a01 * y1, a10 * x1 + a11 * y1, a00 * x2 + a01 * y2,
                 a10 * x2 + a11 * y2, a00 * x3 + a01 * y3, a10 * x3 + a11 * y3);
}

// The elliptical arc from the current point to (x, y), as SVG defines it.
void arcTo(QPainterPath& path, double rx, double ry, double rotationDeg, bool large, bool sweep,
           double x, double y)
{
    const QPointF from = path.currentPosition();
    rx = std::abs(rx);
    ry = std::abs(ry);
    // Besides drawing a flat arc as a line, this keeps zero out of the divisions below: by the
    // radii, and by d, which is zero when both ends coincide.
    if (rx == 0 || ry == 0 || (from.x() == x && from.y() == y)) {
        path.lineTo(x, y);
        return;
    }
    const double rotation = qDegreesToRadians(rotationDeg);
    const double sinR = std::sin(rotation);
    const double cosR = std::cos(rotation);
    // The midpoint in the ellipse's own frame; radii too small are scaled up.
    const double dx = (from.x() - x) / 2;
    const double dy = (from.y() - y) / 2;
    const double px = cosR * dx + sinR * dy;
    const double py = -sinR * dx + cosR * dy;
    const double check = (px * px) / (rx * rx) + (py * py) / (ry * ry);
    // Above 1 the ellipse can't reach both ends. From (0, 0) to (10, 0) with radii of 2, check is
    // 25 / 4 = 6.25, so both radii grow by 2.5 to 5, just enough to span the chord.
    if (check > 1) {
        rx *= std::sqrt(check);
        ry *= std::sqrt(check);
    }
    // Both points on the unit circle.
    const double a00 = cosR / rx;
    const double a01 = sinR / rx;
    const double a10 = -sinR / ry;
    const double a11 = cosR / ry;
    const double x0 = a00 * from.x() + a01 * from.y();
    const double y0 = a10 * from.x() + a11 * from.y();
    const double x1 = a00 * x + a01 * y;
    const double y1 = a10 * x + a11 * y;
    const double d = (x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0);
    // d is the squared chord on the unit circle, and sfactor places the centre along the chord's
    // perpendicular. A chord that is a diameter has d = 4 and gives 0; the max keeps rounding from
    // sending a negative value to sqrt.
    double sfactor = std::max(1 / d - 0.25, 0.0);
    sfactor = std::sqrt(sfactor);
    // Two unit circles pass through both points, one centre on either side of the chord. The two
    // flags together pick the side.
    if (sweep == large)
        sfactor = -sfactor;
    const double xc = 0.5 * (x0 + x1) - sfactor * (y1 - y0);
    const double yc = 0.5 * (y0 + y1) + sfactor * (x1 - x0);
    const double th0 = std::atan2(y0 - yc, x0 - xc);
    const double th1 = std::atan2(y1 - yc, x1 - xc);
    double arc = th1 - th0;
    // atan2 jumps at 180 degrees, so the difference may run the wrong way round. From 170 to -170
    // degrees it is -340; with sweep set it becomes 20.
    if (arc < 0 && sweep)
        arc += 2 * M_PI;
    else if (arc > 0 && !sweep)
        arc -= 2 * M_PI;
    // The small slack stops rounding from adding a segment: a quarter circle gives 0.9994 and so
    // one piece, a half circle 1.9987 and so two.
    const int segments = int(std::ceil(std::abs(arc / (M_PI * 0.5 + 0.001))));
    for (int i = 0; i < segments; ++i) {
        arcSegment(path, xc, yc, th0 + i * arc / segments, th0 + (i + 1) * arc / segments, rx,
                   ry, rotation);
    }
}

} // namespace

QPainterPath svgPath(std::string_view data)
{
    QPainterPath path;
    Reader in(data);
    char cmd = 0;
    QPointF start;
    // The second control point of the last curve, for the smooth forms.
    QPointF lastControl;
    char lastCmd = 0;
    while (!in.atEnd()) {
        // A letter may be left out when a command repeats: "L1 1 2 2" draws two lines. Numbers
        // before the first letter end the parsing.
        if (const std::optional<char> next = in.command())
            cmd = *next;
        else if (!cmd || !in.numberNext())
            break;
        const bool rel = std::islower(static_cast<unsigned char>(cmd));
        const QPointF at = path.currentPosition();
        // Relative commands add the current point, absolute ones add zero, so the cases below
        // share one formula. On an empty path the current point is (0, 0), which makes a leading
        // "m" act like "M".
        const double ox = rel ? at.x() : 0;
        const double oy = rel ? at.y() : 0;
        // Reads a command's whole set of numbers before its case draws anything, so a command cut
        // short adds nothing to the path.
        const auto read = [&](int count, double* out) {
            for (int i = 0; i < count; ++i) {
                const std::optional<double> v = in.number();
                if (!v)
                    return false;
                out[i] = *v;
            }
            return true;
        };
        double v[7];
        const char upper = char(std::toupper(static_cast<unsigned char>(cmd)));
        bool ok = true;
        switch (upper) {
        case 'M':
            if ((ok = read(2, v))) {
                path.moveTo(ox + v[0], oy + v[1]);
                start = path.currentPosition();
                // Further pairs are lines.
                cmd = rel ? 'l' : 'L';
            }
            break;
        case 'L':
            if ((ok = read(2, v)))
                path.lineTo(ox + v[0], oy + v[1]);
            break;
        case 'H':
            if ((ok = read(1, v)))
                path.lineTo((rel ? at.x() : 0) + v[0], at.y());
            break;
        case 'V':
            if ((ok = read(1, v)))
                path.lineTo(at.x(), (rel ? at.y() : 0) + v[0]);
            break;
        case 'C':
            if ((ok = read(6, v))) {
                lastControl = QPointF(ox + v[2], oy + v[3]);
                path.cubicTo(ox + v[0], oy + v[1], lastControl.x(), lastControl.y(), ox + v[4],
                             oy + v[5]);
            }
            break;
        case 'S':
            if ((ok = read(4, v))) {
                const bool follows = lastCmd == 'C' || lastCmd == 'S';
                // Mirrors the last control point in the current point, so the curves join
                // smoothly: at (10, 10) with the last control at (8, 6), c1 is (12, 14). After any
                // other command c1 is the current point itself.
                const QPointF c1 = follows ? 2 * at - lastControl : at;
                lastControl = QPointF(ox + v[0], oy + v[1]);
                path.cubicTo(c1, lastControl, QPointF(ox + v[2], oy + v[3]));
            }
            break;
        case 'Q':
            if ((ok = read(4, v))) {
                lastControl = QPointF(ox + v[0], oy + v[1]);
                path.quadTo(lastControl, QPointF(ox + v[2], oy + v[3]));
            }
            break;
        case 'T':
            if ((ok = read(2, v))) {
                const bool follows = lastCmd == 'Q' || lastCmd == 'T';
                // The mirrored point is stored as well, so a run of T commands keeps mirroring
                // from one to the next. With no quadratic curve before it, the control point sits
                // on the current point and the result is straight.
                lastControl = follows ? 2 * at - lastControl : at;
                path.quadTo(lastControl, QPointF(ox + v[0], oy + v[1]));
            }
            break;
        case 'A':
            if ((ok = read(7, v)))
                arcTo(path, v[0], v[1], v[2], v[3] != 0, v[4] != 0, ox + v[5], oy + v[6]);
            break;
        case 'Z':
            path.closeSubpath();
            // Puts the current point back at the subpath's start, so that a relative command after
            // Z counts from there.
            path.moveTo(start);
            break;
        default:
            ok = false;
        }
        // The breaks above leave only the switch; this one leaves the loop.
        if (!ok)
            break;
        // Kept in upper case, so the smooth forms needn't distinguish relative from absolute
        // predecessors.
        lastCmd = upper;
    }
    return path;
}

} // namespace orvel
