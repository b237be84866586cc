/*
 * Builds ZIP packages and raw deflate data in memory as test input. packageOf names the entries of
 * a document package, zipOf frames them with headers and a directory, and deflateRaw compresses
 * those that use method 8. BitWriter is separate: it assembles a deflate stream bit by bit for
 * cases zlib would not produce on request.
 */
#include "zipkit.h"

#include <zlib.h>

#include <stdexcept>

namespace orvel::thumb::test {

namespace {

// ZIP numbers are little-endian: 0x1234 is written as 34 12.
void put16(std::string& s, unsigned v)
{
    s.push_back(char(v & 0xFF));
    s.push_back(char(v >> 8 & 0xFF));
}

void put32(std::string& s, std::uint32_t v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

} // namespace

std::string deflateRaw(std::string_view data, int level)
{
    z_stream z{};
    // Negative window bits select raw deflate with a 32 KB window and no zlib header or checksum,
    // as ZIP entries require.
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound covers the worst case, so one call with Z_FINISH can complete the stream.
    std::string out(deflateBound(&z, uLong(data.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int r = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    // Released before the result is checked, so the throw below does not leak zlib's state.
    deflateEnd(&z);
    if (r != Z_STREAM_END)
        throw std::runtime_error("deflate");
    return out;
}

std::string zipOf(const std::vector<ZipEntry>& entries)
{
    std::string body, central;
    for (const ZipEntry& e : entries) {
        const std::string payload = e.method == 8 ? deflateRaw(e.data) : e.data;
        const auto crc = std::uint32_t(
            crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), uInt(e.data.size())));
        // Taken before the local header is appended, since the directory must point at that
        // header. With method 0, packageOf puts document.html at 30 + 8 + 24 = 62.
        const auto offset = std::uint32_t(body.size());
        put32(body, 0x04034b50);
        put16(body, 20);
        put16(body, 0);
        put16(body, unsigned(e.method));
        put32(body, 0);
        put32(body, crc);
        put32(body, std::uint32_t(payload.size()));
        put32(body, std::uint32_t(e.data.size()));
        put16(body, unsigned(e.name.size()));
        put16(body, 0);
        body += e.name;
        body += payload;

        // The fixed part is 46 bytes with the offset at byte 42, the field that the fuzz test
        // overwrites.
        put32(central, 0x02014b50);
        put16(central, 20);
        put16(central, 20);
        put16(central, 0);
        put16(central, unsigned(e.method));
        put32(central, 0);
        put32(central, crc);
        put32(central, std::uint32_t(payload.size()));
        put32(central, std::uint32_t(e.data.size()));
        put16(central, unsigned(e.name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, offset);
        central += e.name;
    }
    std::string zip = body + central;
    put32(zip, 0x06054b50);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, unsigned(entries.size()));
    put16(zip, unsigned(entries.size()));
    put32(zip, std::uint32_t(central.size()));
    put32(zip, std::uint32_t(body.size()));
    put16(zip, 0);
    return zip;
}

std::string packageOf(std::string_view html, int method)
{
    return zipOf({{"mimetype", "application/x-orvel-word", method},
                  {"document.html", std::string(html), method},
                  {"meta.json", "{\"version\":1}", method}});
}

// Fills each byte from its lowest bit: 1 in one bit followed by 2 in two bits gives binary 101.
void BitWriter::bits(std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i) {
        m_acc |= (value >> i & 1) << m_count;
        if (++m_count == 8) {
            m_out.push_back(char(m_acc));
            m_acc = 0;
            m_count = 0;
        }
    }
}

// Deflate packs Huffman codes from their highest bit, the reverse of other fields.
void BitWriter::code(std::uint32_t code, int length)
{
    for (int i = length - 1; i >= 0; --i)
        bits(code >> i & 1, 1);
}

// Follows deflate's fixed code table: 'a' (97) becomes 0x91 in 8 bits, and the end marker 256
// becomes seven zero bits.
void BitWriter::fixedLiteral(int symbol)
{
    if (symbol < 144)
        code(std::uint32_t(0x30 + symbol), 8);
    else if (symbol < 256)
        code(std::uint32_t(0x190 + symbol - 144), 9);
    else if (symbol < 280)
        code(std::uint32_t(symbol - 256), 7);
    else
        code(std::uint32_t(0xC0 + symbol - 280), 8);
}

std::string BitWriter::finish()
{
    // A partial last byte is padded with zero bits.
    if (m_count > 0)
        m_out.push_back(char(m_acc));
    m_acc = 0;
    m_count = 0;
    return std::move(m_out);
}

} // namespace orvel::thumb::test
