/*
 * Supplies the colour tables, theme shades, text conversions and colour memories behind the
 * ribbon's colour choices. The tables and shades are fixed or computed from their input, whereas
 * ColorMemory reads and changes one Memories object shared by the whole process.
 */
#include "officepalette.h"

#include "ovtheme.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace orvel {

namespace {

// Undoes the sRGB gamma of a 0 to 255 channel. Near black the curve is a straight line: 10 gives
// 0.0392 / 12.92, about 0.003.
double linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

struct Memories
{
    std::map<ColorKind, QColor> last;
    std::map<ColorKind, std::vector<QColor>> recent;
};

Memories initialMemories()
{
    // Only the last colours get a start value; the recent lists stay empty until remember is
    // called.
    Memories m;
    m.last[ColorKind::text] = QColor(0xC00000);
    m.last[ColorKind::highlight] = QColor(0xFFFF00);
    m.last[ColorKind::fill] = QColor(0xDEEAF6);
    return m;
}

Memories& memories()
{
    static Memories m = initialMemories();
    return m;
}

} // namespace

const std::array<QColor, 10>& OfficePalette::themeBases()
{
    static const std::array<QColor, 10> colors{
        QColor(0xFFFFFF), QColor(0, 0, 0), QColor(0xE7E6E6), QColor(0x44546A), QColor(0x4472C4),
        QColor(0xED7D31), QColor(0xA5A5A5), QColor(0xFFC000), QColor(0x5B9BD5), QColor(0x70AD47)};
    return colors;
}

const std::array<QColor, 10>& OfficePalette::standardColors()
{
    static const std::array<QColor, 10> colors{
        QColor(0xC00000), QColor(0xFF0000), QColor(0xFFC000), QColor(0xFFFF00), QColor(0x92D050),
        QColor(0x00B050), QColor(0x00B0F0), QColor(0x0070C0), QColor(0x002060), QColor(0x7030A0)};
    return colors;
}

const std::array<QColor, 15>& OfficePalette::highlighterColors()
{
    static const std::array<QColor, 15> colors{
        QColor(0xFFFF00), QColor(0x00FF00), QColor(0x00FFFF), QColor(0xFF00FF), QColor(0x0000FF),
        QColor(0xFF0000), QColor(0x000080), QColor(0x008080), QColor(0x008000), QColor(0x800080),
        QColor(0x800000), QColor(0x808000), QColor(0x808080), QColor(0xC0C0C0), QColor(0, 0, 0)};
    return colors;
}

double OfficePalette::luminance(const QColor& c)
{
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

std::array<QColor, 6> OfficePalette::shades(const QColor& c)
{
    const QColor white(255, 255, 255);
    const QColor black(0, 0, 0);
    const double l = luminance(c);
    // Mixing white into white changes nothing, so very light colours get darker swatches only.
    // 0xE7E6E6, with a luminance of about 0.79, still takes the general mix at the end.
    if (l > 0.85) {
        return {c, mixColor(c, black, 0.05), mixColor(c, black, 0.15), mixColor(c, black, 0.25),
                mixColor(c, black, 0.35), mixColor(c, black, 0.5)};
    }
    // The mirror case: black cannot be darkened, so it is only lightened. 0x44546A, at about 0.09,
    // is already above this limit.
    if (l < 0.02) {
        return {c, mixColor(c, white, 0.5), mixColor(c, white, 0.35), mixColor(c, white, 0.25),
                mixColor(c, white, 0.15), mixColor(c, white, 0.05)};
    }
    return {c, mixColor(c, white, 0.8), mixColor(c, white, 0.6), mixColor(c, white, 0.4),
            mixColor(c, black, 0.25), mixColor(c, black, 0.5)};
}

QString hexOf(const QColor& color)
{
    return QStringLiteral("#%1%2%3")
        .arg(color.red(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

std::optional<QColor> colorOf(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString s = *text;
    const int hash = s.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        s.remove(hash, 1);
    if (s.size() == 3) {
        QString doubled;
        for (QChar ch : s)
            doubled += QString(2, ch);
        s = doubled;
    }
    bool ok = false;
    const qulonglong value = s.toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    // Only the low 24 bits count, so the first byte of an eight-digit "FF102030" is ignored and
    // the result is 0x102030.
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

QColor ColorMemory::last(ColorKind kind)
{
    return memories().last[kind];
}

std::vector<QColor> ColorMemory::recent(ColorKind kind)
{
    return memories().recent[kind];
}

void ColorMemory::remember(ColorKind kind, const QColor& color)
{
    // Going through rgb() drops the alpha, so colours that differ only in opacity count as the
    // same one in the search below.
    const QColor opaque(color.rgb());
    memories().last[kind] = opaque;
    auto& list = memories().recent[kind];
    // Removing the colour before inserting it moves a repeat to the front, and the list never
    // grows more than one past kMaxRecent.
    list.erase(std::remove(list.begin(), list.end(), opaque), list.end());
    list.insert(list.begin(), opaque);
    if (int(list.size()) > kMaxRecent)
        list.resize(kMaxRecent);
}

void ColorMemory::reset()
{
    memories() = initialMemories();
}

} // namespace orvel
