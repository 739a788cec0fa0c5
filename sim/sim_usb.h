// The simulated USB stick: a folder tree with stable 32-bit ids, and the record format in which
// the media unit reports folder entries to the console's folder walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SimUsbNode {
    std::string name; // UTF-8
    bool folder = false;
    bool utf16 = false;        // reported with the UTF-16 name flag
    uint32_t id = 0;           // 0 only for the root
    int parent = -1;           // index of the parent node, -1 for the root
    std::vector<int> children; // in listing order
    uint16_t seconds = 0;      // track length (files)
    uint8_t file_type = 1;     // 1 MP3, 2 WAV, 3 WMA, 4 APE, 5 FLAC
};

class SimUsbTree {
public:
    SimUsbTree(); // just an empty root
    // A few hundred files in nested folders, Chinese and English names, some reported as
    // UTF-16, one empty folder. Always the same tree.
    static SimUsbTree built_in();
    // Folders and audio files (mp3, wav, wma, ape, flac; any case) below dir, sorted by name.
    // Names with characters beyond ASCII are reported as UTF-16, like long names on a FAT stick.
    static bool from_directory(const std::string& dir, SimUsbTree& out, std::string* error);

    int root() const { return 0; }
    const SimUsbNode& node(int i) const { return nodes_[static_cast<size_t>(i)]; }
    size_t node_count() const { return nodes_.size(); }
    int find(uint32_t id) const; // node index, -1 when unknown
    // Files in depth-first listing order (the play order).
    std::vector<int> files_in_order() const;
    size_t file_count() const;
    // Full path of a node ("/Rock/Live/track.mp3").
    std::string path(int i) const;
    // Adds a node (a recording, a test fixture). Returns its index.
    int add(int parent, const std::string& name, bool folder, uint16_t seconds = 0, bool utf16 = false);

private:
    uint32_t next_id();
    std::vector<SimUsbNode> nodes_;
    uint32_t id_seq_ = 0;
};

// Record stream encoding (kind 0x82 status data). type: 0 now playing, 1 entry, 2 empty folder.
// flags: bit 0 file, bit 6 last entry of its folder; bit 7 (UTF-16 name) is set from utf16.
// The name is cut to fit the 256-byte record.
inline constexpr uint8_t SIM_REC_NOW_PLAYING = 0;
inline constexpr uint8_t SIM_REC_ENTRY = 1;
inline constexpr uint8_t SIM_REC_EMPTY = 2;
inline constexpr uint8_t SIM_REC_FILE = 0x01;
inline constexpr uint8_t SIM_REC_LAST = 0x40;
inline constexpr uint8_t SIM_REC_UTF16 = 0x80;
std::vector<uint8_t> sim_usb_record(uint8_t type, uint16_t next_item, uint8_t flags, uint32_t id,
                                    const std::string& utf8_name, bool utf16);
// UTF-8 to UTF-16 code units (characters beyond U+FFFF become U+FFFD: the console does not pair
// surrogates).
std::u16string sim_utf8_to_utf16(const std::string& s);
