// Factory defaults (base table and overrides) and the preset file on disk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

#include "app/model/fx_types.h"
#include "app/model/param_attr.h"
#include "app/model/param_format.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/defaults.h"

namespace {

// Builds a complete default set for comparison. The 0xEEEE filling makes an id that defaults_fill
// skips stand out, where a zero could pass for a real default.
std::vector<uint16_t> defaults() {
    strips_init();
    param_attrs_init();
    std::vector<uint16_t> v(DC_COUNT, 0xEEEE);
    defaults_fill(v.data(), v.size());
    return v;
}

// This helper and the three after it turn an owner, its index and a field number into a parameter
// id, which also serves as the index into the vector from defaults().
ParamId in(int ch, int f) {
    return param_id(OWNER_INPUT, ch, f);
}
ParamId fx(int u, int f) {
    return param_id(OWNER_FX, u, f);
}
ParamId bus(int b, int f) {
    return param_id(OWNER_BUS, b, f);
}
ParamId dca(int d, int f) {
    return param_id(OWNER_DCA, d, f);
}

TEST(DefaultsTable, RecordsCoverTheRangeWithTheAgreedCounts) {
    const DefaultRecord* t = defaults_base_table();
    // One slot for each id from 0 to 4989; -1 marks an id without a record, which keeps it apart
    // from a record whose value is 0.
    std::vector<int> last(4990, -1);
    size_t records = 0;
    for (; t[records].id != DEFAULTS_TABLE_END; ++records) {
        // Must be an ASSERT: the id indexes last a few lines below, and a larger one would write
        // past its end.
        ASSERT_LE(t[records].id, 4989u) << records;
        EXPECT_EQ(t[records].reserved, 0);
        // A later record for the same id replaces the earlier one, so last ends up with the value
        // that counts when the table is applied in order.
        last[t[records].id] = t[records].value;
    }
    EXPECT_EQ(records, DEFAULTS_BASE_RECORDS);
    size_t distinct = 0, nonzero = 0;
    for (int v : last) {
        // The comparisons add 0 or 1. With the expected totals, 4874 - 4474 = 400 ids have a final
        // value of 0, and 4990 - 4874 = 116 ids have no record.
        distinct += v >= 0;
        nonzero += v > 0;
    }
    EXPECT_EQ(distinct, 4874u);
    EXPECT_EQ(nonzero, 4474u);
    // Checks position as well as content: the first fifteen records must be ids 0 to 14 in rising
    // order, each with value 0.
    for (uint32_t id = 0; id <= 14; ++id) {
        EXPECT_EQ(t[id].id, id);
        EXPECT_EQ(t[id].value, 0);
    }
    EXPECT_EQ(last[4634], 1200); // main fader
    EXPECT_EQ(last[104], 10);
}

struct Expect {
    const char* name;
    ParamId id;
    uint16_t value;
};

// The mute rows hold one bit per strip, sixteen strips to a word. In 0x0FC3, the third word, bits
// 0 and 1 are strips 32 and 33, bits 2 to 5 (the effects, strips 34 to 37) are clear, and bits 6
// to 11 are strips 38 to 43, buses 0 to 5. In the fourth word 0x00C0 sets bits 6 and 7, strips 54
// and 55, which are buses 16 and 17.
TEST(DefaultsFill, Overrides) {
    auto d = defaults();
    // Several rows sit on either side of a limit, such as bus 5 at 0 and bus 6 at 1200, so an
    // override that stops early or runs on too far shows. Program records are five ids apart and
    // blocks 161: block B starts at 5296 + 161 = 5457, block D at 5296 + 3 * 161 = 5779, and field
    // a of record 13 there is at 5779 + 13 * 5 + 1 = 5779 + 66.
    const Expect rows[] = {
        {"input fader down", in(7, FIELD_FADER), 0},
        {"input send to bus 0 down", in(0, 13), 0},
        {"input send to bus 5 down", in(33, 18), 0},
        {"input send to effect 1 down", in(12, 34), 0},
        {"input send to effect 2 kept", in(12, 35), 0x44B0},
        {"input high-pass off", in(3, 49), 0x80C4},
        {"input cue fields", in(9, 31), 0x8000},
        {"input second cue field", in(9, 32), 0x8000},
        {"input compressor attack (id 104 + 72k)", 104 + 72 * 2, 100},
        {"effect 0 return down", fx(0, FIELD_FADER), 0},
        {"effect 2 return kept", fx(2, FIELD_FADER), 1200},
        {"effect 1 send to bus 5 down", fx(1, 188), 0},
        {"effect 1 send to bus 6 kept", fx(1, 189), 0x44B0},
        {"effect 3 high-pass off", fx(3, 206), 0x80C4},
        {"effect 3 cue", fx(3, 202), 0},
        {"bus 5 fader down", bus(5, 72), 0},
        {"bus 6 fader kept", bus(6, 72), 1200},
        {"bus high-pass off", bus(11, 90), 0x80C4},
        {"bus cue", bus(3, 85), 0},
        {"bus attack (id 2898 + 109l)", 2898 + 109 * 17, 100},
        {"stereo 26/27: left strip's main-right send", 93 + 72 * 26, 0},
        {"stereo 26/27: right strip's main-left send", 164 + 72 * 26, 0},
        {"stereo 26/27: right strip's main-right send kept", in(27, 30), 1200},
        {"input 30 is no stereo strip", in(30, 30), 1200},
        {"main left cue (4646)", 4646, 1200},
        {"main left second cue field", 4647, 0},
        {"main right cue field 84", 4755, 0},
        {"main right cue (4756)", 4756, 1200},
        {"DCA 0 field 235", 4991, 1},
        {"DCA 3 fader up again after the fader override", dca(3, FIELD_FADER), 1200},
        {"DCA 3 on field", 5020, 0},
        {"DCA 4 fader untouched", dca(4, FIELD_FADER), 0},
        {"5295", 5295, 0},
        {"program block A record 0", 5296, 1},
        {"program block A record 0 b", 5298, 78},
        {"program block A record 2", 5296 + 10, 3},
        {"program block A record 2 a", 5296 + 11, 8},
        {"program block A record 9 a", 5296 + 46, 30},
        {"program block B record 9 a", 5457 + 46, 70},
        {"program block B record 11 a", 5457 + 56, 25},
        {"program block A record 16", 5296 + 80, 1},
        {"program block A record 16 b", 5296 + 82, 78},
        {"program block closing zero", 5296 + 160, 0},
        {"program block D record 13 a", 5779 + 66, 30},
        {"effect program", fx(3, FIELD_FX_PROGRAM), 1},
        {"slot 0", 2533, 1},
        {"slot 25", 2558, 26},
        {"slot 26 after the visible inputs", 2559, 29},
        {"slot 27", 2560, 30},
        {"slot 28", 2561, 0},
        {"second slot list 0", 2565, 1},
        {"second slot list 25", 2590, 26},
        {"second slot list 26", 2591, 0},
        {"2693", 2693, 1},
        {"2726", 2726, 34},
        {"4855", 4855, 1},
        {"4872", 4872, 18},
        {"headphone volume", 4853, 900},
        {"4962", 4962, 0},
        {"4989", 4989, 0},
        {"colour of strip 0", 5141, 3},
        {"colour of 5205", 5205, 3},
        {"icon of an input", 5206, 23},
        {"icon of effect 0", 5206 + 34, 0},
        {"icon of bus 0", 5206 + 38, 23},
        {"icon of DCA 7", 5206 + 63, 0},
        {"icon 64", 5206 + 64, 23},
        {"mute group 3, strips 0..15", 5080, 0xFFFF},
        {"mute group 3, strips 16..29", 5081, 0x3FFF},
        {"mute group 3, inputs 32/33 and buses 0..5", 5082, 0x0FC3},
        {"mute group 3, main pair", 5083, 0x00C0},
        {"last id", 5940, 0},
    };
    for (const Expect& e : rows) EXPECT_EQ(d[e.id], e.value) << e.name << " (id " << e.id << ")";
}

// What an engineer sees after a reset.
TEST(DefaultsFill, AFreshMixerLooksAndSoundsRight) {
    auto d = defaults();
    // The two main buses are checked in different ways: 16 through the formatter, as the text on
    // screen, and 17 as the raw fader value.
    EXPECT_EQ(format_value(15, d[bus(16, FIELD_FADER)]), "0.0dB");
    EXPECT_EQ(d[bus(17, FIELD_FADER)], 1200);
    for (int ch = 0; ch < 34; ++ch) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(d[in(ch, FIELD_IN_ON)], 1);
        EXPECT_EQ(d[in(ch, FIELD_IN_POLARITY)], 1);
        EXPECT_EQ(format_value(2, d[in(ch, FIELD_IN_PAN)]), "L = R");
        EXPECT_EQ(d[in(ch, FIELD_IN_PHANTOM)], 0); // never power a microphone by surprise
        EXPECT_EQ(format_freq(d[in(ch, FIELD_IN_HPF_FREQ)]), "OFF");
        EXPECT_EQ(format_freq(d[in(ch, FIELD_IN_LPF_FREQ)]), "OFF");
        // Dynamics off, with settings that work once switched on.
        EXPECT_EQ(d[in(ch, FIELD_IN_GATE_ON)], 0);
        EXPECT_EQ(d[in(ch, FIELD_IN_COMP_ON)], 0);
        // Threshold and ratio are converted to display units and held to a range, so the defaults
        // can be retuned within it without touching this test.
        double thr = raw_to_display(10, d[in(ch, FIELD_IN_COMP_THRESH)]);
        EXPECT_TRUE(thr < -5 && thr > -40) << thr;
        double ratio = raw_to_display(12, d[in(ch, FIELD_IN_COMP_RATIO)]);
        EXPECT_TRUE(ratio >= 2 && ratio <= 8) << ratio;
        EXPECT_GT(d[in(ch, FIELD_IN_COMP_ATTACK)], 0);
        EXPECT_GT(d[in(ch, FIELD_IN_COMP_RELEASE)], 0);
        // Flat EQ with its bands in rising order across the spectrum.
        double prev = 0;
        for (int band = 0; band < 5; ++band) {
            // A band takes four consecutive fields, with frequency at + 1, gain at + 2 and Q at +
            // 3; band 2, for example, starts at FIELD_IN_EQ_BAND0 + 8.
            int f = FIELD_IN_EQ_BAND0 + 4 * band;
            EXPECT_EQ(format_value(23, d[in(ch, f + 2)]), "0.0dB");
            double hz = raw_to_display(22, d[in(ch, f + 1)]);
            // The comparison is strict, so two bands on the same frequency fail; with prev
            // starting at 0, the first band must lie above 0 Hz.
            EXPECT_GT(hz, prev);
            prev = hz;
            EXPECT_GT(d[in(ch, f + 3)], 0); // a usable Q
        }
        // After the loop prev holds the frequency of the fifth band, which has to reach the treble
        // range.
        EXPECT_GE(prev, 8000);
    }
    for (int b = 0; b < 18; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(d[bus(b, FIELD_BUS_ON)], 1);
        // Fields 95, 99 and so on up to 95 + 4 * 21 = 179 must hold raw 500 on all 18 buses, the
        // main pair included.
        for (int band = 0; band < 22; ++band)
            EXPECT_EQ(d[bus(b, 95 + 4 * band)], 500); // EQ and graphic EQ flat
    }
    // Every effect unit runs a valid program with that program's own parameter settings.
    for (int u = 0; u < 4; ++u) {
        SCOPED_TRACE(u);
        uint16_t p1 = 0, p2 = 0;
        // Stops here for an unknown type, since p1 and p2 could then not serve as expected values.
        // They come from the effect type table, so the defaults and that table have to agree.
        ASSERT_TRUE(fx_type_defaults(d[fx(u, FIELD_FX_TYPE)], p1, p2));
        EXPECT_EQ(d[fx(u, FIELD_FX_PARAM1)], p1);
        EXPECT_EQ(d[fx(u, FIELD_FX_PARAM2)], p2);
        EXPECT_EQ(d[fx(u, FIELD_FX_ON)], 1);
    }
}

