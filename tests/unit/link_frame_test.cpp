/*
 * Pins the byte format of link frames and the buffering that recovers them from a stream. The
 * checksum and frame_build come first, since later tests use both to make valid and deliberately
 * damaged input. ByteRing is then tested alone before frame_extract is run on top of it with
 * whole, split, corrupted and truncated frames. The last test checks the frames that media_send
 * puts on the link.
 */
#include "app/protocol/link_frame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/protocol/transport.h"
#include "tests/support/sent_frames.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads two digits at a time and skips single spaces between them, so "80 05" gives {0x80, 0x05}.
// A lone digit at the end is dropped, and text that is not hex makes std::stoi throw.
Bytes hex(const std::string& text) {
    Bytes out;
    for (size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

// The vector is first sized for the largest result and then cut to the length frame_build reports,
// which is 0 on refusal.
Bytes frame(uint8_t cmd, const Bytes& payload) {
    Bytes out(payload.size() + FRAME_OVERHEAD);
    out.resize(frame_build(out.data(), out.size(), cmd, payload.data(), payload.size()));
    return out;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// 0x4B37 is the well-known check value of CRC-16/MODBUS. The empty input shows the start value,
// 0xFFFF, coming back unchanged.
TEST(Crc16, KnownVectors) {
    struct Row {
        const char* name;
        Bytes bytes;
        uint16_t crc;
    } rows[] = {
        {"check string 123456789", Bytes{'1', '2', '3', '4', '5', '6', '7', '8', '9'}, 0x4B37},
        {"read request of id 0", hex("80 05 06 00 00"), 0x13C5},
        {"hello", hex("80 04 00 00"), 0x2568},
        {"nothing", Bytes{}, 0xFFFF},
    };
    for (const Row& r : rows) EXPECT_EQ(crc16(r.bytes.data(), r.bytes.size()), r.crc) << r.name;
}

// LEN counts what follows it, the command, payload and CRC: one payload byte gives 1 + 1 + 2 = 4.
// The CRC covers the bytes before it, start byte included.
TEST(FrameBuild, WritesStartLenCmdPayloadAndCrcHighByteFirst) {
    EXPECT_EQ(frame(CMD_HELLO, {0x00}), hex("80 04 00 00 25 68"));
    EXPECT_EQ(frame(CMD_PARAM_READ, {0x00, 0x00}), hex("80 05 06 00 00 13 C5"));
}

// Six payload bytes plus five of overhead need exactly 11, so a buffer of 10 is refused with 0.
// The longest payload gives 257 bytes in all, and one byte more is refused even though the
// 300-byte buffer has room.
TEST(FrameBuild, RefusesWhatDoesNotFit) {
    uint8_t buf[300];
    const Bytes six(6, 0x11);
    EXPECT_EQ(frame_build(buf, 10, CMD_PARAM_WRITE, six.data(), six.size()), 0u);
    EXPECT_EQ(frame_build(buf, 11, CMD_PARAM_WRITE, six.data(), six.size()), 11u);
    const Bytes too_long(FRAME_MAX_PAYLOAD + 1, 0x22);
    EXPECT_EQ(frame_build(buf, sizeof buf, CMD_TEXT_SET, too_long.data(), too_long.size()), 0u);
    EXPECT_EQ(frame_build(buf, sizeof buf, CMD_TEXT_SET, too_long.data(), FRAME_MAX_PAYLOAD), 257u);
}

TEST(FrameCheck, Table) {
    // The long form has FF FF after the start byte; here its CRC covers the first 262 bytes and
    // fills the last two of 264.
    Bytes long_form(264, 0x5A);
    long_form[0] = 0x80;
    long_form[1] = 0xFF;
    long_form[2] = 0xFF;
    const uint16_t c = crc16(long_form.data(), 262);
    long_form[262] = static_cast<uint8_t>(c >> 8);
    long_form[263] = static_cast<uint8_t>(c);
    // One bit is flipped without renewing the CRC, so only the checksum can reject this copy.
    Bytes long_bad = long_form;
    long_bad[100] ^= 1;
    // LEN 2: a CRC that matches the two header bytes, which is no frame at all.
    Bytes tiny = hex("80 02");
    const uint16_t tc = crc16(tiny.data(), 2);
    tiny.push_back(static_cast<uint8_t>(tc >> 8));
    tiny.push_back(static_cast<uint8_t>(tc));
    // Pads the buffer to five bytes, the size of a frame without payload, so that LEN is what gets
    // it refused and not a short buffer.
    tiny.push_back(0);

    // The size passed in is what was received, while LEN says where the frame ends. Extra bytes
    // behind the frame are therefore accepted, but a frame that runs past the received size is
    // not.
    struct Row {
        const char* name;
        Bytes bytes;
        size_t size; // 0: the whole vector
        bool valid;
    } rows[] = {
        {"read request", hex("80 05 06 00 00 13 C5"), 0, true},
        {"crc bytes swapped", hex("80 05 06 00 00 C5 13"), 0, false},
        {"no start byte", hex("81 05 06 00 00 13 C5"), 0, false},
        {"answer with trailing bytes", cat({frame(CMD_PARAM_READ, {0, 0, 0, 5}), hex("00 00 00")}), 0, true},
        {"buffer shorter than LEN says", hex("80 05 06 00 00 13 C5"), 6, false},
        {"long form", long_form, 0, true},
        {"long form corrupted", long_bad, 0, false},
        {"long form in a 16-byte datagram", long_form, 16, false},
        {"LEN below 3", tiny, 0, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(frame_check(r.bytes.data(), r.size ? r.size : r.bytes.size()), r.valid) << r.name;
}

TEST(LinkFrameView, PairsAndWords) {
    const Bytes f = frame(CMD_PARAM_REPORT, {0x00, 0x07, 0x12, 0x34, 0x17, 0x3C, 0x00, 0x01, 0xAA});
    const LinkFrame v{f.data(), f.size()};
    EXPECT_EQ(v.cmd(), CMD_PARAM_REPORT);
    // Nine payload bytes hold two four-byte pairs with one byte left over.
    EXPECT_EQ(v.payload_size(), 9u);
    EXPECT_EQ(v.pair_count(), 2u); // the odd byte is not a pair
    EXPECT_EQ(v.u16(0), 7);
    EXPECT_EQ(v.u16(2), 0x1234);
    // A word at offset 8 needs bytes 8 and 9, but the payload ends at 8, so the result is 0 and no
    // CRC byte leaks in.
    EXPECT_EQ(v.u16(8), 0); // would run into the CRC
    const Bytes hello = frame(CMD_HELLO, {0});
    EXPECT_EQ((LinkFrame{hello.data(), hello.size()}.pair_count()), 0u);
}

// --- ByteRing ---

Bytes drain(ByteRing& r) {
    Bytes out(r.count());
    out.resize(r.copy(0, out.data(), out.size()));
    r.drop(out.size());
    return out;
}

TEST(ByteRing, UsesEveryByteAndWrapsAround) {
    ByteRing r(8, false);
    const Bytes a = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(r.write(a.data(), a.size()));
    // Leaves 5 and 6 in the ring; six more bytes then fill all eight places, with no slot kept
    // free to tell full from empty.
    r.drop(4);
    const Bytes b = {7, 8, 9, 10, 11, 12};
    ASSERT_TRUE(r.write(b.data(), b.size())); // wraps; the ring is now full
    EXPECT_EQ(r.count(), 8u);
    EXPECT_EQ(r.space(), 0u);
    EXPECT_EQ(r.peek(0), 5);
    EXPECT_EQ(r.peek(7), 12);
    // -1 marks an offset beyond the stored bytes, which no byte value from 0 to 255 can be
    // mistaken for.
    EXPECT_EQ(r.peek(8), -1);
    uint8_t part[4];
    EXPECT_EQ(r.copy(6, part, 4), 2u); // clamped to what is there
    EXPECT_EQ(part[0], 11);
    EXPECT_EQ(drain(r), (Bytes{5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(r.count(), 0u);
}

TEST(ByteRing, WithoutOverwriteRefusesAWriteThatDoesNotFitAsAWhole) {
    ByteRing r(8, false);
    const Bytes a = {1, 2, 3, 4, 5};
    ASSERT_TRUE(r.write(a.data(), a.size()));
    // 5 + 4 is one more than the ring holds. The write stores nothing at all, so no partial frame
    // can end up in the ring.
    EXPECT_FALSE(r.write(a.data(), 4));
    EXPECT_EQ(drain(r), a);
}

TEST(ByteRing, WithOverwriteKeepsTheNewestBytes) {
    ByteRing r(8, true);
    const Bytes a = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(r.write(a.data(), a.size()));
    const Bytes b = {7, 8, 9, 10};
    // 6 + 4 is two more than fits, so the two oldest bytes, 1 and 2, give way.
    ASSERT_TRUE(r.write(b.data(), b.size()));
    EXPECT_EQ(drain(r), (Bytes{3, 4, 5, 6, 7, 8, 9, 10}));
    const Bytes huge = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // A write longer than the ring still succeeds and keeps its own last eight bytes, 4 to 11.
    ASSERT_TRUE(r.write(huge.data(), huge.size()));
    EXPECT_EQ(drain(r), (Bytes{4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST(ByteRing, DropBeyondCountEmptiesAndClearResets) {
    ByteRing r(4, false);
    const Bytes a = {1, 2, 3, 4};
    r.write(a.data(), a.size());
    r.drop(10);
    EXPECT_EQ(r.count(), 0u);
    r.write(a.data(), 3);
    r.clear();
    EXPECT_EQ(r.count(), 0u);
    EXPECT_EQ(r.peek(0), -1);
}

// --- frame_extract ---

struct ExtractRow {
    const char* name;
    std::vector<Bytes> chunks; // written one after another; extraction runs after each
    bool scan;
    std::vector<Bytes> frames; // every frame returned, in order
    size_t left;               // bytes still buffered at the end
    // Comes last with a default, so that rows can leave it out unless they test a small output
    // buffer.
    size_t capacity = RX_FRAME_SIZE;
};

// Extracts until nothing more is ready after each chunk, as a poll would. The ring belongs to the
// caller, who can then check what stayed buffered.
std::vector<Bytes> run(const ExtractRow& row, ByteRing& ring) {
    std::vector<Bytes> got;
    for (const Bytes& chunk : row.chunks) {
        EXPECT_TRUE(ring.write(chunk.data(), chunk.size())) << row.name;
        uint8_t out[RX_FRAME_SIZE];
        int n;
        while ((n = frame_extract(ring, out, row.capacity, row.scan)) > 0) got.emplace_back(out, out + n);
    }
    return got;
}

TEST(FrameExtract, Table) {
    const Bytes ping = hex("80 05 06 00 00 13 C5");
    const Bytes hello = hex("80 04 00 00 25 68");
    const Bytes report = frame(CMD_PARAM_REPORT, {0x00, 0x07, 0x04, 0xB0});
    Bytes oversized(257, 0x33); // LEN 255 with a matching CRC: still larger than the frame buffer
    oversized[0] = 0x80;
    oversized[1] = 0xFF;
    // Any value other than FF here keeps this from being read as the long form, so it stands for
    // an ordinary frame with LEN 255.
    oversized[2] = 0x25;
    const uint16_t oc = crc16(oversized.data(), 255);
    oversized[255] = static_cast<uint8_t>(oc >> 8);
    oversized[256] = static_cast<uint8_t>(oc);
    Bytes len2 = hex("80 02"); // CRC matches, yet LEN 2 has no room for a command
    const uint16_t lc = crc16(len2.data(), 2);
    len2.push_back(static_cast<uint8_t>(lc >> 8));
    len2.push_back(static_cast<uint8_t>(lc));
    const Bytes truncated = hex("80 20 03 00 01"); // announces 34 bytes, only 5 come
    const Bytes split_a(report.begin(), report.begin() + 4), split_b(report.begin() + 4, report.end());

    // Strict mode trusts LEN and waits: 5 truncated bytes and the 7 behind them stay, 12 in all.
    // Scan mode looks past the waiting header for a complete frame, and keeps the bytes if it
    // finds none. In the last row the 9-byte report exceeds the capacity of 8 and is thrown away,
    // while the 7-byte frame behind it still comes out.
    const ExtractRow rows[] = {
        {"one frame", {ping}, false, {ping}, 0},
        {"crc bytes swapped", {hex("80 05 06 00 00 C5 13")}, false, {}, 0},
        {"garbage before a frame", {cat({hex("11 22 33"), ping})}, false, {ping}, 0},
        {"two frames in one chunk", {cat({ping, report})}, false, {ping, report}, 0},
        {"frame split over two polls", {split_a, split_b}, false, {report}, 0},
        {"partial frame waits", {split_a}, false, {}, 4},
        {"strict mode waits behind a truncated frame", {cat({truncated, ping})}, false, {}, 12},
        {"scan mode finds the frame behind a truncated one", {cat({truncated, ping})}, true, {ping}, 0},
        {"scan mode keeps bytes when nothing is found", {cat({hex("11"), truncated})}, true, {}, 6},
        {"scan mode: corrupted frame then a good one",
         {cat({hex("80 05 06 00 00 13 C4"), hello})},
         true,
         {hello},
         0},
        {"LEN 255 is never dispatched", {cat({oversized, hello})}, false, {hello}, 0},
        {"LEN below 3 is not a frame", {cat({len2, hello})}, false, {hello}, 0},
        {"frame above the capacity is discarded", {cat({report, ping})}, false, {ping}, 0, 8},
    };
    for (const ExtractRow& row : rows) {
        ByteRing ring(RX_RING_SIZE, false);
        EXPECT_EQ(run(row, ring), row.frames) << row.name;
        EXPECT_EQ(ring.count(), row.left) << row.name;
    }
}

// Fifty frames of 9 bytes pass 450 bytes through 64 places. As 64 is no multiple of 9, frames
// cross the end of the ring at different offsets.
TEST(FrameExtract, StreamOfManyFramesWrapsTheRing) {
    ByteRing ring(64, false);
    uint8_t out[RX_FRAME_SIZE];
    int found = 0;
    for (int i = 0; i < 50; ++i) {
        const Bytes f = frame(CMD_PARAM_REPORT, {0, static_cast<uint8_t>(i), 0, 1});
        ASSERT_TRUE(ring.write(f.data(), f.size()));
        const int n = frame_extract(ring, out, sizeof out, false);
        ASSERT_EQ(n, static_cast<int>(f.size()));
        EXPECT_EQ(Bytes(out, out + n), f);
        ++found;
    }
    EXPECT_EQ(found, 50);
}

// --- media_send ---

TEST(MediaSend, SendsOneControlFrameOfAtMostSixteenBytes) {
    link_reset();
    link_type = LINK_NONE;
    SentFrames sent;
    const Bytes sixteen(16, 0x42);
    media_send(sixteen.data(), sixteen.size());
    media_send(sixteen.data(), 0);
    const Bytes seventeen(17, 0x42);
    media_send(seventeen.data(), seventeen.size());
    // The empty payload still makes a frame, whereas 17 bytes are dropped whole and not cut to 16.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], frame(CMD_MEDIA_CONTROL, sixteen));
    EXPECT_EQ(sent[1], frame(CMD_MEDIA_CONTROL, {}));
    link_reset();
}

} // namespace
