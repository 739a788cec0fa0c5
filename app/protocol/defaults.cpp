// Factory defaults (base table plus the fixed overrides) and the preset file.
#include "app/protocol/defaults.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/link_frame.h"

namespace {

std::string g_temp_dir_override;

// Writes only ids below both the caller's count and the datacenter size.
struct Filler {
    // Must have room for count values; an id past the end is dropped silently, so the loops below
    // run unchecked even for a short buffer.
    uint16_t* out;
    size_t count;
    void set(uint32_t id, uint16_t v) const {
        if (id < count && id < PARAM_COUNT) out[id] = v;
    }
    void field(int owner, int index, int f, uint16_t v) const { set(param_id(owner, index, f), v); }
};

// The sixteen factory effect programs: (program number, parameter 1, parameter
// 2); tables A and B differ only in a few rows.
struct Program {
    // The program number is not stored: program_block takes it from the row, so row 2 is program 3
    // with 8 and 80.
    uint16_t a, b;
};
constexpr Program PROGRAMS_A[16] = {{0, 78},  {0, 78},  {8, 80},  {0, 78},  {0, 78},  {30, 50},
                                    {30, 50}, {30, 50}, {30, 50}, {30, 50}, {78, 50}, {35, 50},
                                    {25, 50}, {35, 50}, {35, 50}, {35, 50}};
constexpr Program PROGRAMS_B[16] = {{0, 78},  {0, 78},  {8, 80},  {0, 78},  {0, 78},  {30, 50},
                                    {30, 50}, {30, 50}, {30, 50}, {70, 50}, {78, 50}, {25, 50},
                                    {35, 50}, {30, 50}, {35, 50}, {30, 50}};

// Writes 32 records of five ids and one closing zero, 161 ids in all: a block starting at 5296
// ends at 5456, just before the next one at 5457.
void program_block(const Filler& f, uint32_t first, const Program* table) {
    uint32_t id = first;
    for (int rec = 0; rec < 32; ++rec) {
        // Records 16 to 31 repeat program 1 with 0 and 78, so the 16-row table is not indexed past
        // its end.
        uint16_t number = static_cast<uint16_t>(rec < 16 ? rec + 1 : 1);
        Program p = rec < 16 ? table[rec] : Program{0, 78};
        const uint16_t five[5] = {number, p.a, p.b, 0, 0};
        for (uint16_t v : five) f.set(id++, v);
    }
    f.set(id, 0);
}

// Runs on top of the base table, and where two steps touch the same id the later one wins, so the
// order of steps matters.
void overrides(const Filler& f) {
    for (int i = 0; i < 34; ++i)
        for (int fld : {252, 13, 14, 15, 16, 17, 18, 33, 34}) f.field(OWNER_INPUT, i, fld, 0);
    for (int u = 0; u < 2; ++u) {
        f.field(OWNER_FX, u, FIELD_FADER, 0);
        for (int fld = 183; fld <= 188; ++fld) f.field(OWNER_FX, u, fld, 0);
    }
    for (int b = 0; b < 6; ++b) f.field(OWNER_BUS, b, FIELD_FADER, 0);
    for (int d = 0; d < 4; ++d) f.field(OWNER_DCA, d, FIELD_FADER, 0);
    for (int k = 0; k < 34; ++k) {
        f.field(OWNER_INPUT, k, 49, 0x80C4);
        f.field(OWNER_INPUT, k, 31, 0x8000);
        f.field(OWNER_INPUT, k, 32, 0x8000);
        f.set(104 + 72 * k, 100);
    }
    for (int u = 0; u < 4; ++u) {
        f.field(OWNER_FX, u, 206, 0x80C4);
        f.field(OWNER_FX, u, 201, 0);
        f.field(OWNER_FX, u, 202, 0);
    }
    for (int l = 0; l < 18; ++l) {
        f.field(OWNER_BUS, l, 90, 0x80C4);
        f.field(OWNER_BUS, l, 84, 0);
        f.field(OWNER_BUS, l, 85, 0);
        f.set(2898 + 109 * l, 100);
    }
    for (int t = 0; t < 34; ++t) {
        if (!strip_is_link_first(STRIP_INPUT, t)) continue;
        f.set(93 + 72 * t, 0);
        f.set(164 + 72 * t, 0);
    }
    f.set(4646, 1200);
    f.set(4756, 1200);
    f.set(4647, 0);
    f.set(4755, 0);
    for (int d = 0; d < 4; ++d) {
        f.set(4991 + 9 * d, 1);
        f.set(4992 + 9 * d, 1200);
        f.set(4993 + 9 * d, 0);
    }
    f.set(5295, 0);
    program_block(f, 5296, PROGRAMS_A);
    program_block(f, 5457, PROGRAMS_B);
    program_block(f, 5618, PROGRAMS_A);
    program_block(f, 5779, PROGRAMS_B);
    for (int u = 0; u < 4; ++u) f.field(OWNER_FX, u, 234, 1);
    // Clears two lists of 32 ids each, from 2533 and from 2565, before they are filled; slots left
    // over then stay 0.
    for (uint32_t id = 2533; id <= 2596; ++id) f.set(id, 0);
    {
        int s = 0;
        for (int i = 0; i <= 25 && s < 32; ++i) {
            // A hidden input takes no slot, since s advances only for a visible one: the lists
            // have no gaps, and the value is the input's index plus one.
            if (strip_is_hidden(STRIP_INPUT, i)) continue;
            f.set(2533 + s, static_cast<uint16_t>(i + 1));
            f.set(2565 + s, static_cast<uint16_t>(i + 1));
            ++s;
        }
        // Only the first list gets these two. With no input hidden, s is 26 here, so 29 lands in
        // 2559 and 30 in 2560.
        if (s < 32) f.set(2533 + s++, 29);
        if (s < 32) f.set(2533 + s, 30);
    }
    for (int k = 0; k < 34; ++k) f.set(2693 + k, static_cast<uint16_t>(k + 1));
    for (int k = 0; k < 18; ++k) f.set(4855 + k, static_cast<uint16_t>(k + 1));
    f.set(4853, 900);
    for (uint32_t id = 4962; id <= 4989; ++id) f.set(id, 0);
    for (uint32_t id = 5141; id <= 5205; ++id) f.set(id, 3);
    // Runs to 64 inclusive, giving 65 entries; the last one is not blank and gets 23.
    for (int j = 0; j <= 64; ++j) {
        bool blank = (j >= 34 && j <= 37) || (j >= 56 && j <= 63); // effect and DCA strips
        f.set(5206 + j, blank ? 0 : 23);
    }
    // Mute group 3 holds every input and output a "mute all" should silence.
    uint16_t words[4] = {};
    // One bit per strip, 16 to a word: strip 33 sets bit 1 of words[2].
    auto add = [&words](int strip) { words[strip / 16] |= static_cast<uint16_t>(1u << (strip % 16)); };
    for (int i = 0; i <= 29; ++i) add(strip_number(STRIP_INPUT, i));
    add(strip_number(STRIP_INPUT, 32));
    add(strip_number(STRIP_INPUT, 33));
    for (int b = 0; b <= 5; ++b) add(strip_number(STRIP_BUS, b));
    add(strip_number(STRIP_BUS, 16));
    add(strip_number(STRIP_BUS, 17));
    for (int k = 0; k < 4; ++k) {
        ParamId id = param_id(OWNER_MUTE_GROUP, 3, FIELD_MUTE_GROUP_MEMBERS + k);
        // Members set by the base table are kept by merging. The range check is repeated because
        // this reads the buffer directly, while set guards only writes.
        uint16_t cur = id < f.count && id < PARAM_COUNT ? f.out[id] : 0;
        f.set(id, static_cast<uint16_t>(cur | words[k]));
    }
}

// Low byte first, whatever the host's own order: 0x80C4 is stored as C4 80.
void put_le16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// A read may return fewer bytes than asked, hence the loop. End of file before n bytes fails just
// like an error.
bool read_all(int fd, uint8_t* buf, size_t n) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = ::read(fd, buf + got, n - got);
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

// Continues after a partial write; a result of 0 counts as failure, so the loop cannot spin
// without progress.
bool write_all(int fd, const uint8_t* buf, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::write(fd, buf + done, n - done);
        if (r <= 0) return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

// True when the file is exactly the expected image.
bool file_matches(const std::string& path, const uint8_t* block) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool same = false;
    off_t size = ::lseek(fd, 0, SEEK_END);
    if (size == static_cast<off_t>(PRESET_FILE_SIZE) && ::lseek(fd, 0, SEEK_SET) == 0) {
        std::vector<uint8_t> got(PRESET_BLOCK_SIZE);
        same = true;
        // The image is one block repeated PRESET_BLOCK_COUNT times, so a single block-sized buffer
        // serves for all copies, and the first difference or short read ends the comparison.
        for (int k = 0; k < PRESET_BLOCK_COUNT && same; ++k)
            same = read_all(fd, got.data(), got.size()) && std::memcmp(got.data(), block, got.size()) == 0;
    }
    ::close(fd);
    return same;
}

// The temporary directory is shared with other users on most systems, so the file is never opened for writing
// by its fixed name: a planted symbolic link would redirect the write to any file of ours. The image goes to
// a fresh private file that then replaces the name in one step.
bool file_replace(const std::string& dir, const std::string& path, const uint8_t* block) {
    // Created in the target's own directory, because rename cannot move a file across filesystems.
    std::string tmpl = dir + ".preset.XXXXXX";
    // mkstemp replaces the X characters in place, so it needs a writable, terminated buffer; the
    // resulting name is used again for the rename and the unlink.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    bool ok = true;
    for (int k = 0; k < PRESET_BLOCK_COUNT && ok; ++k) ok = write_all(fd, block, PRESET_BLOCK_SIZE);
    // mkstemp gives access to the owner only; this lets others read the file. Here and at the
    // close, ok is tested last so that the call runs even after a failed write.
    ok = ::fchmod(fd, 0644) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(name.data(), path.c_str()) == 0;
    // On failure the temporary file is removed, and whatever stood under the final name is left as
    // it was.
    if (!ok) ::unlink(name.data());
    return ok;
}

} // namespace

