// Factory defaults of every parameter and the preset file "preset.bin" that carries them to the
// mixer-side software on the same machine.
//
// preset.bin: 12 identical blocks of 16384 bytes. A block holds the 5941 defaults (u16 little-endian,
// ParamId order), zeros up to byte 16381, and the CRC-16/MODBUS of bytes 0..16381 stored
// little-endian in bytes 16382..16383.
#pragma once

#include "app/model/param_ids.h"

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr size_t PRESET_BLOCK_SIZE = 16384;
inline constexpr int PRESET_BLOCK_COUNT = 12;
inline constexpr size_t PRESET_FILE_SIZE = PRESET_BLOCK_SIZE * PRESET_BLOCK_COUNT; // 196608

// One record of the base table of defaults.
struct DefaultRecord {
    uint32_t id;
    uint16_t value;
    uint16_t reserved;
};
inline constexpr size_t DEFAULTS_BASE_RECORDS = 4900;
inline constexpr uint32_t DEFAULTS_TABLE_END = 0xFFFF;
// The base table: DEFAULTS_BASE_RECORDS records over ids 0..4989, applied in order (a later record
// for the same id wins), then one record whose id is DEFAULTS_TABLE_END.
const DefaultRecord* defaults_base_table();

// Fills out[0..count-1] with the defaults of ids 0..count-1; nothing at or above count (or above
// id 5940) is written. Uses the strip layout (strips_init is run if needed).
void defaults_fill(uint16_t* out, size_t count);
// Fills the defaults table dc_default reads.
void defaults_init();
uint16_t dc_default(ParamId id); // 0 above 5940
uint16_t* dc_defaults_table();   // the PARAM_COUNT defaults; filled by defaults_init()

// One preset block as it must be on disk.
void preset_block_build(uint8_t* block /* PRESET_BLOCK_SIZE bytes */);

// The directory the preset file lives in, with its trailing separator: $TMPDIR or /tmp on POSIX.
std::string preset_temp_dir();
// Tests point the preset file elsewhere; an empty text restores the user's temporary directory.
void preset_set_temp_dir(const std::string& dir);

// Compares <temp dir><name> with the defaults and rewrites it whole when it is missing, of another
// size or differs in any byte. The new file is written under a private temporary name and renamed
// over the old one, so a link planted under the name is replaced, never followed. Returns true when the file
// now holds the defaults (already did, or was written); false when it could not be written (the console runs
// on in-memory defaults).
bool preset_file_sync(const char* name);
