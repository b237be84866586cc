/*
 * Finds a regular and a bold font file and draws filled rectangles and antialiased text with them
 * into a Raster in memory. setStyle selects the face and works out ascent and descent; lineHeight,
 * textWidth and drawText read that state, so a style has to be set before them. textWidth and
 * drawText take their steps from the same cached advances, which keeps measured and drawn widths
 * in agreement.
 */
#include "freetypepainter.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <unordered_map>

namespace orvel::thumb {

namespace {

// The Windows provider asks GDI for "Segoe UI"; where that is missing (Wine) GDI falls back
// to the Arial-compatible Liberation Sans, so the same face comes first here and both draw the
// same rows.
constexpr std::array<std::pair<const char*, const char*>, 3> kFaces = {{
    {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf"},
    {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"},
    {"FreeSans.ttf", "FreeSansBold.ttf"},
}};

} // namespace

FontFiles findFonts(const std::vector<std::string>& roots)
{
    namespace fs = std::filesystem;
    // File name to full path. The first file met under a name wins, so earlier roots go before
    // later ones.
    std::map<std::string, std::string> found;
    for (const std::string& root : roots) {
        std::error_code ec;
        fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied,
                                            ec);
        // A missing root or an error during the walk sets ec and ends that root only; the files
        // found so far still count.
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (!found.contains(name))
                found[name] = it->path().string();
        }
    }
    // A pair is taken only when both files exist, though they may lie in different folders;
    // otherwise the next pair is tried.
    for (const auto& [regular, bold] : kFaces) {
        if (found.contains(regular) && found.contains(bold))
            return {found[regular], found[bold]};
    }
    return {};
}

struct FreeTypePainter::Impl
{
    FT_Library library = nullptr;
    FT_Face regular = nullptr;
    FT_Face bold = nullptr;
    // The face in use: an alias of regular or bold, so the destructor does not free it separately.
    FT_Face face = nullptr;
    TextStyle style;
    int ascent = 0;
    int descent = 0;
    // Advances in 26.6 units per (face, size, character): text is measured far more often than
    // it is drawn.
    std::unordered_map<std::uint64_t, long> advances;

    // Reads the selected face at its current size. A character that fails to load is remembered
    // with advance 0.
    long advance(char32_t c)
    {
        // The character fills the low 32 bits, bold is bit 32 and the height starts at bit 33:
        // bold "A" at height 16 gives 0x2100000041.
        const std::uint64_t key = std::uint64_t(style.pixelHeight) << 33 |
                                  std::uint64_t(face == bold) << 32 | c;
        if (auto it = advances.find(key); it != advances.end())
            return it->second;
        long a = 0;
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0)
            a = face->glyph->advance.x;
        advances.emplace(key, a);
        return a;
    }
};

FreeTypePainter::FreeTypePainter(Raster& raster, const FontFiles& fonts)
    : m_raster(raster), m_impl(std::make_unique<Impl>())
{
    if (FT_Init_FreeType(&m_impl->library) != 0)
        throw std::runtime_error("FreeType");
    if (fonts.regular.empty() ||
        FT_New_Face(m_impl->library, fonts.regular.c_str(), 0, &m_impl->regular) != 0 ||
        FT_New_Face(m_impl->library, fonts.bold.c_str(), 0, &m_impl->bold) != 0)
        throw std::runtime_error("font");
    m_impl->face = m_impl->regular;
}

FreeTypePainter::~FreeTypePainter()
{
    // Faces go before the library, since FT_Done_FreeType destroys the faces still open and would
    // leave these handles dangling.
    if (m_impl->regular)
        FT_Done_Face(m_impl->regular);
    if (m_impl->bold)
        FT_Done_Face(m_impl->bold);
    FT_Done_FreeType(m_impl->library);
}

void FreeTypePainter::fillRect(int x, int y, int w, int h, std::uint32_t colour)
{
    // Clips to the raster: x = -3 with w = 10 fills columns 0 to 6.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, m_raster.width), y1 = std::min(y + h, m_raster.height);
    for (int yy = y0; yy < y1; ++yy)
        std::fill_n(m_raster.pixels.begin() + std::ptrdiff_t(yy) * m_raster.width + x0,
                    std::max(0, x1 - x0), colour & 0xFFFFFF);
}

