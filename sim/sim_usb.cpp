/*
 * Holds a simulated stick's folder tree and encodes its entries as checksummed records. Nodes live
 * in one vector and refer to each other by index, with the root at index 0; add() appends a node,
 * gives it an id and hooks it into its parent, so a folder must be added before its contents. The
 * built-in tree and the directory scan both build through add(). The record encoder keeps no state
 * and takes plain values, so the caller carries an entry from the tree to it.
 */
#include "sim/sim_usb.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>

// The root must be the first node: path() stops at index 0 and files_in_order() starts there. It
// does not go through next_id(), so its id stays 0.
SimUsbTree::SimUsbTree() {
    SimUsbNode root;
    root.name = "ROOT";
    root.folder = true;
    nodes_.push_back(root);
}

// Distinct ids that use all four bytes, so that a console mixing up the byte order of the
// 9-byte play/list requests asks for an id that does not exist.
uint32_t SimUsbTree::next_id() {
    ++id_seq_;
    // The multiplier is odd, so the low 28 bits do not repeat for the first 2^28 sequence numbers.
    // The fixed top digit keeps the ids clear of the root's 0. Sequence number 1 gives 0x1E3779B1.
    return 0x10000000u | ((id_seq_ * 2654435761u) & 0x0FFFFFFFu);
}

// parent must be the index of an existing node; it is not checked. Ids follow the order of the
// calls, so the same calls in the same order give the same ids.
int SimUsbTree::add(int parent, const std::string& name, bool folder, uint16_t seconds, bool utf16) {
    SimUsbNode n;
    n.name = name;
    n.folder = folder;
    n.utf16 = utf16;
    n.id = next_id();
    n.parent = parent;
    n.seconds = seconds;
    std::string lower = name;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // the bytes of UTF-8 names can be where char is signed.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto ends = [&](const char* ext) {
        std::string e(ext);
        return lower.size() >= e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0;
    };
    // The type comes from the name's ending alone; .mp3, an unknown ending and a plain folder name
    // all give 1.
    n.file_type = ends(".wav") ? 2 : ends(".wma") ? 3 : ends(".ape") ? 4 : ends(".flac") ? 5 : 1;
    nodes_.push_back(n);
    int idx = static_cast<int>(nodes_.size() - 1);
    // The parent is looked up again by index after the push_back, which may have moved the nodes
    // and left an earlier reference dangling.
    nodes_[static_cast<size_t>(parent)].children.push_back(idx);
    return idx;
}

// Linear search; id 0 finds the root.
int SimUsbTree::find(uint32_t id) const {
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].id == id) return static_cast<int>(i);
    return -1;
}

std::vector<int> SimUsbTree::files_in_order() const {
    std::vector<int> out;
    // Depth first, children in listing order: the order a folder walk meets the files.
    std::function<void(int)> walk = [&](int i) {
        for (int c : nodes_[static_cast<size_t>(i)].children) {
            if (nodes_[static_cast<size_t>(c)].folder)
                walk(c);
            else
                out.push_back(c);
        }
    };
    walk(0);
    return out;
}

size_t SimUsbTree::file_count() const {
    return static_cast<size_t>(
        std::count_if(nodes_.begin(), nodes_.end(), [](const SimUsbNode& n) { return !n.folder; }));
}

// Climbs from the node to the root, putting each name in front. The root's own name never appears,
// and index 0 gives "/".
std::string SimUsbTree::path(int i) const {
    std::string p;
    while (i > 0) {
        p = "/" + nodes_[static_cast<size_t>(i)].name + p;
        i = nodes_[static_cast<size_t>(i)].parent;
    }
    return p.empty() ? "/" : p;
}

