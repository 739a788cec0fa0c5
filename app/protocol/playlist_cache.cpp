/*
 * Converts the media library to compact JSON and back, and keeps that text in one cache file.
 * Reading checks the file size, loads the whole file and hands it to the parser, which drops bad
 * entries and caps folders and files. Writing builds the complete text first and then replaces the
 * file. Both directions get their path from the same stored directory, so it has to be set before
 * the first read or write.
 */
#include "app/protocol/playlist_cache.h"

#include <cerrno>
#include <chrono>
#include <cjson/cJSON.h>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/base/log.h"
#include "platform/posix/atomic_file.h"
#include "platform/posix/host_services.h"

namespace {

std::string g_dir; // empty: beside the settings file

using Json = std::unique_ptr<cJSON, void (*)(cJSON*)>;

// A missing key and a value of another type both give null. The pointer belongs to the JSON tree
// and dies with it, so callers copy the text.
const char* string_of(const cJSON* obj, const char* key) {
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(obj, key);
    return cJSON_IsString(item) ? item->valuestring : nullptr;
}

void read_files(const cJSON* files, MediaFolder& folder, size_t& total) {
    const cJSON* f = nullptr;
    cJSON_ArrayForEach(f, files) {
        // The total runs on across folders, so the limit holds for the whole library; skipped
        // entries do not count.
        if (total >= PLAYLIST_FILES_MAX) return;
        const char* c = string_of(f, "c");
        const char* n = string_of(f, "n");
        MediaFile file;
        // The null checks come first because playlist_id_parse takes the length of its text at
        // once.
        if (!c || !n || !playlist_id_parse(c, &file.id)) continue;
        file.name = utf8_cut(n, PLAYLIST_NAME_MAX);
        folder.files.push_back(std::move(file));
        ++total;
    }
}

} // namespace

size_t media_library_count(const MediaLibrary& lib) {
    size_t n = 0;
    for (const MediaFolder& f : lib) n += f.files.size();
    return n;
}

// With a duplicate id the first match in listing order wins. The outputs stay untouched when
// nothing is found.
bool media_library_find(const MediaLibrary& lib, uint32_t id, int* folder, int* file) {
    for (size_t i = 0; i < lib.size(); ++i)
        for (size_t j = 0; j < lib[i].files.size(); ++j)
            if (lib[i].files[j].id == id) {
                *folder = static_cast<int>(i);
                *file = static_cast<int>(j);
                return true;
            }
    return false;
}

std::string utf8_cut(const char* s, size_t max) {
    size_t n = std::strlen(s);
    if (n <= max) return std::string(s, n);
    // The byte at n is the first one dropped. With max 99 and a three-byte character at bytes 98
    // to 100, byte 99 is a continuation byte, so n backs off to 98 and the whole character goes.
    n = max;
    // Back off over continuation bytes (10xxxxxx) to the start of the cut character.
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return std::string(s, n);
}