TEST(DefaultsFill, WritesOnlyWhatTheCallerAskedFor) {
    strips_init();
    // The buffer is longer than the count passed in, and its last 20 entries act as a guard
    // against writes past that count.
    std::vector<uint16_t> out(120, 0xEEEE);
    defaults_fill(out.data(), 100);
    for (size_t i = 100; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEEEE) << i;
    auto full = defaults();
    // A partial fill must give the same values as a full one, so overrides have to apply to ids
    // below the limit even when the rest is cut off.
    for (size_t i = 0; i < 100; ++i) EXPECT_EQ(out[i], full[i]) << i;
}

TEST(DefaultsFill, InitFillsTheDatacenterDefaults) {
    auto d = defaults();
    defaults_init();
    // An ASSERT here ends the test at the first wrong id; otherwise one shifted block could print
    // thousands of failures.
    for (ParamId id = 0; id < DC_COUNT; ++id) ASSERT_EQ(dc_default(id), d[id]) << id;
}

// --- the preset file ---

// CRC-16/MODBUS written out here so the file check does not lean on the code it checks.
uint16_t crc_modbus(const uint8_t* p, size_t n) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        // Works from the lowest bit upwards, which is why the register shifts right and the
        // polynomial 0x8005 appears bit-reversed as 0xA001.
        for (int b = 0; b < 8; ++b) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

