#pragma once

#include "layout.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvel::thumb {

// 32-bit pixels 0xAARRGGBB, top-down: the byte order of a Windows DIB section.
struct Raster
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Raster(int w, int h) : width(w), height(h), pixels(std::size_t(w) * std::size_t(h), 0) {}
    std::uint32_t at(int x, int y) const
    {
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
};

// Regular and bold sans-serif faces found under the system font folder; empty paths when
// there are none.
struct FontFiles
{
    std::string regular;
    std::string bold;
};
FontFiles findFonts(const std::vector<std::string>& roots = {"/usr/share/fonts"});

// Draws with FreeType, antialiased, into a Raster.
class FreeTypePainter final : public Painter
{
public:
    // Throws std::runtime_error when FreeType or a font cannot be loaded.
    FreeTypePainter(Raster& raster, const FontFiles& fonts);
    ~FreeTypePainter() override;

    void fillRect(int x, int y, int w, int h, std::uint32_t colour) override;
    void setStyle(const TextStyle& style) override;
    int lineHeight() override;
    int textWidth(std::u32string_view text) override;
    void drawText(int x, int y, std::u32string_view text, std::uint32_t colour) override;

private:
    struct Impl;
    Raster& m_raster;
    std::unique_ptr<Impl> m_impl;
};

} // namespace orvel::thumb