SimUsbTree SimUsbTree::built_in() {
    SimUsbTree t;
    static const char* const kEnglish[] = {"Morning Light", "Blue Horizon", "City Rain",  "Golden Hour",
                                           "Night Drive",   "Open Road",    "Slow Dance", "Paper Moon",
                                           "River Song",    "Echoes"};
    static const char* const kChinese[] = {"月光", "晨曦", "海风",     "星空",
                                           "故乡", "夜曲", "春天的花", "远方"};
    static const char* const kExt[] = {".mp3", ".wav", ".flac", ".wma", ".ape"};
    int seq = 0;
    // seq runs on through all folders and picks number, title, ending and length, so inserting or
    // moving a call changes every later track. The first call, with seq 1, gives "001 Blue
    // Horizon.wav" of 157 seconds; lengths stay within 120 to 359.
    auto track = [&](int folder, bool chinese) {
        ++seq;
        std::string title = chinese ? kChinese[seq % 8] : kEnglish[seq % 10];
        char num[16];
        std::snprintf(num, sizeof num, "%03d ", seq);
        std::string name = std::string(num) + title + kExt[seq % 5];
        // Every fifth name travels as UTF-16, as long names on a FAT stick do.
        t.add(folder, name, false, static_cast<uint16_t>(120 + (seq * 37) % 240), chinese || seq % 5 == 0);
    };
    // Root: a few loose tracks, then the folders.
    for (int i = 0; i < 4; ++i) track(0, i % 2 == 1);
    int pop = t.add(0, "流行音乐", true, 0, true);
    int rock = t.add(0, "Rock", true);
    int jazz = t.add(0, "Jazz & Blues", true);
    int live = t.add(0, "Live Recordings", true);
    t.add(0, "空文件夹", true, 0, true); // an empty folder
    int sfx = t.add(0, "SFX", true);
    for (int i = 0; i < 40; ++i) track(pop, true);
    // Added after the folder's 40 tracks, so this subfolder is listed behind them and its files
    // come later in the play order.
    int pop_old = t.add(pop, "经典老歌", true, 0, true);
    for (int i = 0; i < 30; ++i) track(pop_old, true);
    for (int i = 0; i < 35; ++i) track(rock, false);
    int r70 = t.add(rock, "70s", true);
    int r80 = t.add(rock, "80s", true);
    for (int i = 0; i < 25; ++i) track(r70, false);
    for (int i = 0; i < 25; ++i) track(r80, false);
    int deep = t.add(r80, "Deep Cuts", true);
    int deeper = t.add(deep, "Rarities", true);
    for (int i = 0; i < 8; ++i) track(deep, false);
    for (int i = 0; i < 6; ++i) track(deeper, i % 2 == 0);
    for (int i = 0; i < 45; ++i) track(jazz, i % 3 == 0);
    for (int year = 2022; year <= 2025; ++year) {
        int y = t.add(live, std::to_string(year), true);
        for (int i = 0; i < 15; ++i) track(y, i % 4 == 0);
    }
    for (int i = 0; i < 20; ++i) track(sfx, false);
    return t;
}

// out is assigned only on success, so a failed call leaves the caller's tree as it was. error may
// be null.
bool SimUsbTree::from_directory(const std::string& dir, SimUsbTree& out, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        if (error) *error = "not a directory: " + dir;
        return false;
    }
    SimUsbTree t;
    static const char* const kAudio[] = {".mp3", ".wav", ".wma", ".ape", ".flac"};
    auto non_ascii = [](const std::string& s) {
        return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    };
    std::function<void(const fs::path&, int, int)> walk = [&](const fs::path& p, int parent, int depth) {
        if (depth > 16) return; // guards against link loops
        std::vector<fs::directory_entry> entries;
        // With the error code given, a folder that cannot be opened yields no entries and stays in
        // the tree as an empty one.
        for (const auto& e : fs::directory_iterator(p, fs::directory_options::skip_permission_denied, ec))
            entries.push_back(e);
        // Directory iteration has no specified order; sorting first makes the listing, and with it
        // the ids, repeatable for the same contents.
        std::sort(
            entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
        for (const auto& e : entries) {
            std::string name = e.path().filename().string();
            if (name.empty() || name[0] == '.') continue;
            std::error_code ec2;
            if (e.is_directory(ec2)) {
                int f = t.add(parent, name, true, 0, non_ascii(name));
                walk(e.path(), f, depth + 1);
            } else if (e.is_regular_file(ec2)) {
                std::string ext = e.path().extension().string();
                for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                bool audio = std::any_of(std::begin(kAudio), std::end(kAudio),
                                         [&](const char* a) { return ext == a; });
                if (!audio) continue;
                // A plausible length from the size (about 1 MB a minute).
                auto size = e.file_size(ec2);
                // 5,100,000 bytes give 300 seconds. The upper bound also keeps the value within 16
                // bits, and catches the huge value that file_size returns on an error.
                uint16_t secs = static_cast<uint16_t>(std::clamp<uintmax_t>(size / 17000, 30, 3599));
                t.add(parent, name, false, secs, non_ascii(name));
            }
        }
    };
    walk(dir, 0, 0);
    out = std::move(t);
    return true;
}

