// Replacing a file whole or not at all: the bytes go to a temporary file of this process beside the
// target (a name no other process or writer uses), are flushed to disk, and only then is the
// temporary file renamed over the target. A failure at any step leaves the old file as it was and
// removes the temporary file. Plain POSIX, safe on any thread.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

// Called with the temporary file's path once its bytes are on disk and before the rename: a
// writer that reads back what the disk gives refuses a bad copy here.
using AtomicFileCheck = std::function<bool(const std::string& tmp_path)>;

// false on any failure (the target untouched). A new file gets new_mode; a replaced file keeps
// its permissions.
bool atomic_file_write(const std::string& path, const std::string& bytes, mode_t new_mode = 0644,
                       const AtomicFileCheck& check = {});
