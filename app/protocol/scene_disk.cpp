#include "app/protocol/scene_disk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "app/base/config.h"
#include "app/protocol/scene_codec.h"
#include "platform/posix/atomic_file.h"

void scene_xor(uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) bytes[i] ^= cfg::SCENE_XOR_TABLE[i % 128];
}

std::string scene_xor_copy(const std::string& data) {
    std::string out = data;
    scene_xor(reinterpret_cast<uint8_t*>(out.data()), out.size());
    return out;
}

SceneDiskRead scene_disk_read(const std::string& path) {
    SceneDiskRead r;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return r;
    // Read at most one byte past the limit, whatever the file claims to be (a pipe or a device
    // reports no size): a huge file is refused without ever being held in memory.
    std::string data;
    std::vector<char> chunk(64 * 1024);
    r.status = SceneDiskStatus::Ok;
    while (data.size() <= SCENE_FILE_MAX) {
        ssize_t k = ::read(fd, chunk.data(), chunk.size());
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) {
            r.status = SceneDiskStatus::ReadError;
            break;
        }
        if (k == 0) break;
        data.append(chunk.data(), size_t(k));
    }
    ::close(fd);
    if (r.status == SceneDiskStatus::Ok && data.size() > SCENE_FILE_MAX) r.status = SceneDiskStatus::TooLarge;
    if (r.status == SceneDiskStatus::Ok) r.text = scene_xor_copy(data);
    return r;
}

bool scene_disk_write(const std::string& path, const std::string& text) {
    // What the disk gives back is what replaces the old file, or nothing does.
    return atomic_file_write(path, scene_xor_copy(text), 0644, [&text](const std::string& tmp) {
        const SceneDiskRead back = scene_disk_read(tmp);
        return back.status == SceneDiskStatus::Ok && back.text == text;
    });
}
