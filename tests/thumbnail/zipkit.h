#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::thumb::test {

// Raw DEFLATE by zlib, the reference the inflater is checked against.
std::string deflateRaw(std::string_view data, int level = 6);

struct ZipEntry
{
    std::string name;
    std::string data;
    // 0 stored, 8 deflated, anything else written as is with the data stored.
    int method = 8;
};

// A plain ZIP archive: local headers, central directory, end record.
std::string zipOf(const std::vector<ZipEntry>& entries);

// A native package holding this HTML as "document.html".
std::string packageOf(std::string_view html, int method = 8);

inline std::span<const std::uint8_t> bytesOf(const std::string& s)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Writes a deflate stream bit by bit, least significant bit first, for streams zlib would
// never produce.
class BitWriter
{
public:
    void bits(std::uint32_t value, int count);
    // Huffman codes go most significant bit first.
    void code(std::uint32_t code, int length);
    // A literal or end-of-block in the fixed code.
    void fixedLiteral(int symbol);
    std::string finish();

private:
    std::string m_out;
    std::uint32_t m_acc = 0;
    int m_count = 0;
};

} // namespace orvel::thumb::test