// Builds the values in layers: zeros, then the base table, then the overrides, each replacing what
// came before. strips_init comes first because the overrides ask which inputs are hidden or
// linked.
void defaults_fill(uint16_t* out, size_t count) {
    strips_init();
    Filler f{out, count};
    for (size_t i = 0; i < count && i < PARAM_COUNT; ++i) out[i] = 0;
    for (const DefaultRecord* r = defaults_base_table(); r->id != DEFAULTS_TABLE_END; ++r)
        f.set(r->id, r->value);
    overrides(f);
}

namespace {
uint16_t g_defaults[PARAM_COUNT];
} // namespace

// Gives 0 for an id out of range, and also for valid ids as long as the table has not been filled.
uint16_t dc_default(ParamId id) {
    return id < PARAM_COUNT ? g_defaults[id] : 0;
}
// Hands out the live table, so a change made through the pointer shows up in dc_default.
uint16_t* dc_defaults_table() {
    return g_defaults;
}

void defaults_init() {
    defaults_fill(dc_defaults_table(), PARAM_COUNT);
}

void preset_block_build(uint8_t* block) {
    // Bytes between the values and the checksum must be definite too, since the file is later
    // compared byte for byte.
    std::memset(block, 0, PRESET_BLOCK_SIZE);
    uint16_t values[PARAM_COUNT];
    defaults_fill(values, PARAM_COUNT);
    for (size_t i = 0; i < PARAM_COUNT; ++i) put_le16(block + 2 * i, values[i]);
    block[16344] = 0;
    // Has to stay the last step: the checksum covers everything before its own two bytes.
    put_le16(block + PRESET_BLOCK_SIZE - 2, crc16(block, PRESET_BLOCK_SIZE - 2));
}

// The override wins over TMPDIR, and /tmp is the fallback; an empty TMPDIR counts as unset. The
// directory is thus not empty when its last character is checked, and the result ends in a slash,
// ready for a file name.
std::string preset_temp_dir() {
    std::string dir = g_temp_dir_override;
    if (dir.empty()) {
        const char* env = std::getenv("TMPDIR");
        dir = env != nullptr && env[0] != '\0' ? env : "/tmp";
    }
    if (dir.back() != '/') dir += '/';
    return dir;
}

// An empty string takes the override away again.
void preset_set_temp_dir(const std::string& dir) {
    g_temp_dir_override = dir;
}

// Returns true both when the file already matched and when it was replaced, so a matching file is
// not rewritten.
bool preset_file_sync(const char* name) {
    strips_init();
    std::vector<uint8_t> block(PRESET_BLOCK_SIZE);
    preset_block_build(block.data());
    std::string dir = preset_temp_dir();
    std::string path = dir + (name != nullptr ? name : "");
    if (file_matches(path, block.data())) return true;
    return file_replace(dir, path, block.data());
}
