/*
 * Decodes a raw DEFLATE stream into a string bounded by the caller's limit. inflateRaw gives its
 * output string to an Inflater, which reads block headers through one BitReader and sends each
 * block down the stored, fixed or dynamic path; the two compressed paths meet in codes(), which
 * turns Huffman symbols into literals and back-references. The output doubles as the history
 * window. Errors, exhausted input and the limit all throw Stop, and since the string belongs to
 * inflateRaw, bytes written before the throw survive.
 */
#include "inflate.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <vector>

namespace orvel::thumb {

namespace {

constexpr int kMaxBits = 15;

// Ends decoding; caught in inflateRaw and never seen by callers.
struct Stop
{
};

class BitReader
{
public:
    explicit BitReader(std::span<const std::uint8_t> in) : m_in(in) {}

    // Peeks up to 32 bits; past the end the missing bits read as zero, and take() catches it.
    std::uint32_t peek(int n)
    {
        // New bytes join above the bits already held, so the lowest bit is the next one in the
        // stream. A load ends with at most n + 7 bits, well within the 64-bit buffer.
        while (m_count < n) {
            const std::uint64_t byte = m_pos < m_in.size() ? m_in[m_pos] : 0;
            ++m_pos;
            m_buffer |= byte << m_count;
            m_count += 8;
        }
        return std::uint32_t(m_buffer & ((std::uint64_t(1) << n) - 1));
    }

    // At least n bits must have been peeked first. With 10 input bytes and m_pos at 12, 16
    // buffered bits are padding: a count of 16 is fine, 15 means a padding bit was used. Checking
    // here and not in peek() lets decode() look 15 bits ahead near the end of the input.
    void drop(int n)
    {
        m_buffer >>= n;
        m_count -= n;
        // Bytes fetched beyond the input that are really consumed mean the input ran out.
        if (m_pos > m_in.size() && (m_pos - m_in.size()) * 8 > std::size_t(m_count))
            throw Stop{};
    }

    std::uint32_t take(int n)
    {
        if (n == 0)
            return 0;
        const std::uint32_t v = peek(n);
        drop(n);
        return v;
    }

    // Stored blocks start at a byte boundary.
    void alignToByte() { drop(m_count % 8); }

    // Whole bytes after alignment; the bit buffer holds at most a few of them.
    std::uint8_t byte() { return std::uint8_t(take(8)); }

    // Copies up to n raw bytes straight from the input once the bit buffer is drained.
    std::size_t remainingBytes() const
    {
        return m_pos >= m_in.size() ? 0 : m_in.size() - m_pos;
    }
    bool bufferEmpty() const { return m_count == 0; }
    const std::uint8_t* raw() const { return m_in.data() + m_pos; }
    void skipRaw(std::size_t n) { m_pos += n; }

private:
    std::span<const std::uint8_t> m_in;
    std::size_t m_pos = 0;
    std::uint64_t m_buffer = 0;
    int m_count = 0;
};

// Canonical Huffman code decoded through one table indexed by the next 15 input bits
// (bit-reversed codes): entry = symbol << 4 | length, 0 for bit patterns no code uses.
class Huffman
{
public:
    // False when the lengths over-subscribe the code space. Incomplete codes are allowed (a
    // single distance code is legal); their unused patterns decode as errors.
    bool build(const std::uint8_t* lengths, int count)
    {
        std::array<int, kMaxBits + 1> perLength{};
        for (int i = 0; i < count; ++i)
            ++perLength[lengths[i]];
        // Symbols of length 0 have no code; counting them would shift the first code of every
        // length.
        perLength[0] = 0;
        // left is the number of codes still free at each length: it doubles with every bit and
        // loses those assigned. Three symbols of length 1 give 2 - 3 = -1, so the lengths are
        // refused.
        int left = 1;
        for (int len = 1; len <= kMaxBits; ++len) {
            left = left * 2 - perLength[len];
            if (left < 0)
                return false;
        }
        // next holds the first code of each length. For lengths 2, 1, 3, 3 that is 0 for one bit,
        // 10 for two and 110 for three; symbols of equal length then take consecutive codes in
        // symbol order.
        std::array<int, kMaxBits + 2> next{};
        int code = 0;
        for (int len = 1; len <= kMaxBits; ++len) {
            code = (code + perLength[len - 1]) << 1;
            next[len] = code;
        }
        m_table.assign(std::size_t(1) << kMaxBits, 0);
        for (int sym = 0; sym < count; ++sym) {
            const int len = lengths[sym];
            if (len == 0)
                continue;
            const int c = next[len]++;
            int reversed = 0;
            for (int b = 0; b < len; ++b)
                reversed |= ((c >> b) & 1) << (len - 1 - b);
            const std::uint16_t entry = std::uint16_t(sym << 4 | len);
            // The index bits above the code belong to whatever follows it, so each combination of
            // them gets the same entry. Code 10 is reversed to 01 and fills indexes 1, 5, 9 and so
            // on in steps of 4.
            for (int fill = reversed; fill < (1 << kMaxBits); fill += 1 << len)
                m_table[std::size_t(fill)] = entry;
        }
        return true;
    }

