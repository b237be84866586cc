#pragma once

#include "json.h"

#include <QString>

#include <array>
#include <optional>

namespace orvel {

enum class PaperSize { a4, a5, a3, letter, legal };
enum class PageOrientation { portrait, landscape };

namespace PaperSizes {
const std::array<PaperSize, 5>& all();
QString name(PaperSize p);               // "a4", …, "legal"
std::optional<PaperSize> fromName(const QString& name);
QString label(PaperSize p);              // "A4"; US sizes through S in screens
double widthMm(PaperSize p);             // portrait width
double heightMm(PaperSize p);            // portrait height
} // namespace PaperSizes

struct PageSetupChange;

// Fields inside a header's or footer's text, shown as the sheet's number and the number of
// sheets, and written back as fields ("Page {PAGE} of {NUMPAGES}").
namespace PageFields {
inline const QString page = QStringLiteral("{PAGE}");
inline const QString count = QStringLiteral("{NUMPAGES}");
} // namespace PageFields

// A document's page: paper, orientation, margins in millimetres, header, footer, page numbers.
struct PageSetup
{
    PaperSize paper = PaperSize::a4;
    PageOrientation orientation = PageOrientation::portrait;
    double marginTopMm = 25;
    double marginRightMm = 25;
    double marginBottomMm = 25;
    double marginLeftMm = 25;
    QString header;
    QString footer;
    bool pageNumbers = false;
    // A paper of its own size, none of the five named ones (a 140 × 210 mm booklet): its
    // portrait width and height in millimetres, 0 when the paper is a named one. paper then
    // names a stand-in for readers that only know the named papers.
    double customWidthMm = 0;
    double customHeightMm = 0;

    bool hasCustomPaper() const { return customWidthMm > 0 && customHeightMm > 0; }
    // The paper's portrait width and height.
    double paperWidthMm() const;
    double paperHeightMm() const;
    // The page's, in its orientation.
    double widthMm() const;
    double heightMm() const;
    static constexpr double kMinPaperMm = 50;
    static constexpr double kMaxPaperMm = 1000;

    // A named paper given in the change replaces a custom one.
    PageSetup copyWith(const PageSetupChange& change) const;
    // Margins as the margins dialog allows them: each 0–100 mm (a value that is no number
    // becomes the default 25 mm), and shrunk in proportion where they would leave a text area
    // under 30 mm across or down; a custom paper outside 50–1000 mm on a side is dropped for
    // the named one. Every page setup read from a file goes through it.
    PageSetup withinLimits() const;
    static constexpr double kMaxMarginMm = 100;
    static constexpr double kMinTextMm = 30;

    Json toJson() const;
    // Missing or unknown values take their defaults; a present value of the wrong kind throws
    // std::invalid_argument.
    static PageSetup fromJson(const Json& json);
    Json toPageArgs() const;
    Json toHeaderFooterArgs() const;

    // Equality and hash go through the JSON text, so reals compare by their decimal text.
    QString key() const;
    bool operator==(const PageSetup& other) const { return key() == other.key(); }
};

struct PageSetupChange
{
    std::optional<PaperSize> paper;
    std::optional<PageOrientation> orientation;
    std::optional<double> marginTopMm;
    std::optional<double> marginRightMm;
    std::optional<double> marginBottomMm;
    std::optional<double> marginLeftMm;
    std::optional<QString> header;
    std::optional<QString> footer;
    std::optional<bool> pageNumbers;
};

size_t qHash(const PageSetup& page, size_t seed = 0);

} // namespace orvel

template<>
struct std::hash<orvel::PageSetup>
{
    size_t operator()(const orvel::PageSetup& p) const noexcept { return orvel::qHash(p); }
};
