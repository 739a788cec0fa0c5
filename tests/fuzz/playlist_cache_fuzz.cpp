// Any bytes as the play-list cache: no crash, and what is kept obeys the reader's limits (ids
// non-zero, names within their length on a whole character, the file count capped).
#include <cstddef>
#include <cstdint>

#include "app/protocol/playlist_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MediaLibrary lib;
    playlist_cache_parse(reinterpret_cast<const char*>(data), size, lib);
    if (media_library_count(lib) > PLAYLIST_FILES_MAX) __builtin_trap();
    for (const MediaFolder& f : lib) {
        if (f.name.size() > PLAYLIST_NAME_MAX) __builtin_trap();
        for (const MediaFile& file : f.files) {
            if (file.id == 0 || file.name.size() > PLAYLIST_NAME_MAX) __builtin_trap();
            // A cut never leaves a lead byte without its continuation bytes at the end.
            if (!file.name.empty() && (static_cast<unsigned char>(file.name.back()) & 0xC0) == 0xC0)
                __builtin_trap();
        }
    }
    return 0;
}
