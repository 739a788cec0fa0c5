// Scene files on the host: the system's save and open dialogs, the scrambled disk form and the
// one-slot mailbox that hands an opened scene text to the scenes page. The UI never waits for the
// disk: reading and writing run on a worker thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// byte i XOR SCENE_XOR_TABLE[i % 128]; the same call turns a file back into the text.
void scene_xor(uint8_t* bytes, size_t n);
std::string scene_xor_copy(const std::string& data);

// Disk form without dialogs (the worker's part; tests).
bool scene_file_write(const std::string& path, const std::string& text);
std::optional<std::string> scene_file_read(const std::string& path);

// Asks for a file name (".scn" filter, without blocking the main loop) and writes the text there
// on a worker thread.
void scene_file_save(const std::string& text);
// Asks for a file (without blocking the main loop) and reads it into the mailbox on a worker.
void scene_file_open();

// The mailbox: a newer text replaces one not yet taken.
void scene_import_text_set(const std::string& text);
std::optional<std::string> scene_import_text_take();

// Waits for background reads and writes started so far (tests, shutdown).
void scene_file_wait_idle();
