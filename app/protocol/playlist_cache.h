// The library of the USB stick as the player shows it (folders in listing order, each with its
// files) and its cache file "playlist.json", so that a stick scanned before need not be scanned
// again. The file is outside input: every field is checked, bad entries are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct MediaFile {
    uint32_t id = 0; // never 0
    std::string name;
};

struct MediaFolder {
    std::string name;
    std::vector<MediaFile> files;
};

using MediaLibrary = std::vector<MediaFolder>;

inline constexpr size_t PLAYLIST_NAME_MAX = 99;                // bytes of a name kept
inline constexpr size_t PLAYLIST_FILE_MAX = 16u * 1024 * 1024; // a larger cache file is not read
inline constexpr size_t PLAYLIST_FILES_MAX = 65535;            // the mixer counts songs in 16 bits

// Total number of files.
size_t media_library_count(const MediaLibrary& lib);
// Folder and position of a file id; false when no folder holds it.
bool media_library_find(const MediaLibrary& lib, uint32_t id, int* folder, int* file);

// At most max bytes of s, never ending inside a UTF-8 character.
std::string utf8_cut(const char* s, size_t max);
// A file id as the cache writes it: 1..10 decimal digits, 1..0xFFFFFFFF. Anything else is false.
bool playlist_id_parse(const char* text, uint32_t* id);

// Where the cache lives: "playlist.json" in dir; an empty dir means the settings file's directory.
void playlist_cache_set_dir(const std::string& dir);
std::string playlist_cache_path();

// Parses the cache text into lib (emptied first). Folders need string "c" and "n" and an array
// "files"; files need string "c" (a valid id) and "n". Returns false when the text is not a cache
// at all (lib stays empty).
bool playlist_cache_parse(const char* text, size_t size, MediaLibrary& lib);
// Reads the cache file; a missing, empty, oversized or unparsable file leaves lib empty (false).
bool playlist_cache_read(MediaLibrary& lib);
// Compact JSON of lib.
std::string playlist_cache_text(const MediaLibrary& lib);
// Replaces the cache whole (atomic_file_write: a temporary file of this process, flushed, then
// renamed), so a failure keeps the old file. Logs the outcome; false on failure.
bool playlist_cache_write(const MediaLibrary& lib);
