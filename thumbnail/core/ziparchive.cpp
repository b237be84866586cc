/*
 * Finds one named entry in a ZIP archive held in memory and returns its content, cut at a limit.
 * extractEntry locates the end record from the back, walks the central directory it points to, and
 * follows the matching entry to its local header and data. Reader's accessors check nothing
 * themselves, so a size check has to come before their use.
 */
#include "ziparchive.h"

#include "inflate.h"

#include <algorithm>

namespace orvel::thumb {

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint64_t kEndSize = 22;
constexpr std::uint64_t kEndSearch = kEndSize + 65535;
constexpr std::uint64_t kCentralSize = 46;
constexpr std::uint64_t kLocalSize = 30;

// Every offset below is 64-bit and checked against the size before it is read, so 32-bit
// fields added together can neither wrap nor point outside the buffer.
class Reader
{
public:
    explicit Reader(std::span<const std::uint8_t> b) : m_b(b) {}

    std::uint64_t size() const { return m_b.size(); }
    // Compares by subtraction, so at + n is never formed and cannot wrap.
    bool fits(std::uint64_t at, std::uint64_t n) const { return at <= size() && n <= size() - at; }

    std::uint16_t u16(std::uint64_t at) const
    {
        return std::uint16_t(m_b[at] | m_b[at + 1] << 8);
    }
    std::uint32_t u32(std::uint64_t at) const
    {
        return std::uint32_t(m_b[at]) | std::uint32_t(m_b[at + 1]) << 8 |
               std::uint32_t(m_b[at + 2]) << 16 | std::uint32_t(m_b[at + 3]) << 24;
    }
    std::string_view text(std::uint64_t at, std::uint64_t n) const
    {
        return {reinterpret_cast<const char*>(m_b.data() + at), std::size_t(n)};
    }
    std::span<const std::uint8_t> bytes(std::uint64_t at, std::uint64_t n) const
    {
        return m_b.subspan(std::size_t(at), std::size_t(n));
    }

private:
    std::span<const std::uint8_t> m_b;
};

// Needs at least 22 bytes, or the start would wrap. A comment of up to 65535 bytes may follow the
// record, which sets how far back to look. The test against lowest precedes the decrement because
// at is unsigned and may be 0.
std::optional<std::uint64_t> findEndRecord(const Reader& r)
{
    const std::uint64_t lowest = r.size() > kEndSearch ? r.size() - kEndSearch : 0;
    for (std::uint64_t at = r.size() - kEndSize;; --at) {
        if (r.u32(at) == kEndSignature)
            return at;
        if (at == lowest)
            return std::nullopt;
    }
}

} // namespace

std::optional<std::string> extractEntry(std::span<const std::uint8_t> zip, std::string_view name,
                                        std::size_t limit)
{
    const Reader r(zip);
    if (r.size() < kEndSize)
        return std::nullopt;
    const auto end = findEndRecord(r);
    if (!end)
        return std::nullopt;
    const unsigned entries = r.u16(*end + 10);
    std::uint64_t at = r.u32(*end + 16);

    for (unsigned i = 0; i < entries; ++i) {
        if (!r.fits(at, kCentralSize) || r.u32(at) != kCentralSignature)
            return std::nullopt;
        const std::uint64_t nameLen = r.u16(at + 28);
        if (!r.fits(at + kCentralSize, nameLen))
            return std::nullopt;
        if (r.text(at + kCentralSize, nameLen) != name) {
            // Name, extra field and comment follow the fixed part, each with its own length. The
            // new offset is checked at the top of the loop.
            at += kCentralSize + nameLen + r.u16(at + 30) + r.u16(at + 32);
            continue;
        }
        const unsigned method = r.u16(at + 10);
        const std::uint64_t compressed = r.u32(at + 20);
        const std::uint64_t local = r.u32(at + 42);
        if (!r.fits(local, kLocalSize) || r.u32(local) != kLocalSignature)
            return std::nullopt;
        // The local header has its own name and extra lengths, which may differ from the central
        // ones, so the data start is worked out from them.
        const std::uint64_t data = local + kLocalSize + r.u16(local + 26) + r.u16(local + 28);
        if (data > r.size())
            return std::nullopt;
        // A size larger than what is left is cut at the end of the buffer; the check above keeps
        // the subtraction from wrapping.
        const auto payload = r.bytes(data, std::min(compressed, r.size() - data));
        std::string out;
        if (method == 8)
            out = inflateRaw(payload, limit);
        else if (method == 0)
            out.assign(reinterpret_cast<const char*>(payload.data()),
                       std::min<std::size_t>(payload.size(), limit));
        else
            return std::nullopt;
        // inflateRaw reports no errors, so empty output counts as unreadable, even for an entry
        // that really is empty.
        if (out.empty())
            return std::nullopt;
        return out;
    }
    return std::nullopt;
}

} // namespace orvel::thumb
