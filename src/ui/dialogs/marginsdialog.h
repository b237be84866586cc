#pragma once

#include "pagesetup.h"

#include <QChar>
#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <optional>

class QWidget;

namespace orvel {

// The custom margins dialog: four margins in centimetres, the same-margins box, the orientation
// and a live preview. The page setup with the chosen margins and orientation, or nothing when
// cancelled.
QCoro::Task<std::optional<PageSetup>> showCustomMarginsDialog(QWidget* context, PageSetup page);

// The dialog's rules. Margins are held in whole hundredths of a millimetre and rounded on the
// decimal text or in integers, never on binary fractions: 10.05 cm rounds to 10.1, and 9 + 9 cm
// leave exactly 3 cm of an A4 page.
class MarginsForm
{
public:
    enum Side { top, bottom, left, right };
    enum class Error { none, range, textArea };

    static constexpr qint64 kPerCm = 1000;

    explicit MarginsForm(const PageSetup& page);

    qint64 units(Side side) const { return m_units[side]; }
    PageOrientation orientation() const { return m_orientation; }
    bool sameMargins() const { return m_same; }

    // Sets a margin rounded to the nearest tenth of a centimetre (halves away from zero), and
    // all four while same margins is on.
    void set(Side side, qint64 units);
    // ±0.1 cm from the margin's value.
    void step(Side side, int direction);
    // Turning it on gives every margin the top margin's value.
    void setSameMargins(bool on);
    void setOrientation(PageOrientation orientation) { m_orientation = orientation; }

    // The first rule broken: a margin outside 0–10 cm, then a text area under 3 cm across or
    // down for the paper in the chosen orientation.
    Error error() const;
    // The input page with the chosen orientation and margins.
    PageSetup result() const;

    // Typed text ("2,54", "10.05") as a margin rounded to a tenth of a centimetre; nothing for
    // text that is not a plain decimal number.
    static std::optional<qint64> parse(const QString& text);
    static qint64 roundToTenth(qint64 units);
    // Two decimals, one trailing zero dropped, the given separator: "2,5", "2,0", "1,27".
    static QString format(qint64 units, QChar separator);
    static qint64 fromMm(double mm);

private:
    PageSetup m_page;
    std::array<qint64, 4> m_units{};
    PageOrientation m_orientation;
    bool m_same = false;
};

} // namespace orvel