bool playlist_id_parse(const char* text, uint32_t* id) {
    size_t len = std::strlen(text);
    // Ten digits keep the sum far below the 64-bit limit, so it cannot wrap before the range
    // check: 4294967296 is read in full and then refused. Leading zeros are accepted, so "007"
    // gives 7.
    if (len < 1 || len > 10) return false;
    uint64_t v = 0;
    for (size_t i = 0; i < len; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    if (v == 0 || v > 0xFFFFFFFFu) return false;
    *id = static_cast<uint32_t>(v);
    return true;
}

void playlist_cache_set_dir(const std::string& dir) {
    g_dir = dir;
}

std::string playlist_cache_path() {
    std::string dir = g_dir;
    if (dir.empty()) {
        const std::string& cfg = nativecfg_path();
        size_t slash = cfg.rfind('/');
        // A slash at position 0 is kept, so "/settings" gives "/" and "/etc/settings" gives
        // "/etc". A path without a slash means the working directory. The result is never empty,
        // which the back() below relies on.
        dir = slash == std::string::npos ? "." : cfg.substr(0, slash == 0 ? 1 : slash);
    }
    if (dir.back() != '/') dir += '/';
    return dir + "playlist.json";
}

bool playlist_cache_parse(const char* text, size_t size, MediaLibrary& lib) {
    lib.clear();
    // The length is passed along, so the text needs no terminating zero. The smart pointer frees
    // the tree on every return path.
    Json root(cJSON_ParseWithLength(text, size), cJSON_Delete);
    if (!root) return false;
    const cJSON* folders = cJSON_GetObjectItemCaseSensitive(root.get(), "folders");
    if (!cJSON_IsArray(folders)) return false;
    size_t total = 0;
    const cJSON* f = nullptr;
    cJSON_ArrayForEach(f, folders) {
        // Folders need their own cap, since empty ones never raise the file total.
        if (lib.size() >= PLAYLIST_FILES_MAX) break;
        const char* n = string_of(f, "n");
        const cJSON* files = cJSON_GetObjectItemCaseSensitive(f, "files");
        // The folder's "c" only has to be a string; its value is not used.
        if (!string_of(f, "c") || !n || !cJSON_IsArray(files)) continue;
        MediaFolder folder;
        folder.name = utf8_cut(n, PLAYLIST_NAME_MAX);
        // Once the file total is reached, later folders are still listed, but without files.
        read_files(files, folder, total);
        lib.push_back(std::move(folder));
    }
    return true;
}

bool playlist_cache_read(MediaLibrary& lib) {
    lib.clear();
    std::string path = playlist_cache_path();
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) return false;
    std::string text;
    bool ok = std::fseek(fp, 0, SEEK_END) == 0;
    long size = ok ? std::ftell(fp) : -1;
    if (size >= 0) log_printf("play list file size: %ld\n", size);
    // A failed seek or tell arrives here as -1 and is refused together with an empty file. The
    // upper bound is checked before the buffer is sized from it.
    if (size <= 0 || static_cast<size_t>(size) > PLAYLIST_FILE_MAX) {
        if (size > 0) log_printf("play list file too large, ignored\n");
        std::fclose(fp);
        return false;
    }
    text.resize(static_cast<size_t>(size));
    std::rewind(fp);
    ok = std::fread(text.data(), 1, text.size(), fp) == text.size();
    std::fclose(fp);
    if (!ok) return false;
    log_line("parsing play list file...");
    auto start = std::chrono::steady_clock::now();
    ok = playlist_cache_parse(text.data(), text.size(), lib);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    log_printf("parse play list file finished!  elapsed time: %ums\n", static_cast<unsigned>(ms.count()));
    return ok;
}

std::string playlist_cache_text(const MediaLibrary& lib) {
    Json root(cJSON_CreateObject(), cJSON_Delete);
    cJSON* folders = cJSON_AddArrayToObject(root.get(), "folders");
    for (const MediaFolder& folder : lib) {
        cJSON* f = cJSON_CreateObject();
        // The tree takes ownership of the new object here, so freeing the root later releases
        // everything added below it.
        cJSON_AddItemToArray(folders, f);
        cJSON_AddStringToObject(f, "c", "0");
        cJSON_AddStringToObject(f, "n", folder.name.c_str());
        cJSON* files = cJSON_AddArrayToObject(f, "files");
        for (const MediaFile& file : folder.files) {
            cJSON* e = cJSON_CreateObject();
            cJSON_AddItemToArray(files, e);
            // The id goes out as a string because the parser accepts only strings there.
            cJSON_AddStringToObject(e, "c", std::to_string(file.id).c_str());
            cJSON_AddStringToObject(e, "n", file.name.c_str());
        }
    }
    char* s = cJSON_PrintUnformatted(root.get());
    // A failed print becomes an empty text, which playlist_cache_write treats as a failure. An
    // empty library still prints its "folders" array, so the two cannot be confused.
    std::string out = s ? s : "";
    cJSON_free(s);
    return out;
}

bool playlist_cache_write(const MediaLibrary& lib) {
    log_line("saving play list...");
    const std::string text = playlist_cache_text(lib);
    // Two consoles may share the directory: each writes its own temporary file, flushed to disk
    // before it replaces the cache, so neither a crash nor the other console leaves half a cache.
    if (text.empty() || !atomic_file_write(playlist_cache_path(), text)) {
        log_printf("save play list failed: %s\n", std::strerror(errno));
        return false;
    }
    log_line("save play list finish!");
    return true;
}
