#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace orvel {

// Truecolour PNG from BGRA pixels: "Sub" filter on every row, one zlib stream at level 6.
// Fast enough for page pictures, where filter choice would cost more than it saves.
class PngEncoder final
{
public:
    // pixels: height rows of width BGRA pixels, top-down, each row bytesPerLine bytes apart
    // (0 means packed rows). The alpha byte is dropped.
    static QByteArray fromBgra(const uchar* pixels, int width, int height,
                               qsizetype bytesPerLine = 0);

    // Length, type, data, CRC-32 of type and data.
    static QByteArray chunk(const char type[4], QByteArrayView data);
    static uint32_t crc32(QByteArrayView bytes);
};

} // namespace orvel
