// A USB stick behind the link for media tests: the record format of the media unit, status
// frames, and a stick that answers each folder listing and item query with one record.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/protocol/link_frame.h"

namespace media_stick {

using Bytes = std::vector<uint8_t>;

inline Bytes record(uint8_t type, uint16_t next_item, uint8_t flags, uint32_t id, const Bytes& name) {
    uint16_t len = static_cast<uint16_t>(13 + name.size() - 3);
    Bytes r = {0xAA,
               uint8_t(len >> 8),
               uint8_t(len),
               type,
               uint8_t(next_item >> 8),
               uint8_t(next_item),
               flags,
               0,
               uint8_t(id >> 24),
               uint8_t(id >> 16),
               uint8_t(id >> 8),
               uint8_t(id)};
    r.insert(r.end(), name.begin(), name.end());
    uint8_t sum = 0;
    for (uint8_t b : r) sum = uint8_t(sum + b);
    r.push_back(sum);
    return r;
}

inline Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

inline Bytes utf16(const std::u16string& s) {
    Bytes out;
    for (char16_t c : s) out.insert(out.end(), {uint8_t(c), uint8_t(c >> 8)});
    return out;
}

inline Bytes status_frame(const Bytes& payload12) {
    Bytes out(17);
    frame_build(out.data(), out.size(), CMD_MEDIA_REPORT, payload12.data(), payload12.size());
    return out;
}

inline constexpr uint8_t FILE = 0x01, LAST = 0x40, UTF16 = 0x80;

// A USB stick behind the link: answers each folder listing and item query with one record, sent
// in 10-byte status chunks as the mixer does.
struct Stick {
    struct Entry {
        bool file;
        std::string name;
        int folder; // for folders: their own folder number
        bool wide = false;
    };
    std::map<int, std::vector<Entry>> folders;        // folder number 0 = root; folder id = number
    std::map<uint16_t, std::pair<int, size_t>> items; // item index -> (folder, position)
    bool silent = false;

    Bytes entry_record(int folder, size_t pos) {
        const Entry& e = folders[folder][pos];
        bool last = pos + 1 == folders[folder].size();
        uint16_t next = static_cast<uint16_t>(1000 * folder + pos + 1);
        items[next] = {folder, pos + 1};
        uint8_t flags = uint8_t((e.file ? FILE : 0) | (last ? LAST : 0) | (e.wide ? UTF16 : 0));
        Bytes name = e.wide ? utf16(std::u16string(e.name.begin(), e.name.end())) : text(e.name);
        uint32_t id = e.file ? 0x10000000u + 1000u * folder + pos : static_cast<uint32_t>(e.folder);
        return record(1, next, flags, id, name);
    }
    // Answer to one CMD_MEDIA_CONTROL payload.
    Bytes answer(const Bytes& p) {
        if (silent) return {};
        if (p.size() == 9 && p[2] == 0xD1 && p[6] == 0x02) {
            int folder = p[1] << 24 | p[0] << 16 | p[4] << 8 | p[3];
            if (folders[folder].empty()) return record(2, 0, 0, 0, {});
            return entry_record(folder, 0);
        }
        if (p.size() == 6 && p[2] == 0xD1 && p[3] == 0x08) {
            uint16_t n = uint16_t(p[0] | p[1] << 8);
            auto [folder, pos] = items.at(n);
            return entry_record(folder, pos);
        }
        return {};
    }
};

// Feeds record bytes to the media client in 10-byte status chunks, as the mixer does.
inline void stream(const Bytes& bytes, void (*deliver)(const uint8_t*, size_t)) {
    for (size_t i = 0; i < bytes.size(); i += 10) {
        Bytes p(12, 0);
        p[0] = 0x82;
        size_t n = std::min<size_t>(10, bytes.size() - i);
        p[1] = uint8_t(n);
        std::copy(bytes.begin() + long(i), bytes.begin() + long(i + n), p.begin() + 2);
        Bytes f = status_frame(p);
        deliver(f.data(), f.size());
    }
}

} // namespace media_stick
