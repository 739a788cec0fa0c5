#include "gif.h"

#include <algorithm>
#include <cstdint>

namespace art {

namespace {

void put16(QByteArray& out, int v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}

// LZW without compression: 9-bit codes throughout, a clear code before the table would grow past
// 9 bits. Every decoder accepts this; the files are small anyway.
QByteArray lzw_uncompressed(const std::vector<uint8_t>& indices) {
    constexpr int CLEAR = 256, END = 257, BITS = 9, RUN = 254;
    QByteArray data;
    uint32_t acc = 0;
    int nbits = 0;
    auto put_code = [&](int code) {
        acc |= static_cast<uint32_t>(code) << nbits;
        nbits += BITS;
        while (nbits >= 8) {
            data.append(static_cast<char>(acc & 0xFF));
            acc >>= 8;
            nbits -= 8;
        }
    };
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i % RUN == 0) put_code(CLEAR);
        put_code(indices[i]);
    }
    put_code(END);
    if (nbits > 0) data.append(static_cast<char>(acc & 0xFF));
    // Sub-blocks of at most 255 bytes, then the block terminator.
    QByteArray out;
    out.append(static_cast<char>(8)); // minimum code size
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const qsizetype n = std::min<qsizetype>(255, data.size() - i);
        out.append(static_cast<char>(n));
        out.append(data.mid(i, n));
    }
    out.append(static_cast<char>(0));
    return out;
}

} // namespace

QByteArray gif_encode(const std::vector<QImage>& frames, int delay_cs, const QColor& matte) {
    if (frames.empty()) return {};
    const int w = frames.front().width(), h = frames.front().height();
    // Palette: index 0 transparent, 1..255 a ramp from the matte to white.
    QColor palette[256];
    palette[0] = matte;
    for (int i = 1; i < 256; ++i) {
        const double t = (i - 1) / 254.0;
        palette[i] =
            QColor::fromRgbF(matte.redF() + (1 - matte.redF()) * t, matte.greenF() + (1 - matte.greenF()) * t,
                             matte.blueF() + (1 - matte.blueF()) * t);
    }
    QByteArray out("GIF89a");
    put16(out, w);
    put16(out, h);
    out.append(static_cast<char>(0xF7)); // global colour table, 8 bits, 256 entries
    out.append(static_cast<char>(0));    // background index
    out.append(static_cast<char>(0));    // aspect
    for (const QColor& c : palette) {
        out.append(static_cast<char>(c.red()));
        out.append(static_cast<char>(c.green()));
        out.append(static_cast<char>(c.blue()));
    }
    // Loop forever.
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    put16(out, 0);
    out.append(static_cast<char>(0));
    for (const QImage& frame : frames) {
        const QImage img = frame.convertToFormat(QImage::Format_ARGB32);
        // Graphic control: restore to background before the next frame, index 0 transparent.
        out.append("\x21\xF9\x04", 3);
        out.append(static_cast<char>(0x09));
        put16(out, delay_cs);
        out.append(static_cast<char>(0));
        out.append(static_cast<char>(0));
        out.append(static_cast<char>(0x2C));
        put16(out, 0);
        put16(out, 0);
        put16(out, w);
        put16(out, h);
        out.append(static_cast<char>(0));
        std::vector<uint8_t> indices;
        indices.reserve(static_cast<size_t>(w * h));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const QRgb px = img.pixel(x, y);
                if (qAlpha(px) < 64) {
                    indices.push_back(0);
                    continue;
                }
                // Brightness of the pixel over the matte, as a position on the ramp.
                const double a = qAlpha(px) / 255.0;
                const double v = (qRed(px) + qGreen(px) + qBlue(px)) / (3 * 255.0);
                indices.push_back(
                    static_cast<uint8_t>(1 + std::clamp(static_cast<int>(a * v * 254 + 0.5), 0, 254)));
            }
        }
        out.append(lzw_uncompressed(indices));
    }
    out.append(static_cast<char>(0x3B));
    return out;
}

} // namespace art