void FreeTypePainter::setStyle(const TextStyle& style)
{
    m_impl->style = style;
    m_impl->face = style.bold ? m_impl->bold : m_impl->regular;
    const int px = std::max(style.pixelHeight, 1);
    FT_Set_Pixel_Sizes(m_impl->face, 0, FT_UInt(px));
    // GDI's cell: the OS/2 Windows ascent and descent, each scaled and rounded, no line gap.
    // FreeType's own metrics round outwards and would give taller rows than Windows.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_impl->face, FT_SFNT_OS2));
    const int em = m_impl->face->units_per_EM;
    if (os2 && em > 0) {
        // Rounds to the nearest pixel in integers: an ascent of 1900 in an em of 2048 at 16 pixels
        // is 14.84 and gives 15.
        m_impl->ascent = int((long(os2->usWinAscent) * px * 2 + em) / (2L * em));
        m_impl->descent = int((long(os2->usWinDescent) * px * 2 + em) / (2L * em));
    } else {
        // These metrics are in 1/64 pixel and are rounded up: 909 (14.2 pixels) gives 15. The
        // descender is negative below the baseline, hence the sign change.
        const FT_Size_Metrics& m = m_impl->face->size->metrics;
        m_impl->ascent = int((m.ascender + 63) >> 6);
        m_impl->descent = int((-m.descender + 63) >> 6);
    }
}

int FreeTypePainter::lineHeight()
{
    return m_impl->ascent + m_impl->descent;
}

int FreeTypePainter::textWidth(std::u32string_view text)
{
    long w = 0;
    for (char32_t c : text)
        w += m_impl->advance(c);
    // Rounded up once, after the sum: three advances of 350 make 1050, or 17 pixels, where
    // rounding each one would give 18.
    return int((w + 63) >> 6);
}

void FreeTypePainter::drawText(int x, int y, std::u32string_view text, std::uint32_t colour)
{
    FT_Face face = m_impl->face;
    // y is the top of the row, while glyphs are placed from the baseline.
    const int baseline = y + m_impl->ascent;
    long pen = long(x) << 6;
    const int cr = int(colour >> 16 & 0xFF), cg = int(colour >> 8 & 0xFF), cb = int(colour & 0xFF);
    for (char32_t c : text) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
            continue;
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        // Only the glyph's position is rounded; the pen keeps its fraction, so errors do not add
        // up along the row.
        const int gx = int((pen + 32) >> 6) + g->bitmap_left;
        const int gy = baseline - g->bitmap_top;
        for (unsigned row = 0; row < bm.rows; ++row) {
            const int py = gy + int(row);
            if (py < 0 || py >= m_raster.height)
                continue;
            for (unsigned col = 0; col < bm.width; ++col) {
                const int px = gx + int(col);
                if (px < 0 || px >= m_raster.width)
                    continue;
                // Coverage from 0 to 255. Rows are pitch bytes apart, which can be more than the
                // width.
                const int a = bm.buffer[std::ptrdiff_t(row) * bm.pitch + col];
                if (a == 0)
                    continue;
                std::uint32_t& d =
                    m_raster
                        .pixels[std::size_t(py) * std::size_t(m_raster.width) + std::size_t(px)];
                const int dr = int(d >> 16 & 0xFF), dg = int(d >> 8 & 0xFF), db = int(d & 0xFF);
                // Rounded blend of text over background: black at coverage 128 over white gives (0
                // + 255 * 127 + 127) / 255 = 127, and coverage 255 gives exactly the text colour.
                const auto mix = [a](int s, int t) { return (s * a + t * (255 - a) + 127) / 255; };
                d = (d & 0xFF000000u) | std::uint32_t(mix(cr, dr)) << 16 |
                    std::uint32_t(mix(cg, dg)) << 8 | std::uint32_t(mix(cb, db));
            }
        }
        // Has to follow the blending: on a cache miss advance loads the glyph again into the same
        // slot and replaces the bitmap.
        pen += m_impl->advance(c);
    }
}

} // namespace orvel::thumb
