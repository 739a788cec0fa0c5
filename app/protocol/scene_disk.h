// The disk form of scene files: the JSON text XORed byte by byte with cfg::SCENE_XOR_TABLE (no
// header, no terminating NUL). Plain POSIX file access, safe to call from a worker thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// byte i ^= SCENE_XOR_TABLE[i % 128]; the same call turns a file back into the text.
void scene_xor(uint8_t* bytes, size_t n);
std::string scene_xor_copy(const std::string& data);

enum class SceneDiskStatus : uint8_t {
    Ok,
    CannotOpen,
    TooLarge, // more than SCENE_FILE_MAX bytes: not read into memory at all
    ReadError,
};
struct SceneDiskRead {
    SceneDiskStatus status = SceneDiskStatus::CannotOpen;
    std::string text; // the unscrambled text when status is Ok
};
SceneDiskRead scene_disk_read(const std::string& path);

// Writes the scrambled text to a temporary file beside path, flushes it, reads it back and renames
// it over path only when it reads back as written, so an existing file is replaced only by a
// complete new one. false (path untouched) on any failure.
bool scene_disk_write(const std::string& path, const std::string& text);
