#include "app/protocol/scene_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "app/base/config.h"
#include "app/protocol/scene_codec.h"

namespace {

// The whole buffer, or false.
bool write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t k = ::write(fd, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= size_t(k);
    }
    return true;
}

} // namespace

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
    std::string tmp = path + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    // A replaced file keeps its permissions; a new one gets the usual rw-r--r--.
    struct stat st {};
    mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0644;
    const std::string bytes = scene_xor_copy(text);
    bool ok = ::fchmod(fd, mode) == 0 && write_all(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    // What the disk gives back is what replaces the old file, or nothing does.
    if (ok) {
        const SceneDiskRead back = scene_disk_read(tmp);
        ok = back.status == SceneDiskStatus::Ok && back.text == text;
    }
    ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself is on disk once the folder is.
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    return true;
}
