// Throughput of frame cutting on a stream like the one a full read produces: read answers of 60
// pairs, parameter reports, text answers, media status frames, with now and then a few stray
// bytes and a truncated frame. The stream is moved into the receive ring in chunks of the move
// step's size and cut with the dispatcher's passes (strict, then scan when bytes remain).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "app/protocol/link_frame.h"

namespace {

std::vector<uint8_t> make_stream(size_t bytes, size_t* frames) {
    std::mt19937 rng(42);
    std::vector<uint8_t> s;
    uint8_t buf[FRAME_MAX_SIZE];
    uint8_t payload[FRAME_MAX_PAYLOAD];
    *frames = 0;
    uint16_t next_id = 0;
    while (s.size() < bytes) {
        const unsigned kind = rng() % 100;
        size_t n = 0;
        uint8_t cmd = CMD_PARAM_READ;
        if (kind < 60) { // read answer, 60 pairs
            for (int p = 0; p < 60; ++p, ++next_id) {
                payload[n++] = static_cast<uint8_t>(next_id >> 8);
                payload[n++] = static_cast<uint8_t>(next_id);
                payload[n++] = static_cast<uint8_t>(rng());
                payload[n++] = static_cast<uint8_t>(rng());
            }
        } else if (kind < 85) { // report of one to four pairs
            cmd = CMD_PARAM_REPORT;
            n = 4 * (1 + rng() % 4);
            for (size_t i = 0; i < n; ++i) payload[i] = static_cast<uint8_t>(rng());
        } else if (kind < 92) { // text answer
            cmd = CMD_TEXT_GET;
            const char text[] = "ETH_DHCP=1\nETH_IP=192.168.1.20\nETH_NETMASK=255.255.255.0\n";
            n = sizeof text - 1;
            for (size_t i = 0; i < n; ++i) payload[i] = static_cast<uint8_t>(text[i]);
        } else if (kind < 98) { // media status
            cmd = CMD_MEDIA_REPORT;
            n = 40 + rng() % 100;
            for (size_t i = 0; i < n; ++i) payload[i] = static_cast<uint8_t>(rng());
        } else { // noise: stray bytes and a truncated frame
            for (int i = 0; i < 5; ++i) s.push_back(static_cast<uint8_t>(rng()));
            const size_t t = frame_build(buf, sizeof buf, CMD_PARAM_REPORT, payload, 8);
            s.insert(s.end(), buf, buf + t / 2);
            continue;
        }
        const size_t total = frame_build(buf, sizeof buf, cmd, payload, n);
        s.insert(s.end(), buf, buf + total);
        ++*frames;
    }
    return s;
}

} // namespace

int main() {
    size_t frames_in = 0;
    const std::vector<uint8_t> stream = make_stream(8u << 20, &frames_in);
    constexpr size_t CHUNK = 320;
    ByteRing ring(RX_RING_SIZE, false);
    uint8_t out[RX_FRAME_SIZE];

    double best = 0;
    size_t frames_out = 0;
    for (int round = 0; round < 5; ++round) {
        ring.clear();
        frames_out = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (size_t pos = 0; pos < stream.size(); pos += CHUNK) {
            const size_t n = std::min(CHUNK, stream.size() - pos);
            if (!ring.write(stream.data() + pos, n)) ring.clear();
            while (frame_extract(ring, out, sizeof out, false) > 0) ++frames_out;
            if (ring.count())
                while (frame_extract(ring, out, sizeof out, true) > 0) ++frames_out;
        }
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double mbs = static_cast<double>(stream.size()) / secs / 1e6;
        if (mbs > best) best = mbs;
    }
    std::printf("frame_extract: %.1f MB/s (best of 5 over %.1f MB; %zu frames in the stream, %zu cut)\n",
                best, static_cast<double>(stream.size()) / 1e6, frames_in, frames_out);
    std::printf("link need at the 320-byte move step and 50 polls/s: %.3f MB/s\n", 320.0 * 50 / 1e6);
    return 0;
}