    // The low four bits of an entry are the code length, so only the code's own bits are consumed
    // and the rest of the peek stays buffered. Used entries are nonzero because their length is at
    // least 1.
    int decode(BitReader& bits) const
    {
        const std::uint16_t entry = m_table[bits.peek(kMaxBits)];
        if (entry == 0)
            throw Stop{};
        bits.drop(entry & 15);
        return entry >> 4;
    }

private:
    std::vector<std::uint16_t> m_table;
};

constexpr std::array<std::uint16_t, 29> kLengthBase = {
    3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
    35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistBase = {
    1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193,
    257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                     4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                     9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

struct FixedTables
{
    Huffman lit;
    Huffman dist;
};

// Built once per process by whichever thread asks first.
const FixedTables& fixedTables()
{
    static const FixedTables tables = [] {
        FixedTables t;
        // Symbols 286 and 287 get lengths because the fixed code is complete only with all 288;
        // codes() rejects them if they turn up.
        std::array<std::uint8_t, 288> lit{};
        for (int i = 0; i < 288; ++i)
            lit[std::size_t(i)] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
        std::array<std::uint8_t, 30> dist{};
        dist.fill(5);
        t.lit.build(lit.data(), 288);
        t.dist.build(dist.data(), 30);
        return t;
    }();
    return tables;
}

class Inflater
{
public:
    Inflater(std::span<const std::uint8_t> in, std::size_t limit, std::string& out)
        : m_bits(in), m_limit(limit), m_out(out)
    {
    }

    void run()
    {
        bool last = false;
        while (!last) {
            last = m_bits.take(1) != 0;
            switch (m_bits.take(2)) {
            case 0:
                stored();
                break;
            case 1:
                codes(fixedTables().lit, fixedTables().dist);
                break;
            case 2:
                dynamic();
                break;
            default:
                throw Stop{};
            }
        }
    }

private:
    void put(char c)
    {
        if (m_out.size() >= m_limit)
            throw Stop{};
        m_out.push_back(c);
    }

    void stored()
    {
        m_bits.alignToByte();
        std::size_t len = m_bits.byte();
        len |= std::size_t(m_bits.byte()) << 8;
        // The one's complement that follows is not compared.
        m_bits.byte();
        m_bits.byte();
        // Huffman decoding may have fetched bytes of this block ahead, so those are used up first.
        // Only with an empty buffer does raw() point at the next unread byte.
        while (len > 0 && !m_bits.bufferEmpty()) {
            put(char(m_bits.byte()));
            --len;
        }
        const std::size_t avail = m_bits.remainingBytes();
        // Cannot wrap, as neither put() nor this block lets the output grow past the limit.
        const std::size_t room = m_limit - m_out.size();
        const std::size_t n = std::min({len, avail, room});
        m_out.append(reinterpret_cast<const char*>(m_bits.raw()), n);
        m_bits.skipRaw(n);
        if (n < len)
            throw Stop{};
    }

    void dynamic()
    {
        // The fields can reach 288 and 32, more than the lengths array below has room for, hence
        // the check.
        const int nlen = int(m_bits.take(5)) + 257;
        const int ndist = int(m_bits.take(5)) + 1;
        const int ncode = int(m_bits.take(4)) + 4;
        if (nlen > 286 || ndist > 30)
            throw Stop{};
        static constexpr std::array<std::uint8_t, 19> order = {
            16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        std::array<std::uint8_t, 19> codeLengths{};
        for (int i = 0; i < ncode; ++i)
            codeLengths[order[std::size_t(i)]] = std::uint8_t(m_bits.take(3));
        Huffman lencode;
        if (!lencode.build(codeLengths.data(), 19))
            throw Stop{};

        // Literal and distance lengths form one run, since a repeat may start in the first set and
        // end in the second. They are split at nlen afterwards.
        std::array<std::uint8_t, 286 + 30> lengths{};
        int index = 0;
        while (index < nlen + ndist) {
            int sym = lencode.decode(m_bits);
            if (sym < 16) {
                lengths[std::size_t(index++)] = std::uint8_t(sym);
                continue;
            }
            std::uint8_t value = 0;
            int repeat = 0;
            if (sym == 16) {
                if (index == 0)
                    throw Stop{};
                value = lengths[std::size_t(index - 1)];
                repeat = 3 + int(m_bits.take(2));
            } else if (sym == 17) {
                repeat = 3 + int(m_bits.take(3));
            } else {
                repeat = 11 + int(m_bits.take(7));
            }
            // Checked before writing, which keeps index inside the array: with 5 lengths to go, a
            // repeat of 11 ends decoding.
            if (index + repeat > nlen + ndist)
                throw Stop{};
            while (repeat-- > 0)
                lengths[std::size_t(index++)] = value;
        }
        // Without a code for 256 the block could never end.
        if (lengths[256] == 0)
            throw Stop{};
        if (!m_lit.build(lengths.data(), nlen) || !m_dist.build(lengths.data() + nlen, ndist))
            throw Stop{};
        codes(m_lit, m_dist);
    }

    void codes(const Huffman& lit, const Huffman& dist)
    {
        for (;;) {
            const int sym = lit.decode(m_bits);
            if (sym < 256) {
                put(char(sym));
                continue;
            }
            if (sym == 256)
                return;
            // Symbol 266 gives index 9: base 13 and one extra bit, so a length of 13 or 14.
            const int li = sym - 257;
            if (li >= 29)
                throw Stop{};
            const std::size_t len =
                kLengthBase[std::size_t(li)] + m_bits.take(kLengthExtra[std::size_t(li)]);
            const int di = dist.decode(m_bits);
            if (di >= 30)
                throw Stop{};
            const std::size_t d =
                kDistBase[std::size_t(di)] + m_bits.take(kDistExtra[std::size_t(di)]);
            if (d > m_out.size())
                throw Stop{};
            // Overlapping copies repeat what they have just written, so go byte by byte.
            for (std::size_t i = 0; i < len; ++i)
                put(m_out[m_out.size() - d]);
        }
    }

    BitReader m_bits;
    std::size_t m_limit;
    std::string& m_out;
    Huffman m_lit;
    Huffman m_dist;
};

} // namespace

std::string inflateRaw(std::span<const std::uint8_t> in, std::size_t limit)
{
    std::string out;
    // Only a first guess at the size, capped by the limit; the string still grows when the data
    // expands further.
    out.reserve(std::min<std::size_t>(limit, in.size() * 4 + 1024));
    try {
        Inflater(in, limit, out).run();
    } catch (const Stop&) {
    }
    return out;
}

} // namespace orvel::thumb
