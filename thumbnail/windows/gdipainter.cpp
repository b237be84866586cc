/*
 * Draws rectangles and text through GDI on a given device context. setStyle selects a font into
 * the context, and measuring and drawing use whatever is selected there, so it comes first. Fonts
 * are created on first use and live until the painter is destroyed.
 */
#include "gdipainter.h"

#include <new>

namespace orvel::thumb {

namespace {

COLORREF colorRef(std::uint32_t rgb)
{
    // COLORREF keeps red in the low byte: 0x112233 becomes 0x332211.
    return RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
}

} // namespace

std::wstring toUtf16(std::u32string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (char32_t c : text) {
        // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves 0xF600, giving D83D and DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(wchar_t(0xD800 + (c >> 10)));
            out.push_back(wchar_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(wchar_t(c));
        }
    }
    return out;
}

GdiPainter::GdiPainter(HDC dc) : m_dc(dc)
{
    SetBkMode(m_dc, TRANSPARENT);
}

GdiPainter::~GdiPainter()
{
    // A font must not be deleted while selected, so the original goes back first.
    if (m_originalFont)
        SelectObject(m_dc, m_originalFont);
    for (auto& [key, font] : m_fonts)
        DeleteObject(font);
}

void GdiPainter::fillRect(int x, int y, int w, int h, std::uint32_t colour)
{
    HBRUSH brush = CreateSolidBrush(colorRef(colour));
    if (!brush)
        throw std::bad_alloc();
    const RECT r{x, y, x + w, y + h};
    FillRect(m_dc, &r, brush);
    DeleteObject(brush);
}

void GdiPainter::setStyle(const TextStyle& style)
{
    const auto key = std::make_pair(style.pixelHeight, style.bold);
    HFONT& font = m_fonts[key];
    if (!font) {
        // A negative height asks for the character height, not the cell height.
        font = CreateFontW(-style.pixelHeight, 0, 0, 0, style.bold ? FW_BOLD : FW_NORMAL, FALSE,
                           FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           ANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS, L"Segoe UI");
        if (!font) {
            // Removes the null entry that the lookup inserted, so the map holds only created
            // fonts.
            m_fonts.erase(key);
            throw std::bad_alloc();
        }
    }
    HGDIOBJ previous = SelectObject(m_dc, font);
    // Only the first selection returns the context's own font; later ones return fonts from
    // m_fonts.
    if (!m_originalFont)
        m_originalFont = previous;
}

int GdiPainter::lineHeight()
{
    TEXTMETRICW tm{};
    GetTextMetricsW(m_dc, &tm);
    return tm.tmHeight;
}

int GdiPainter::textWidth(std::u32string_view text)
{
    const std::wstring w = toUtf16(text);
    SIZE size{};
    GetTextExtentPoint32W(m_dc, w.c_str(), int(w.size()), &size);
    return size.cx;
}

void GdiPainter::drawText(int x, int y, std::u32string_view text, std::uint32_t colour)
{
    const std::wstring w = toUtf16(text);
    SetTextColor(m_dc, colorRef(colour));
    TextOutW(m_dc, x, y, w.c_str(), int(w.size()));
}

} // namespace orvel::thumb
