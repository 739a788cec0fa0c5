/*
 * Success is carried through one chain of && steps, so the first failure skips the remaining ones
 * and ends in the shared cleanup.
 */
#include "platform/posix/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// The whole buffer, or false.
bool write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        // A write may take only part of the buffer, so the loop advances by what was accepted; an
        // interrupted call is simply repeated.
        ssize_t k = ::write(fd, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= size_t(k);
    }
    return true;
}

} // namespace

bool atomic_file_write(const std::string& path, const std::string& bytes, mode_t new_mode,
                       const AtomicFileCheck& check) {
    // mkstemp replaces the six X's in place, so tmp then holds the real name.
    std::string tmp = path + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    struct stat st {};
    const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : new_mode;
    // mkstemp creates the file private to its owner, hence the explicit mode.
    bool ok = ::fchmod(fd, mode) == 0 && write_all(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // close comes first so that the descriptor is released even after a failure.
    ok = ::close(fd) == 0 && ok;
    ok = ok && (!check || check(tmp));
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