std::u16string sim_utf8_to_utf16(const std::string& s) {
    std::u16string out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The replacement character stands unless a branch below decodes something. A stray byte
        // or a two- or three-byte sequence cut off by the end of the string therefore yields one
        // U+FFFD and advances one byte.
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            len = 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < s.size()) {
            // The bytes E6 9C 88 give 0x6000 | 0x700 | 0x08 = U+6708.
            cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            // The four bytes are skipped together, so the character becomes a single U+FFFD. If
            // the string ends sooner, i passes the end and the loop stops.
            len = 4;
        }
        out.push_back(static_cast<char16_t>(cp));
        i += len;
    }
    return out;
}

std::vector<uint8_t> sim_usb_record(uint8_t type, uint16_t next_item, uint8_t flags, uint32_t id,
                                    const std::string& utf8_name, bool utf16) {
    std::vector<uint8_t> name;
    if (utf16) {
        for (char16_t u : sim_utf8_to_utf16(utf8_name)) {
            // Name units go out low byte first, unlike the length, next_item and id, which go high
            // byte first.
            name.push_back(static_cast<uint8_t>(u & 0xFF));
            name.push_back(static_cast<uint8_t>(u >> 8));
        }
        flags |= SIM_REC_UTF16;
    } else {
        name.assign(utf8_name.begin(), utf8_name.end());
        // The flag is cleared as well as set, so the utf16 argument wins over whatever the caller
        // put in flags.
        flags &= static_cast<uint8_t>(~SIM_REC_UTF16);
    }
    // The record is at most 256 bytes: 12 header bytes, the name and the checksum.
    size_t max_name = 256 - 13;
    // Rounds 243 down to 242, so that the cut cannot leave half a UTF-16 unit.
    if (utf16) max_name &= ~size_t{1};
    if (name.size() > max_name) name.resize(max_name);
    std::vector<uint8_t> r;
    // The length counts what follows the marker and the two length bytes, checksum included: 10
    // for an empty name, 253 for a full 256-byte record.
    uint16_t len = static_cast<uint16_t>(12 + name.size() + 1 - 3);
    r.push_back(0xAA);
    r.push_back(static_cast<uint8_t>(len >> 8));
    r.push_back(static_cast<uint8_t>(len & 0xFF));
    r.push_back(type);
    r.push_back(static_cast<uint8_t>(next_item >> 8));
    r.push_back(static_cast<uint8_t>(next_item & 0xFF));
    r.push_back(flags);
    r.push_back(0);
    for (int s = 24; s >= 0; s -= 8) r.push_back(static_cast<uint8_t>(id >> s));
    r.insert(r.end(), name.begin(), name.end());
    uint8_t sum = 0;
    // Sum modulo 256 over everything before the checksum, the 0xAA marker included, so it must be
    // taken after the name is in place.
    for (uint8_t b : r) sum = static_cast<uint8_t>(sum + b);
    r.push_back(sum);
    return r;
}
