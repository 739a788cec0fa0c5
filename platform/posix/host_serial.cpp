#include "platform/posix/host_serial.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/posix/host_services.h"

// host_serial_baud.cpp
bool serial_set_any_baud(int fd, uint32_t baud);

struct SerialPort {
    int fd = -1;
    std::mutex fd_mutex; // the reader may close the device while the main thread writes
    std::atomic<bool> running{false};
    ThreadHandle reader = 0;
    std::mutex callback_mutex;
    SerialCallback callback;
};

namespace {

constexpr size_t CHUNK = 256;      // bytes handed to the callback at most per call
constexpr int EVENT_WAIT_MS = 100; // the reader notices a close within this

speed_t speed_constant(uint32_t baud) {
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    case 460800:
        return B460800;
    case 921600:
        return B921600;
    default:
        return 0;
    }
}

// "/dev/ttyUSB0" as given; a bare "ttyUSB0" under /dev. Anything else (relative paths with
// directories, empty names) is not a port name.
bool device_path(const char* name, std::string& path) {
    if (!name || !*name) return false;
    if (std::strncmp(name, "/dev/", 5) == 0) {
        path = name;
    } else if (!std::strchr(name, '/')) {
        path = std::string("/dev/") + name;
    } else {
        return false;
    }
    return true;
}

bool configure(int fd, uint32_t baud) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return false;
    cfmakeraw(&tio); // 8 data bits, no parity, no echo, no character translation
    tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS | CSIZE);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    const speed_t speed = speed_constant(baud);
    if (speed) cfsetspeed(&tio, speed);
    if (tcsetattr(fd, TCSANOW, &tio) != 0) return false;
    return speed ? true : serial_set_any_baud(fd, baud);
}

void close_device(SerialPort* port) {
    std::lock_guard<std::mutex> lock(port->fd_mutex);
    if (port->fd >= 0) close(port->fd);
    port->fd = -1;
}

void serial_reader(void* arg) {
    auto* port = static_cast<SerialPort*>(arg);
    const int fd = port->fd; // only this thread closes it while running
    uint8_t buf[CHUNK];
    while (port->running.load()) {
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, EVENT_WAIT_MS);
        if (r == 0 || (r < 0 && errno == EINTR)) continue;
        bool gone = r < 0 || (p.revents & (POLLERR | POLLNVAL));
        if (!gone && (p.revents & POLLIN)) {
            for (;;) {
                const ssize_t n = read(fd, buf, sizeof buf);
                if (n > 0) {
                    std::lock_guard<std::mutex> lock(port->callback_mutex);
                    if (port->callback) port->callback(port, buf, static_cast<size_t>(n));
                    continue;
                }
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
                // With VMIN 0 an idle line reads as 0 bytes: that is "nothing more now", not a
                // hang-up, unless poll said the other end went away.
                if (n == 0 && !(p.revents & POLLHUP)) break;
                gone = true; // end of file or an I/O error: the device went away
                break;
            }
        } else if (!gone && (p.revents & POLLHUP)) {
            gone = true;
        }
        if (gone) {
            close_device(port);
            port->running = false;
        }
    }
}

} // namespace

SerialPort* serial_open(const char* name, uint32_t baud) {
    std::string path;
    if (!device_path(name, path) || baud == 0) return nullptr;
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    // Only terminals: a path that names a plain file or anything else is not a port. Exclusive
    // use, as a second program on the same line would corrupt both streams.
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || !isatty(fd) || ioctl(fd, TIOCEXCL) != 0 ||
        !configure(fd, baud)) {
        close(fd);
        return nullptr;
    }
    tcflush(fd, TCIOFLUSH); // start clean: nothing stale from before the port was ours
    auto* port = new SerialPort;
    port->fd = fd;
    port->running = true;
    if (thread_start(&port->reader, serial_reader, port) != 0) {
        close(fd);
        delete port;
        return nullptr;
    }
    return port;
}

void serial_set_callback(SerialPort* port, SerialCallback callback) {
    if (!port) return;
    std::lock_guard<std::mutex> lock(port->callback_mutex);
    port->callback = std::move(callback);
}

bool serial_write(SerialPort* port, const uint8_t* bytes, size_t n) {
    if (!port) return false;
    std::lock_guard<std::mutex> lock(port->fd_mutex);
    if (port->fd < 0) return false;
    size_t done = 0;
    while (done < n) {
        const ssize_t w = write(port->fd, bytes + done, n - done);
        if (w > 0) {
            done += static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno == EAGAIN) {
            // The line is slower than us: wait until the driver takes more (bounded, so a stuck
            // device cannot hang the main loop for long).
            pollfd p{port->fd, POLLOUT, 0};
            if (poll(&p, 1, 1000) > 0 && (p.revents & POLLOUT)) continue;
        }
        return false;
    }
    return true;
}

void serial_close(SerialPort* port) {
    if (!port) return;
    port->running = false;
    thread_join(port->reader);
    close_device(port);
    delete port;
}

bool serial_is_open(const SerialPort* port) {
    return port && port->running.load();
}