// Returns an empty vector when the file cannot be opened, so a missing file shows up as a size or
// content mismatch.
std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Gives each test a new directory for the preset file, so tests neither see each other's files nor
// touch a real preset in the usual temporary directory.
class PresetFileTest : public ::testing::Test {
protected:
    std::string dir;
    std::string path;

    void SetUp() override {
        // Has to be a writable array, because mkdtemp puts the generated name in place of the X
        // characters.
        char tmpl[] = "/tmp/preset_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        preset_set_temp_dir(dir); // no trailing separator: it is added
        path = dir + "/preset.bin";
    }
    void TearDown() override {
        // Drops the setting before the directory is deleted, so code that runs later is not left
        // with a path that no longer exists.
        preset_set_temp_dir("");
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // Sets the file's modification time a day back, so a rewrite shows.
    void age() {
        // Sets access and modification time to a fixed point, 1000000 seconds after the epoch. A
        // file that still has this time was not written since, and the tests compare mtime() with
        // this very number.
        struct timeval tv[2] = {{1000000, 0}, {1000000, 0}};
        ASSERT_EQ(utimes(path.c_str(), tv), 0);
    }
    // Gives -1 for a missing file, which also differs from 1000000; the rewrite test therefore
    // compares the content as well as the time.
    time_t mtime() {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? st.st_mtime : -1;
    }
};

TEST_F(PresetFileTest, TempDirComesFromTheEnvironment) {
    preset_set_temp_dir("");
    const char* old = std::getenv("TMPDIR");
    // Copies the value, because the pointer from getenv may become invalid once setenv or unsetenv
    // changes the environment.
    std::string saved = old != nullptr ? old : "";
    setenv("TMPDIR", "/var/tmp", 1);
    EXPECT_EQ(preset_temp_dir(), "/var/tmp/");
    unsetenv("TMPDIR");
    // Without TMPDIR the result falls back to /tmp/, with the same closing slash that was added to
    // /var/tmp above.
    EXPECT_EQ(preset_temp_dir(), "/tmp/");
    if (old != nullptr) setenv("TMPDIR", saved.c_str(), 1);
}

TEST_F(PresetFileTest, LayoutAndChecksums) {
    ASSERT_TRUE(preset_file_sync("preset.bin"));
    auto bytes = read_file(path);
    // 12 blocks of 16384 bytes make 196608. The ASSERT also protects the pointer arithmetic below,
    // which would leave a shorter buffer.
    ASSERT_EQ(bytes.size(), 196608u);
    auto d = defaults();
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        // Each block repeats the full default set: 5941 values of two bytes, low byte first, fill
        // bytes 0 to 11881, zeros follow up to 16381, and the last two bytes hold the checksum.
        const uint8_t* b = bytes.data() + 16384 * k;
        for (size_t id = 0; id < DC_COUNT; ++id)
            ASSERT_EQ(b[2 * id] | b[2 * id + 1] << 8, d[id]) << "id " << id;
        for (size_t i = 11882; i < 16382; ++i) ASSERT_EQ(b[i], 0) << i;
        // The checksum covers the first 16382 bytes, so the zero padding is included.
        EXPECT_EQ(b[16382] | b[16383] << 8, crc_modbus(b, 16382)); // low byte first
    }
    // The checksum routine itself, on the link's published example.
    const uint8_t frame[] = {0x80, 0x05, 0x06, 0x00, 0x00};
    // On the link this checksum travels high byte first, as 0x13 0xC5, while the file stores its
    // checksums low byte first.
    EXPECT_EQ(crc_modbus(frame, sizeof frame), 0x13C5);
}

