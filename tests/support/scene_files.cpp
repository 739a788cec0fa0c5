/*
 * Builds scene files in a temporary folder that lives as long as its SceneFileDir. Well-formed
 * scenes go through the scene builder and the disk writer, while write_raw stores bytes untouched,
 * which is how the damaged files are made. The paths returned are good only until the SceneFileDir
 * is destroyed.
 */
#include "tests/support/scene_files.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/base/config.h"
#include "app/protocol/defaults.h"
#include "app/protocol/scene_disk.h"

SceneFileDir::SceneFileDir(const std::string& tag) {
    // Several checkouts may run their tests at once on one machine: a folder of our own.
    std::string tmpl = (std::filesystem::temp_directory_path() / (tag + "-XXXXXX")).string();
    // mkdtemp fills in the X's in place, so tmpl then holds the real name. On failure dir_ stays
    // empty and the destructor removes nothing.
    dir_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
}

SceneFileDir::~SceneFileDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

std::string SceneFileDir::write(const std::string& name, const SceneContent& c, int num) const {
    const std::string p = path(name);
    scene_disk_write(p, scene_file_build(c, num, cfg::DEVICE_TYPE, cfg::DEVICE_MODEL));
    return p;
}

std::string SceneFileDir::write_raw(const std::string& name, const std::string& bytes) const {
    const std::string p = path(name);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

// Each damaged text starts as a copy of one good file and is changed in a single place while still
// plain JSON, then XORed for the disk, so the reader gets past the XOR and meets just that damage.
std::vector<DamagedSceneFile> damaged_scene_files(const SceneFileDir& dir, const SceneContent& base) {
    const std::string good = scene_file_build(base, 3, cfg::DEVICE_TYPE, cfg::DEVICE_MODEL);
    // The searched text is 8 characters long, so data_at is the first character of the data value.
    const size_t data_at = good.find("\"data\":\"") + 8;
    std::string short_data = good, bad_hex = good, other_code = good, bad_magic = good;
    short_data.erase(data_at, 8);
    bad_hex[data_at + 3] = 'x';
    other_code.replace(other_code.find("0xE002"), 6, "0xE00F");
    bad_magic.replace(bad_magic.find("\"magic\":") + 8, 1, "9");
    return {
        {"missing file", dir.path("none.scn"), "unreadable"},
        {"empty file", dir.write_raw("empty.scn", ""), "not-json"},
        {"random bytes", dir.write_raw("noise.scn", std::string("\x01\xFF\x7F garbage", 12)), "not-json"},
        {"cut in the middle", dir.write_raw("cut.scn", scene_xor_copy(good.substr(0, good.size() / 2))),
         "not-json"},
        {"a group short", dir.write_raw("short.scn", scene_xor_copy(short_data)), "data-crc"},
        {"not a hex digit", dir.write_raw("hex.scn", scene_xor_copy(bad_hex)), "data-crc"},
        {"another mixer", dir.write_raw("code.scn", scene_xor_copy(other_code)), "device-code"},
        {"file CRC wrong", dir.write_raw("magic.scn", scene_xor_copy(bad_magic)), "header-crc"},
        {"over 1 MiB", dir.write_raw("big.scn", std::string(SCENE_FILE_MAX + 10, '{')), "too-large"},
    };
}

SceneContent default_scene(const std::string& name) {
    SceneContent c;
    defaults_fill(c.values.data(), c.values.size());
    c.name = name;
    return c;
}
