/*
 * Computes a page's dimensions, changes its settings by copy, and converts it to and from JSON.
 * Named papers come from a portrait table; a custom size overrides them and landscape swaps the
 * sides. fromJson checks the kinds of the values it reads and then passes the page through
 * withinLimits, which repairs sizes and margins, whereas copyWith applies changes as given. The
 * JSON text also serves as the key for hashing.
 */
#include "pagesetup.h"

#include <algorithm>
#include <cmath>

#include <QHash>

#include <stdexcept>

namespace orvel {

namespace PaperSizes {

namespace {
struct Row
{
    const char* name;
    const char* label;
    double width;
    double height;
};
// Indexed by the enum value, so rows must follow the order of PaperSize. Sizes are portrait
// millimetres.
constexpr Row kRows[] = {
    {"a4", "A4", 210, 297},
    {"a5", "A5", 148, 210},
    {"a3", "A3", 297, 420},
    {"letter", "US Letter", 215.9, 279.4},
    {"legal", "US Legal", 215.9, 355.6},
};
} // namespace

const std::array<PaperSize, 5>& all()
{
    static const std::array<PaperSize, 5> list = {PaperSize::a4, PaperSize::a5, PaperSize::a3,
                                                  PaperSize::letter, PaperSize::legal};
    return list;
}

QString name(PaperSize p)
{
    return QString::fromLatin1(kRows[int(p)].name);
}

std::optional<PaperSize> fromName(const QString& n)
{
    for (PaperSize p : all()) {
        if (name(p) == n)
            return p;
    }
    return std::nullopt;
}

QString label(PaperSize p)
{
    return QString::fromLatin1(kRows[int(p)].label);
}

double widthMm(PaperSize p)
{
    return kRows[int(p)].width;
}

double heightMm(PaperSize p)
{
    return kRows[int(p)].height;
}

} // namespace PaperSizes

namespace {

// An absent value keeps the field; a present one replaces it, even with zero or an empty text.
template<typename T>
void take(T& field, const std::optional<T>& value)
{
    if (value)
        field = *value;
}

// A missing key gives 25, but a present null or text throws.
double marginOf(const Json& j, const char* key)
{
    if (!j.contains(key))
        return 25;
    const Json& v = j[key];
    if (!v.is_number())
        throw std::invalid_argument(std::string("page setup: ") + key + " is not a number");
    return v.get<double>();
}

QString textOf(const Json& j, const char* key)
{
    if (!j.contains(key))
        return {};
    const Json& v = j[key];
    if (!v.is_string())
        throw std::invalid_argument(std::string("page setup: ") + key + " is not a text");
    return QString::fromStdString(v.get<std::string>());
}

} // namespace

double PageSetup::paperWidthMm() const
{
    return hasCustomPaper() ? customWidthMm : PaperSizes::widthMm(paper);
}

double PageSetup::paperHeightMm() const
{
    return hasCustomPaper() ? customHeightMm : PaperSizes::heightMm(paper);
}

// Landscape swaps the sides on reading, so the stored size stays as it is: A4 gives 297 wide and
// 210 high.
double PageSetup::widthMm() const
{
    return orientation == PageOrientation::portrait ? paperWidthMm() : paperHeightMm();
}

double PageSetup::heightMm() const
{
    return orientation == PageOrientation::portrait ? paperHeightMm() : paperWidthMm();
}

PageSetup PageSetup::copyWith(const PageSetupChange& c) const
{
    PageSetup p = *this;
    // Choosing a named paper drops the custom size, even if the name is the current one; otherwise
    // the custom dimensions would keep overriding it.
    if (c.paper) {
        p.customWidthMm = 0;
        p.customHeightMm = 0;
    }
    take(p.paper, c.paper);
    take(p.orientation, c.orientation);
    take(p.marginTopMm, c.marginTopMm);
    take(p.marginRightMm, c.marginRightMm);
    take(p.marginBottomMm, c.marginBottomMm);
    take(p.marginLeftMm, c.marginLeftMm);
    take(p.header, c.header);
    take(p.footer, c.footer);
    take(p.pageNumbers, c.pageNumbers);
    return p;
}

Json PageSetup::toJson() const
{
    Json j = Json::object();
    j["paper"] = PaperSizes::name(paper).toStdString();
    j["orientation"] = orientation == PageOrientation::portrait ? "portrait" : "landscape";
    j["marginTopMm"] = marginTopMm;
    j["marginRightMm"] = marginRightMm;
    j["marginBottomMm"] = marginBottomMm;
    j["marginLeftMm"] = marginLeftMm;
    j["header"] = header.toStdString();
    j["footer"] = footer.toStdString();
    j["pageNumbers"] = pageNumbers;
    // Extra keys: a reader that does not know them takes the named stand-in.
    if (hasCustomPaper()) {
        j["paperWidthMm"] = customWidthMm;
        j["paperHeightMm"] = customHeightMm;
    }
    return j;
}

PageSetup PageSetup::withinLimits() const
{
    PageSetup p = *this;
    const auto paperSide = [](double mm) {
        return std::isfinite(mm) && mm >= kMinPaperMm && mm <= kMaxPaperMm;
    };
    // A custom size is valid only as a pair: one bad side clears both. This comes before the
    // fitting below, which uses the resulting dimensions.
    if (!paperSide(p.customWidthMm) || !paperSide(p.customHeightMm)) {
        p.customWidthMm = 0;
        p.customHeightMm = 0;
    }
    // NaN and infinity become 25 because clamping cannot repair NaN. Afterwards the margins are
    // finite and not negative, as fit needs.
    for (double* m : {&p.marginTopMm, &p.marginRightMm, &p.marginBottomMm, &p.marginLeftMm})
        *m = std::isfinite(*m) ? std::clamp(*m, 0.0, kMaxMarginMm) : 25.0;
    const auto fit = [](double extent, double& a, double& b) {
        // Opposite margins share what kMinTextMm leaves. With 100 mm of room, 50 and 70 scale by
        // 100/120 to 41.67 and 58.33, then round down to 41.6 and 58.3.
        const double room = extent - kMinTextMm;
        // The second test avoids a division by zero when the room is negative and both margins are
        // 0.
        if (a + b > room && a + b > 0) {
            const double scale = std::max(0.0, room) / (a + b);
            // Rounding down to tenths keeps the sum within the room; the 1e-6 stops a product a
            // hair below a whole tenth from losing 0.1 mm.
            a = std::floor(a * scale * 10 + 1e-6) / 10;
            b = std::floor(b * scale * 10 + 1e-6) / 10;
        }
    };
    // widthMm() and heightMm() follow the orientation, so margins are fitted to the page as
    // turned.
    fit(p.widthMm(), p.marginLeftMm, p.marginRightMm);
    fit(p.heightMm(), p.marginTopMm, p.marginBottomMm);
    return p;
}

PageSetup PageSetup::fromJson(const Json& j)
{
    if (!j.is_object())
        throw std::invalid_argument("page setup: not an object");
    PageSetup p;
    if (j.contains("paper")) {
        const Json& v = j["paper"];
        if (!v.is_string() && !v.is_null())
            throw std::invalid_argument("page setup: paper is not a text");
        // An unknown name falls back to A4, while null leaves the default paper.
        if (v.is_string())
            p.paper = PaperSizes::fromName(QString::fromStdString(v.get<std::string>()))
                          .value_or(PaperSize::a4);
    }
    if (j.contains("orientation")) {
        const Json& v = j["orientation"];
        if (!v.is_string() && !v.is_null())
            throw std::invalid_argument("page setup: orientation is not a text");
        // Null, or any text other than "landscape", means portrait.
        p.orientation = v.is_string() && v.get<std::string>() == "landscape"
                            ? PageOrientation::landscape
                            : PageOrientation::portrait;
    }
    p.marginTopMm = marginOf(j, "marginTopMm");
    p.marginRightMm = marginOf(j, "marginRightMm");
    p.marginBottomMm = marginOf(j, "marginBottomMm");
    p.marginLeftMm = marginOf(j, "marginLeftMm");
    p.header = textOf(j, "header");
    p.footer = textOf(j, "footer");
    if (j.contains("pageNumbers")) {
        if (!j["pageNumbers"].is_boolean())
            throw std::invalid_argument("page setup: pageNumbers is not a boolean");
        p.pageNumbers = j["pageNumbers"].get<bool>();
    }
    // Both keys must be present, so marginOf's default of 25 cannot become a paper side; a lone
    // key is ignored.
    if (j.contains("paperWidthMm") && j.contains("paperHeightMm")) {
        p.customWidthMm = marginOf(j, "paperWidthMm");
        p.customHeightMm = marginOf(j, "paperHeightMm");
    }
    return p.withinLimits();
}

// The dimensions are already turned, so no orientation is sent: A4 in landscape gives widthMm 297
// and heightMm 210.
Json PageSetup::toPageArgs() const
{
    Json j = Json::object();
    j["widthMm"] = widthMm();
    j["heightMm"] = heightMm();
    j["marginTopMm"] = marginTopMm;
    j["marginRightMm"] = marginRightMm;
    j["marginBottomMm"] = marginBottomMm;
    j["marginLeftMm"] = marginLeftMm;
    return j;
}

Json PageSetup::toHeaderFooterArgs() const
{
    Json j = Json::object();
    j["header"] = header.toStdString();
    j["footer"] = footer.toStdString();
    j["pageNumbers"] = pageNumbers;
    return j;
}

// Pages with the same JSON share a key, and so a hash for a given seed. A field left out of toJson
// would not tell two pages apart here.
QString PageSetup::key() const
{
    return QString::fromStdString(toJson().dump());
}

size_t qHash(const PageSetup& page, size_t seed)
{
    return ::qHash(page.key(), seed);
}

} // namespace orvel