TEST_F(PresetFileTest, AMatchingFileIsLeftAlone) {
    ASSERT_TRUE(preset_file_sync("preset.bin"));
    age();
    ASSERT_TRUE(preset_file_sync("preset.bin"));
    // The time set by age() survives the second sync, which proves that a file with the right
    // content is not written again.
    EXPECT_EQ(mtime(), 1000000);
}

TEST_F(PresetFileTest, AWrongFileIsRewrittenWhole) {
    ASSERT_TRUE(preset_file_sync("preset.bin"));
    auto good = read_file(path);
    struct Row {
        const char* name;
        std::vector<uint8_t> content;
    };
    std::vector<uint8_t> one_byte = good;
    // 16384 * 11 + 16383 = 196607 is the last byte of the file, so a comparison that stops one
    // byte or one block early misses the change.
    one_byte[16384 * 11 + 16383] ^= 1; // the last CRC byte of the last block
    std::vector<uint8_t> padding = good;
    // Offset 16344 lies in the padding of block 0, between the last value at 11881 and the
    // checksum at 16382.
    padding[16344] = 7; // must be zero
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    const Row rows[] = {
        {"empty", {}},
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"one byte long", longer},
        {"one bit flipped", one_byte},
        {"padding byte set", padding},
        {"zeros of the right size", std::vector<uint8_t>(good.size(), 0)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        write_file(path, r.content);
        age();
        ASSERT_TRUE(preset_file_sync("preset.bin"));
        // Whatever the row put there, the file must end up identical to the first one, in length
        // as well; the row that is one byte long would keep its tail if the file were overwritten
        // without being cut.
        EXPECT_EQ(read_file(path), good);
        EXPECT_NE(mtime(), 1000000);
    }
}

