/*
 * Checks the PNG encoder from both ends: exact bytes for tiny inputs, then a round trip through
 * Qt's own decoder for larger images. The helpers split an encoded file into chunks, checking each
 * checksum on the way, and unpack the compressed rows so that filtering can be compared byte by
 * byte. Input pixels are four bytes in blue, green, red, alpha order; the output keeps only red,
 * green and blue.
 */
#include "pngencoder.h"

#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

quint32 bigEndian(const QByteArray& bytes, qsizetype at)
{
    // Without the uchar casts, a byte such as 0xAE could be sign-extended where char is signed and
    // overwrite the higher bits.
    return quint32(uchar(bytes[at])) << 24 | quint32(uchar(bytes[at + 1])) << 16
           | quint32(uchar(bytes[at + 2])) << 8 | quint32(uchar(bytes[at + 3]));
}

struct Chunk
{
    QByteArray type;
    QByteArray data;
};

QList<Chunk> chunksOf(const QByteArray& png)
{
    QList<Chunk> chunks;
    // Starts after the 8-byte signature; 12 is the length, type and checksum around the data. A
    // 13-byte IHDR at 8 has its checksum at 29, and the next chunk starts at 33.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = bigEndian(png, at);
        chunks.append({png.mid(at + 4, 4), png.mid(at + 8, length)});
        // The checksum covers type and data but not the length field.
        EXPECT_EQ(bigEndian(png, at + 8 + length), PngEncoder::crc32(png.mid(at + 4, 4 + length)));
        at += 12 + length;
    }
    return chunks;
}

// The raw filtered rows: qUncompress wants the expected size in front of the zlib stream.
QByteArray inflate(const QByteArray& zlibStream, quint32 size)
{
    QByteArray framed;
    for (const int shift : {24, 16, 8, 0})
        framed.append(char(size >> shift));
    return qUncompress(framed + zlibStream);
}

} // namespace

TEST(PngEncoder, CrcAndChunks)
{
    // The standard check value, the empty input and a single byte (the table's first entry).
    EXPECT_EQ(PngEncoder::crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(PngEncoder::crc32({}), 0u);
    EXPECT_EQ(PngEncoder::crc32(QByteArray(1, '\0')), 0xD202EF8Du);
    EXPECT_EQ(PngEncoder::chunk("IEND", {}),
              QByteArray("\x00\x00\x00\x00IEND\xAE\x42\x60\x82", 12));
}

TEST(PngEncoder, TwoRedPixels)
{
    const uchar red[8] = {0, 0, 255, 255, 0, 0, 255, 255}; // BGRA
    const QByteArray png = PngEncoder::fromBgra(red, 2, 1);
    EXPECT_TRUE(png.startsWith(QByteArray("\x89PNG\r\n\x1a\n")));
    EXPECT_TRUE(png.endsWith(QByteArray("\x00\x00\x00\x00IEND\xAE\x42\x60\x82", 12)));

    const QList<Chunk> chunks = chunksOf(png);
    ASSERT_EQ(chunks.size(), 3);
    EXPECT_EQ(chunks[0].type, "IHDR");
    // Width 2, height 1, 8 bits per sample, colour type 2 (RGB without alpha). The explicit 13
    // keeps the zero bytes, which would otherwise end the string.
    EXPECT_EQ(chunks[0].data, QByteArray("\0\0\0\x02\0\0\0\x01\x08\x02\0\0\0", 13));
    EXPECT_EQ(chunks[1].type, "IDAT");
    // zlib header of a level-6 stream: deflate, 32 KiB window, default level.
    EXPECT_EQ(uchar(chunks[1].data[0]), 0x78);
    EXPECT_EQ(uchar(chunks[1].data[1]), 0x9C);
    // One filter byte plus two RGB pixels. Filter 1 stores differences from the pixel to the left:
    // FF 00 00 first, then zeros for the identical second pixel.
    EXPECT_EQ(inflate(chunks[1].data, 7), QByteArray("\x01\xFF\0\0\0\0\0", 7));
    EXPECT_EQ(chunks[2].type, "IEND");
}

TEST(PngEncoder, DecodesToTheSamePixels)
{
    struct Case
    {
        int width;
        int height;
        bool padded;
    };
    // Odd sizes, and a source whose rows are padded like a cropped bitmap's.
    const QList<Case> cases = {{1, 1, false}, {3, 7, false}, {257, 31, true}, {640, 480, false}};
    QRandomGenerator random(42);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const qsizetype stride = qsizetype(c.width) * 4 + (c.padded ? 12 : 0);
        // The filler stays in the row padding, so reading padding as pixels would show up as wrong
        // colours.
        QByteArray pixels(stride * c.height, '\x5A');
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                uchar* p = reinterpret_cast<uchar*>(pixels.data()) + y * stride + x * 4;
                // Smooth areas and noise, so both long matches and literals occur.
                const bool noisy = (x / 16 + y / 16) % 2;
                p[0] = noisy ? uchar(random.bounded(256)) : uchar(x);
                p[1] = noisy ? uchar(random.bounded(256)) : uchar(y * 3);
                p[2] = noisy ? uchar(random.bounded(256)) : uchar(x + y);
                p[3] = uchar(random.bounded(256)); // dropped
            }
        }
        const uchar* bits = reinterpret_cast<const uchar*>(pixels.constData());
        // Tightly packed rows pass a stride of 0, so this also covers the encoder deriving width *
        // 4 itself.
        const QByteArray png
            = PngEncoder::fromBgra(bits, c.width, c.height, c.padded ? stride : 0);
        const QImage decoded = QImage::fromData(png, "PNG");
        ASSERT_FALSE(decoded.isNull());
        ASSERT_EQ(decoded.size(), QSize(c.width, c.height));
        EXPECT_FALSE(decoded.hasAlphaChannel());
        int wrong = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const uchar* p = bits + y * stride + x * 4;
                wrong += decoded.pixel(x, y) != qRgb(p[2], p[1], p[0]) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_THROW(PngEncoder::fromBgra(nullptr, 0, 5), std::invalid_argument);
}
