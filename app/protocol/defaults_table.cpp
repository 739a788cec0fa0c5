// The base table of factory defaults: what a freshly reset mixer looks like. Inputs are on with their pans
// centred, faders down, every EQ flat with its bands spread over the spectrum, filters and dynamics off but
// set to values that work the moment they are switched on, the effect units on useful programs, and the main
// bus at 0 dB. defaults_fill applies the fixed overrides on top.
//
// Records are applied in order and a later record for the same id wins; the table is built at compile time so
// it is plain constant data.
#include <array>

#include "app/protocol/defaults.h"

namespace {

// Level words: 1200 is 0 dB; bit 14 switches a send off while keeping its level.
constexpr uint16_t L_0DB = 1200;
constexpr uint16_t L_OFF_0DB = 0x4000 | 1200;
constexpr uint16_t CUE_IDLE = 0x8000; // cue level down, the "P" mark set
constexpr uint16_t HPF_OFF = 0x80C4;  // 19.6 Hz: below the audible range, reads "OFF"
constexpr uint16_t LPF_OFF = 20600;   // above 20 kHz, reads "OFF"
constexpr uint16_t HPF_BW12 = 8;      // Butterworth 12 dB/oct; the low-pass code is one more
constexpr uint16_t LPF_BW12 = 9;
constexpr uint16_t EQ_FLAT = 500; // 0.0 dB
constexpr uint16_t Q_1 = 100;     // Q 1.00
constexpr uint16_t Q_GEQ = 216;   // Q 2.16: two-thirds of an octave per graphic band
constexpr uint16_t BAND_ON = 1;   // the band's switch word
// Sign-and-magnitude tenths of a dB.
constexpr uint16_t thresh(int tenths_below_zero) {
    return static_cast<uint16_t>(0x8000 | tenths_below_zero);
}
// Frequency words: whole Hz from 100 Hz up, tenths of a Hz with bit 15 below.
constexpr uint16_t hz(int f) {
    return f < 100 ? static_cast<uint16_t>(0x8000 | (f * 10)) : static_cast<uint16_t>(f);
}

constexpr int INPUTS = 34, FXS = 4, BUSES = 18;
constexpr uint32_t in_id(int ch, int field) {
    return 63 + 72 * ch + field;
}
constexpr uint32_t fx_a(int u, int field) {
    return 4692 + 22 * u + field;
} // fields 181..202
constexpr uint32_t fx_b(int u, int field) {
    return 2524 + 31 * u + field;
} // fields 203..233
constexpr uint32_t bus_id(int b, int field) {
    return 2818 + 109 * b + field;
}

struct Builder {
    std::array<DefaultRecord, DEFAULTS_BASE_RECORDS + 1> r{};
    size_t n = 0;
    constexpr void put(uint32_t id, uint16_t v) { r[n++] = DefaultRecord{id, v, 0}; }
};

constexpr void eq_bands(Builder& b, uint32_t first, const int* freqs, int count, uint16_t q) {
    for (int k = 0; k < count; ++k) {
        b.put(first + 4 * k, BAND_ON);
        b.put(first + 4 * k + 1, hz(freqs[k]));
        b.put(first + 4 * k + 2, EQ_FLAT);
        b.put(first + 4 * k + 3, q);
    }
}

constexpr int IN_EQ[5] = {50, 100, 500, 2000, 10000}; // band 0 is not shown by the pages
constexpr int BUS_EQ[7] = {63, 160, 400, 1000, 2500, 6300, 12500};
constexpr int BUS_GEQ[15] = {25, 40, 63, 100, 160, 250, 400, 630, 1000, 1600, 2500, 4000, 6300, 10000, 16000};

constexpr void globals_low(Builder& b) {
    for (uint32_t id = 0; id <= 14; ++id) b.put(id, 0);
    // 15..52 are meter words: no default. 53..62 are device-wide words that no page edits; only the
    // mixer-side software reads them, from the preset file. 55 is the factory-reset confirmation, which must
    // never be preset.
    const uint16_t device_words[10] = {1, 1, 0, 3, 1, 80, 1, 50, 1, 0};
    for (uint32_t k = 0; k < 10; ++k) b.put(53 + k, device_words[k]);
}

constexpr void inputs(Builder& b) {
    for (int ch = 0; ch < INPUTS; ++ch) {
        b.put(in_id(ch, 0), static_cast<uint16_t>(ch + 1)); // patched to its own socket
        b.put(in_id(ch, 1), 0);                             // phantom off
        b.put(in_id(ch, 2), 0);                             // gate off
        b.put(in_id(ch, 3), 50);                            // gate threshold -50 dB
        b.put(in_id(ch, 4), 0);
        b.put(in_id(ch, 5), 5);    // gate attack 5 ms
        b.put(in_id(ch, 6), 4);    // gate range step
        b.put(in_id(ch, 7), 200);  // gate release 200 ms
        b.put(in_id(ch, 8), 20);   // preamp +20 dB
        b.put(in_id(ch, 9), 1);    // polarity normal
        b.put(in_id(ch, 10), 1);   // channel on
        b.put(in_id(ch, 11), 100); // pan centre
        b.put(in_id(ch, 12), L_0DB);
        for (int f = 13; f <= 28; ++f) b.put(in_id(ch, f), L_OFF_0DB); // aux sends off at unity
        b.put(in_id(ch, 29), L_0DB);                                   // to main left
        b.put(in_id(ch, 30), L_0DB);                                   // to main right
        b.put(in_id(ch, 31), CUE_IDLE);
        b.put(in_id(ch, 32), CUE_IDLE);
        for (int f = 33; f <= 36; ++f) b.put(in_id(ch, f), L_OFF_0DB); // effect sends off at unity
        b.put(in_id(ch, 37), 0);                                       // delay off
        b.put(in_id(ch, 38), 0);                                       // delay 0.0 ms
        b.put(in_id(ch, 39), 0);                                       // compressor off
        b.put(in_id(ch, 40), 30);                                      // ratio 1:3
        b.put(in_id(ch, 41), 10);                                      // attack 1.0 ms
        b.put(in_id(ch, 42), 1000);                                    // release 100 ms
        b.put(in_id(ch, 43), thresh(200));                             // threshold -20 dB
        // field 44 has no attribute and no default
        b.put(in_id(ch, 45), L_0DB); // make-up gain 0 dB
        b.put(in_id(ch, 46), 1);     // EQ in
        b.put(in_id(ch, 47), 0);
        b.put(in_id(ch, 48), HPF_BW12);
        b.put(in_id(ch, 49), HPF_OFF);
        b.put(in_id(ch, 50), LPF_BW12);
        b.put(in_id(ch, 51), LPF_OFF);
        eq_bands(b, in_id(ch, 52), IN_EQ, 5, Q_1);
    }
}

constexpr void globals_mid(Builder& b) {
    // A switch, a raw word, a frequency and a level: off, 1, 1 kHz and -20 dB, so a tone switched on by
    // mistake is not loud.
    b.put(2511, 0);
    b.put(2512, 1);
    b.put(2513, hz(1000));
    b.put(2514, L_0DB - 200);
    for (uint32_t id = 2515; id <= 2520; ++id) b.put(id, L_0DB);
    // 2521..2523 have no default; 2524..2530 are raw words no page edits.
    b.put(2524, 1);
    b.put(2525, 1);
    b.put(2526, 0);
    b.put(2527, 16);
    b.put(2528, 17);
    b.put(2529, 1);
    b.put(2530, 0);
    b.put(2531, L_0DB);
    b.put(2532, L_0DB);
    // The two slot lists the overrides rebuild from the strip layout, as the standard layout gives them: the
    // visible inputs in order, then inputs 29 and 30 in the first list.
    for (int s = 0; s < 32; ++s) {
        uint16_t v = s < 26 ? static_cast<uint16_t>(s + 1) : s == 26 ? 29 : s == 27 ? 30 : 0;
        b.put(2533 + s, v);
    }
    for (int s = 0; s < 32; ++s) b.put(2565 + s, s < 26 ? static_cast<uint16_t>(s + 1) : 0);
    for (uint32_t id = 2597; id <= 2660; ++id) b.put(id, 50); // 0..100 controls at mid travel
    for (uint32_t id = 2661; id <= 2692; ++id) b.put(id, 1);
    for (int k = 0; k < 34; ++k) b.put(2693 + k, static_cast<uint16_t>(k + 1));
}

// Effect types with their own parameter settings: a hall for vocals, a plate for drums, a delay and a chorus.
constexpr uint16_t FX_TYPE[FXS] = {1, 3, 8, 13};
constexpr uint16_t FX_P1[FXS] = {0, 8, 30, 25};
constexpr uint16_t FX_P2[FXS] = {78, 80, 50, 50};

constexpr void fx_eq_blocks(Builder& b) {
    for (int u = 0; u < FXS; ++u) {
        b.put(fx_b(u, 203), 1); // EQ in
        b.put(fx_b(u, 204), 0);
        b.put(fx_b(u, 205), HPF_BW12);
        b.put(fx_b(u, 206), HPF_OFF);
        b.put(fx_b(u, 207), LPF_BW12);
        b.put(fx_b(u, 208), LPF_OFF);
        eq_bands(b, fx_b(u, 209), IN_EQ, 5, Q_1);
        b.put(fx_b(u, 229), FX_TYPE[u]);
        b.put(fx_b(u, 230), FX_P1[u]);
        b.put(fx_b(u, 231), FX_P2[u]);
        b.put(fx_b(u, 232), 0);
        b.put(fx_b(u, 233), 0);
    }
}

constexpr void bus(Builder& b, int i) {
    b.put(bus_id(i, 72), L_0DB);
    b.put(bus_id(i, 73), 1); // polarity normal
    b.put(bus_id(i, 74), 1); // on
    b.put(bus_id(i, 75), 0);
    b.put(bus_id(i, 76), 0);
    b.put(bus_id(i, 77), 0);           // delay 0.0 ms
    b.put(bus_id(i, 78), 0);           // compressor off
    b.put(bus_id(i, 79), 20);          // ratio 1:2
    b.put(bus_id(i, 80), 100);         // attack 10 ms
    b.put(bus_id(i, 81), 2000);        // release 200 ms
    b.put(bus_id(i, 82), thresh(100)); // threshold -10 dB
    b.put(bus_id(i, 83), L_0DB);
    b.put(bus_id(i, 84), CUE_IDLE);
    b.put(bus_id(i, 85), CUE_IDLE);
    b.put(bus_id(i, 86), 1); // EQ in
    b.put(bus_id(i, 87), 1); // graphic EQ in (flat)
    b.put(bus_id(i, 88), 0); // limiter off
    b.put(bus_id(i, 89), HPF_BW12);
    b.put(bus_id(i, 90), HPF_OFF);
    b.put(bus_id(i, 91), LPF_BW12);
    b.put(bus_id(i, 92), LPF_OFF);
    eq_bands(b, bus_id(i, 93), BUS_EQ, 7, Q_1);
    eq_bands(b, bus_id(i, 121), BUS_GEQ, 15, Q_GEQ);
}

// The main pair guards the speakers: its dynamics are set up as a brick-wall limiter, ready to switch on; its
// fader sits at 0 dB.
constexpr void main_bus(Builder& b, int i) {
    b.put(bus_id(i, 72), L_0DB);
    b.put(bus_id(i, 74), 1);
    b.put(bus_id(i, 75), 0);
    b.put(bus_id(i, 76), 0);
    b.put(bus_id(i, 77), 0);
    b.put(bus_id(i, 78), 0);
    b.put(bus_id(i, 79), 200);        // ratio 1:20
    b.put(bus_id(i, 80), 10);         // attack 1 ms
    b.put(bus_id(i, 81), 1000);       // release 100 ms
    b.put(bus_id(i, 82), thresh(30)); // threshold -3 dB
    b.put(bus_id(i, 83), L_0DB);
    b.put(bus_id(i, 86), 1);
    b.put(bus_id(i, 88), 0);
}

constexpr void effects_returns(Builder& b) {
    for (int u = 0; u < FXS; ++u) {
        b.put(fx_a(u, 181), L_0DB); // return level 0 dB
        b.put(fx_a(u, 182), 1);
        for (int f = 183; f <= 198; ++f) b.put(fx_a(u, f), L_OFF_0DB);
        b.put(fx_a(u, 199), L_0DB); // returns feed the main pair
        b.put(fx_a(u, 200), L_0DB);
        b.put(fx_a(u, 201), CUE_IDLE);
        b.put(fx_a(u, 202), CUE_IDLE);
    }
}

constexpr void globals_high(Builder& b) {
    // 4852 and 4854 have no default.
    b.put(4853, 900); // headphones -30 dB
    for (int k = 0; k < 18; ++k) b.put(4855 + k, static_cast<uint16_t>(k + 1));
    for (uint32_t id = 4961; id <= 4989; ++id) b.put(id, 0);
}

constexpr Builder build() {
    Builder b;
    globals_low(b);
    inputs(b);
    globals_mid(b);
    fx_eq_blocks(b);
    for (int i = 0; i < BUSES; ++i) bus(b, i);
    main_bus(b, 16);
    main_bus(b, 17);
    effects_returns(b);
    globals_high(b);
    b.put(DEFAULTS_TABLE_END, 0);
    return b;
}

constexpr Builder TABLE = build();
static_assert(TABLE.n == DEFAULTS_BASE_RECORDS + 1, "base table record count");

} // namespace

const DefaultRecord* defaults_base_table() {
    return TABLE.r.data();
}
