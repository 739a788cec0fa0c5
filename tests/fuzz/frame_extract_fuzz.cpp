// Frame cutting on whatever the wire brings. The first byte picks the mode:
//   0: the dispatcher's passes (strict, then scan) over the input fed in uneven chunks
//   1: scan mode only
//   2: valid frames built around fuzzed payloads, with fuzzed garbage between them; with no
//      garbage every frame must come out whole and in order
// The trace masker reads the same streams.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/protocol/link_frame.h"
#include "app/protocol/transport_ops.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Cuts every frame the dispatcher would cut out of the ring; checks what comes out.
enum class Passes { Dispatcher, ScanOnly, StrictOnly };

void cut_all(ByteRing& ring, size_t capacity, Passes passes, std::vector<std::vector<uint8_t>>* got) {
    uint8_t out[RX_FRAME_SIZE + 8];
    const uint8_t guard = 0xA5;
    std::memset(out, guard, sizeof out);
    const int first = passes == Passes::ScanOnly ? 1 : 0, last = passes == Passes::StrictOnly ? 1 : 2;
    for (int pass = first; pass < last; ++pass) {
        const bool scan = pass == 1;
        if (scan && ring.count() == 0) break;
        for (;;) {
            const size_t before = ring.count();
            const int n = frame_extract(ring, out, capacity, scan);
            check(n >= 0);
            if (n == 0) break;
            check(static_cast<size_t>(n) <= capacity && static_cast<size_t>(n) >= FRAME_OVERHEAD);
            check(ring.count() <= before - static_cast<size_t>(n));
            check(frame_check(out, static_cast<size_t>(n)));
            check(out[1] + 2u == static_cast<size_t>(n));
            for (size_t i = capacity; i < sizeof out; ++i) check(out[i] == guard); // no write past capacity
            const LinkFrame f{out, static_cast<size_t>(n)};
            check(f.payload_size() + FRAME_OVERHEAD == f.total);
            check(f.pair_count() * 4 <= f.payload_size());
            (void)f.u16(f.payload_size() - 1);
            if (got) got->emplace_back(out, out + n);
        }
    }
}

void feed(const uint8_t* data, size_t size, size_t capacity, Passes passes,
          std::vector<std::vector<uint8_t>>* got) {
    ByteRing ring(RX_RING_SIZE, false);
    TraceMasker masker;
    size_t pos = 0;
    size_t step = 1;
    while (pos < size) {
        const size_t n = std::min(size - pos, step);
        std::vector<uint8_t> chunk(data + pos, data + pos + n);
        if (!ring.write(chunk.data(), chunk.size())) {
            cut_all(ring, capacity, passes, got);
            if (!ring.write(chunk.data(), chunk.size())) ring.clear(); // the stream lost bytes
        }
        masker.mask(chunk.data(), chunk.size());
        cut_all(ring, capacity, passes, got);
        check(ring.count() <= ring.capacity());
        pos += n;
        step = step * 7 % 331 + 1; // 1, 8, 57, 69, ...: chunks of every size up to the move step
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t mode = data[0] % 3;
    // Mostly the real frame buffer; sometimes a small one to reach the oversize path.
    const size_t capacity = (data[1] & 0x80) ? 5 + data[1] % 64 : RX_FRAME_SIZE;
    data += 2;
    size -= 2;
    if (mode < 2) {
        feed(data, size, capacity, mode == 1 ? Passes::ScanOnly : Passes::Dispatcher, nullptr);
        return 0;
    }
    // Mode 2: [len][cmd][payload…][garbage count][garbage…] repeated. Payloads stop at 251 bytes:
    // larger frames do not fit the receive frame buffer and are dropped by design.
    std::vector<uint8_t> stream;
    std::vector<std::vector<uint8_t>> built;
    bool garbage = false;
    size_t i = 0;
    while (i + 2 <= size) {
        const size_t n = std::min<size_t>(data[i] % (RX_FRAME_SIZE - FRAME_OVERHEAD + 1), size - i - 2);
        uint8_t frame[FRAME_MAX_SIZE];
        const size_t total = frame_build(frame, sizeof frame, data[i + 1], data + i + 2, n);
        check(total == n + FRAME_OVERHEAD && frame_check(frame, total));
        stream.insert(stream.end(), frame, frame + total);
        built.emplace_back(frame, frame + total);
        i += 2 + n;
        if (i < size) {
            const size_t g = std::min<size_t>(data[i] % 4, size - i - 1);
            stream.insert(stream.end(), data + i + 1, data + i + 1 + g);
            garbage = garbage || g > 0;
            i += 1 + g;
        }
    }
    // Strict mode alone must recover every frame of a clean stream, however it is chunked. (The
    // dispatcher's extra scan pass may cut a frame out of the buffered part of a longer one, so
    // it is run without that promise.)
    std::vector<std::vector<uint8_t>> got;
    feed(stream.data(), stream.size(), RX_FRAME_SIZE, Passes::StrictOnly, &got);
    if (!garbage) check(got == built);
    feed(stream.data(), stream.size(), RX_FRAME_SIZE, Passes::Dispatcher, nullptr);
    return 0;
}
