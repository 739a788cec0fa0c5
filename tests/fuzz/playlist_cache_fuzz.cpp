// Any bytes as the play-list cache: no crash, and what is kept obeys the reader's limits (ids
// non-zero, names within their length, the file count capped); and as a name cut on a character.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/protocol/playlist_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MediaLibrary lib;
    playlist_cache_parse(reinterpret_cast<const char*>(data), size, lib);
    if (media_library_count(lib) > PLAYLIST_FILES_MAX) __builtin_trap();
    for (const MediaFolder& f : lib) {
        if (f.name.size() > PLAYLIST_NAME_MAX) __builtin_trap();
        for (const MediaFile& file : f.files)
            if (file.id == 0 || file.name.size() > PLAYLIST_NAME_MAX) __builtin_trap();
    }
    // The same bytes as a name cut in half: a prefix that ends before a character's start.
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();
    std::string cut = utf8_cut(text.c_str(), text.size() / 2);
    if (cut.size() > text.size() / 2 || text.compare(0, cut.size(), cut) != 0) __builtin_trap();
    if (cut.size() < text.size() && !cut.empty() &&
        (static_cast<unsigned char>(text[cut.size()]) & 0xC0) == 0x80)
        __builtin_trap();
    return 0;
}