TEST_F(PresetFileTest, APlantedLinkIsReplacedNotFollowed) {
    std::string victim = dir + "/victim";
    write_file(victim, {1, 2, 3});
    // The preset path is now a link to another file. A plain open for writing would go through it
    // and overwrite that file.
    ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
    ASSERT_TRUE(preset_file_sync("preset.bin"));
    EXPECT_EQ(read_file(victim), (std::vector<uint8_t>{1, 2, 3}));
    struct stat st {};
    // lstat describes the path itself; stat would follow a remaining link and report a regular
    // file either way.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(read_file(path).size(), 196608u);
}

TEST_F(PresetFileTest, AnUnwritableDirectoryIsReportedAndHarmless) {
    preset_set_temp_dir(dir + "/missing/deeper");
    EXPECT_FALSE(preset_file_sync("preset.bin"));
    // Nothing left behind where the directory does exist either.
    if (geteuid() != 0) {
        preset_set_temp_dir(dir);
        ASSERT_EQ(chmod(dir.c_str(), 0500), 0);
        EXPECT_FALSE(preset_file_sync("preset.bin"));
        // Write permission has to come back, or TearDown could not delete what is in the
        // directory.
        ASSERT_EQ(chmod(dir.c_str(), 0700), 0);
    }
    // Succeeds when the directory is empty; -A lists hidden names too, so a leftover temporary
    // file with a leading dot is found.
    std::string cmd = "test -z \"$(ls -A '" + dir + "')\"";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

} // namespace
