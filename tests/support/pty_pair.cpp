/*
 * Opens the master side and keeps only the name of the slave. Reads and writes poll the master
 * first or when stuck, so a silent peer cannot hang a test.
 */
#include "tests/support/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) return;
    if (grantpt(master_) == 0 && unlockpt(master_) == 0) slave_ = ptsname(master_);
    termios t{};
    // Without raw mode the terminal layer would echo input and translate line ends, changing
    // binary frames.
    if (tcgetattr(master_, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(master_, TCSANOW, &t);
    }
}

PtyPair::~PtyPair() {
    close_master();
}

void PtyPair::write_all(const std::vector<uint8_t>& b) {
    size_t done = 0;
    while (done < b.size()) {
        const ssize_t n = ::write(master_, b.data() + done, b.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else {
            // No progress: wait up to a second for room, then give up with the rest unsent.
            pollfd p{master_, POLLOUT, 0};
            if (poll(&p, 1, 1000) <= 0) return;
        }
    }
}

std::vector<uint8_t> PtyPair::read_some(size_t want, int ms) {
    std::vector<uint8_t> out;
    while (out.size() < want) {
        pollfd p{master_, POLLIN, 0};
        // The timeout starts afresh for each chunk, and the last chunk may carry the result past
        // `want`.
        if (poll(&p, 1, ms) <= 0) break;
        uint8_t buf[512];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

void PtyPair::close_master() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}
