/*
 * Declares a painter that draws through a device context it does not own, and the UTF-16
 * conversion it needs for GDI.
 */
#pragma once

#include "layout.h"

#include <windows.h>

#include <map>
#include <string>

namespace orvel::thumb {

// GDI text and fills into the DIB section selected into a memory DC.
class GdiPainter final : public Painter
{
public:
    explicit GdiPainter(HDC dc);
    ~GdiPainter() override;
    // A copy would delete the same fonts a second time.
    GdiPainter(const GdiPainter&) = delete;
    GdiPainter& operator=(const GdiPainter&) = delete;

    void fillRect(int x, int y, int w, int h, std::uint32_t colour) override;
    void setStyle(const TextStyle& style) override;
    int lineHeight() override;
    int textWidth(std::u32string_view text) override;
    void drawText(int x, int y, std::u32string_view text, std::uint32_t colour) override;

private:
    HDC m_dc;
    // Null until the first setStyle.
    HGDIOBJ m_originalFont = nullptr;
    // Owned fonts by pixel height and bold.
    std::map<std::pair<int, bool>, HFONT> m_fonts;
};

std::wstring toUtf16(std::u32string_view text);

} // namespace orvel::thumb
