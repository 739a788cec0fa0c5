/*
 * Runs the simulated mixer behind real transports: UDP sockets, an optional TCP listener and an
 * optional serial device or pty. One service thread reads every descriptor, cuts the bytes into
 * whole frames, finds or joins the console behind each, hands the frame to the mixer and sends
 * back the answers; it then polls the mixer for unasked traffic. Bytes pass through a configurable
 * fault filter in both directions. The thread and the public accessors share the state under mu_,
 * which the thread lets go while it waits. start() builds all descriptors before the thread
 * exists, and stop() joins the thread before closing them.
 */
#include "sim/sim_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <thread>

#include "app/protocol/link_frame.h"

namespace {

// Milliseconds since the first call. The 32-bit value wraps after about 49.7 days, so an age has
// to be taken as an unsigned difference and not by comparing two times.
uint32_t steady_ms() {
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

// Adds the flag to those already set. The service loop reads each socket until it has nothing
// more, so a blocking descriptor would stall every other console while mu_ is held.
void set_nonblocking(int fd) {
    int fl = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, fl | O_NONBLOCK);
}

std::string hex(uint8_t b) {
    char t[4];
    std::snprintf(t, sizeof t, "%02X", b);
    return t;
}

// Discovery hellos and the local probe do not make their sender a console.
bool is_console_frame(const uint8_t* f, size_t total) {
    // The probe is a read of id 0 alone: marker, length, command, two id bytes and two check bytes
    // make the 7, as in 80 05 06 00 00 13 C5. A longer read that starts with id 0 does count as a
    // console frame.
    const bool probe = f[2] == CMD_PARAM_READ && total == 7 && f[3] == 0 && f[4] == 0;
    return f[2] != CMD_HELLO && !probe;
}

} // namespace

// Takes no lock itself: the service thread and the accessors hold mu_ around its members. Only run
// is atomic, so that it can be read without the lock.
struct SimServer::Impl {
    struct Stream {
        int fd = -1;
        ByteRing ring{4096, false};
    };

    std::vector<int> udp;
    int listener = -1;
    std::vector<Stream> tcp;
    int serial_fd = -1;
    int serial_slave = -1; // keeps a made pty open so its master never reads EIO
    std::string serial_name;
    Stream serial;
    SimClients clients;
    std::map<std::string, uint32_t> refused; // peer text -> when its refusal was last logged
    std::function<uint32_t()> clock = steady_ms;

    std::thread thread;
    std::atomic<bool> run{false};
    SimFaults faults;
    SimServerStats stats;
    std::mt19937 rng{1};
    // Keyed by due time. Frames with an equal due time keep the order in which they were queued.
    std::multimap<uint32_t, std::pair<SimPeer, SimFrame>> delayed;
    std::function<void(const std::string&)> log;

    double uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng); }

    // Used by stop() and by a start() that failed halfway, so it copes with any part being
    // unopened. Delayed frames and clients go too, because they refer to descriptors whose numbers
    // the system may hand out again. serial_name stays: stop() still needs it to decide about the
    // link.
    void close_all() {
        for (int fd : udp) ::close(fd);
        udp.clear();
        if (listener >= 0) ::close(listener);
        listener = -1;
        for (auto& s : tcp) ::close(s.fd);
        tcp.clear();
        if (serial_fd >= 0) ::close(serial_fd);
        if (serial_slave >= 0) ::close(serial_slave);
        serial_fd = serial_slave = -1;
        serial.ring.clear();
        clients.clear();
        refused.clear();
        delayed.clear();
    }

    // A UDP answer leaves through the socket held in the peer, which is the one its datagram came
    // in on, so the console sees it come from the port it addressed.
    void raw_send(const SimPeer& t, const SimFrame& f) {
        if (t.kind == SimPeer::Udp) {
            ::sendto(t.fd, f.data(), f.size(), 0, reinterpret_cast<const sockaddr*>(&t.addr), sizeof t.addr);
            ++stats.datagrams_out;
        } else {
            // Stream peers: a short write loses the rest, as on a real line; the console's
            // parser resynchronises on the next frame.
            ssize_t r = ::write(t.fd, f.data(), f.size());
            (void)r;
        }
    }

    // The faults apply in a fixed order: silence, loss, corruption, delay. The frame is taken by
    // value so that damage stays in this copy.
    void send(const SimPeer& t, SimFrame f) {
        if (faults.silent) return;
        // The random generator is drawn from only when the fault is on, so a seeded run depends
        // just on the faults in use.
        if (faults.loss_out > 0 && uniform() < faults.loss_out) {
            ++stats.dropped_out;
            if (log && f.size() > 2) log("fault: sent frame 0x" + hex(f[2]) + " dropped");
            return;
        }
        if (faults.corrupt > 0 && uniform() < faults.corrupt && !f.empty()) {
            size_t i = std::uniform_int_distribution<size_t>(0, f.size() - 1)(rng);
            // The mask is 1..255 and never 0, so the chosen byte is sure to change.
            f[i] ^= static_cast<uint8_t>(std::uniform_int_distribution<int>(1, 255)(rng));
            ++stats.corrupted;
        }
        uint32_t extra = faults.delay_ms;
        // Jitter can reorder frames. With delay 20 and jitter 10, a frame queued at 100 that draws
        // 10 is due at 130, while one queued at 102 that draws 0 is due at 122 and goes first.
        if (faults.jitter_ms > 0) extra += std::uniform_int_distribution<uint32_t>(0, faults.jitter_ms)(rng);
        if (extra == 0) {
            raw_send(t, f);
            return;
        }
        delayed.emplace(clock() + extra, std::make_pair(t, std::move(f)));
    }

    void flush_delayed() {
        uint32_t now = clock();
        // The signed cast is what makes a frame wait: now 100 and due 103 give -3, whereas the
        // plain unsigned difference would be huge and pass as due.
        while (!delayed.empty() && static_cast<int32_t>(now - delayed.begin()->first) >= 0) {
            raw_send(delayed.begin()->second.first, delayed.begin()->second.second);
            delayed.erase(delayed.begin());
        }
    }

    // An id with no peer is skipped without being counted. The count is taken ahead of the fault
    // filter, so it includes frames that the filter then drops.
    void send_to_client(int id, SimFrame f) {
        const SimPeer* p = clients.peer(id);
        if (!p) return;
        clients.count_out(id);
        send(*p, std::move(f));
    }

    // The console a frame comes from: joined with its first console frame, 0 for a hello or the
    // probe of a stranger, -1 when refused (every place taken).
    int console_of(SimMixer& mixer, const SimPeer& p, const uint8_t* f, size_t total, uint32_t now) {
        // These frames only look the sender up and never take a place, so a discovery scan cannot
        // fill the client table.
        if (!is_console_frame(f, total)) {
            int id = clients.find(p);
            if (id > 0) clients.count_in(id);
            return id;
        }
        bool joined = false;
        int id = clients.touch(p, now, &joined);
        if (id == 0) {
            // Once per silence period, so a refused console does not flood the log.
            std::string who = p.text();
            auto it = refused.find(who);
            // The time is renewed only when a line is logged. A console that keeps retrying is
            // thus logged once per period, not silenced for as long as it tries.
            if (log && (it == refused.end() || now - it->second >= SIM_CLIENT_SILENCE_MS)) {
                log("client " + who + " refused: " + std::to_string(clients.max()) +
                    " consoles already (--max-clients)");
                refused[who] = now;
            }
            return -1;
        }
        clients.count_in(id);
        if (joined) {
            // The mixer must know the console before serve() passes it this first frame, since
            // on_frame expects either a joined client or 0.
            mixer.client_join(id);
            if (log) log("client " + std::to_string(id) + " joined: " + p.text());
        }
        return id;
    }

    // One whole frame from p: answered to p, unless p is a refused console.
    void serve(SimMixer& mixer, const SimPeer& p, const uint8_t* f, size_t total, uint32_t now, bool serial) {
        // An id of 0 is still answered, as a hello from a stranger needs a reply, but there is no
        // client to count it for.
        int id = console_of(mixer, p, f, total, now);
        if (id < 0) return;
        SimOut out;
        mixer.on_frame(f, total, now, out, serial, id);
        for (auto& a : out) {
            if (id > 0) clients.count_out(id);
            send(p, std::move(a));
        }
    }

    // The clients in gone have already been taken out of the client table; this passes their
    // departure on to the mixer, so that it stops retrying reports to them and frees a player they
    // hold.
    void leave(SimMixer& mixer, const std::vector<SimClientInfo>& gone, const char* why) {
        for (const SimClientInfo& c : gone) {
            mixer.client_leave(c.id);
            if (log) log("client " + std::to_string(c.id) + " (" + c.peer + ") " + why);
        }
    }

    // Received bytes through the fault filter; false when they are lost.
    bool receive_filter(uint8_t* b, size_t n) {
        if (faults.silent) return false;
        // The draw is made once per read. For UDP that is one datagram; on a stream it is whatever
        // the read returned, which may be several frames or part of one.
        if (faults.loss_in > 0 && uniform() < faults.loss_in) {
            ++stats.dropped_in;
            if (log && n > 2) log("fault: received frame 0x" + hex(b[2]) + " dropped");
            return false;
        }
        if (faults.corrupt > 0 && n > 0 && uniform() < faults.corrupt) {
            b[std::uniform_int_distribution<size_t>(0, n - 1)(rng)] ^=
                static_cast<uint8_t>(std::uniform_int_distribution<int>(1, 255)(rng));
            ++stats.corrupted;
        }
        return true;
    }
};

SimServer::SimServer(SimServerConfig config, SimMixer mixer)
    : config_(std::move(config)), mixer_(std::move(mixer)), impl_(std::make_unique<Impl>()) {
    // The same seed with the same traffic and faults repeats the same losses and damage.
    impl_->rng.seed(config_.seed);
    impl_->clients = SimClients(config_.max_clients);
    if (config_.clock) impl_->clock = config_.clock;
    if (!config_.serial_path.empty()) mixer_.set_serial_ping(true);
}

// The thread captures this, so it has to be joined before the members go away.
SimServer::~SimServer() {
    stop();
}

// The service thread calls the log with mu_ held, so the callback must not call methods of this
// class that lock, such as stats().
void SimServer::set_log(std::function<void(const std::string&)> log) {
    std::lock_guard<std::mutex> g(mu_);
    impl_->log = log;
    mixer_.set_log(std::move(log));
}

bool SimServer::running() const {
    return impl_->run.load();
}

// Takes effect for the next bytes received or sent. Frames already waiting in the delay queue keep
// their due time.
void SimServer::set_faults(const SimFaults& f) {
    std::lock_guard<std::mutex> g(mu_);
    impl_->faults = f;
}

SimFaults SimServer::faults() const {
    std::lock_guard<std::mutex> g(mu_);
    return impl_->faults;
}

SimServerStats SimServer::stats() const {
    std::lock_guard<std::mutex> g(mu_);
    return impl_->stats;
}

std::vector<SimClientInfo> SimServer::clients() const {
    std::lock_guard<std::mutex> g(mu_);
    return impl_->clients.list(impl_->clock());
}

// Asks the socket rather than the configuration, so it gives the real port when the configured one
// is 0. Returns 0 while no socket is open.
uint16_t SimServer::udp_port() const {
    std::lock_guard<std::mutex> g(mu_);
    if (impl_->udp.empty()) return 0;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (getsockname(impl_->udp[0], reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
    return ntohs(a.sin_port);
}

std::string SimServer::serial_name() const {
    std::lock_guard<std::mutex> g(mu_);
    return impl_->serial_name;
}

// Returns true at once if already running. Any failure closes what was opened so far and puts the
// reason, with the errno text, in error.
bool SimServer::start(std::string* error) {
    if (impl_->run) return true;
    Impl& m = *impl_;
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + std::strerror(errno);
        m.close_all();
        return false;
    };
    std::vector<std::string> addrs = config_.bind_addrs;
    if (addrs.empty()) addrs.push_back("0.0.0.0");
    uint16_t port = config_.port;
    for (const std::string& a : addrs) {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        if (inet_pton(AF_INET, a.c_str(), &sa.sin_addr) != 1) {
            // inet_pton returns 0 for malformed text without setting errno, so it is set here for
            // fail() to report.
            errno = EINVAL;
            return fail("bad bind address '" + a + "'");
        }
        int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0) return fail("udp socket");
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
            ::close(fd);
            return fail("udp bind " + a + ":" + std::to_string(port));
        }
        set_nonblocking(fd);
        // From here on close_all() owns the descriptor; until then a failed bind has to close it
        // itself.
        m.udp.push_back(fd);
        // With port 0 every further address uses the port the first one got.
        if (port == 0) {
            sockaddr_in got{};
            socklen_t len = sizeof got;
            getsockname(fd, reinterpret_cast<sockaddr*>(&got), &len);
            port = ntohs(got.sin_port);
        }
    }
    if (config_.tcp) {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(config_.tcp_port);
        if (inet_pton(AF_INET, config_.tcp_addr.c_str(), &sa.sin_addr) != 1) {
            errno = EINVAL;
            return fail("bad tcp address '" + config_.tcp_addr + "'");
        }
        m.listener = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m.listener < 0) return fail("tcp socket");
        int one = 1;
        setsockopt(m.listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(m.listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
            return fail("tcp bind " + config_.tcp_addr + ":" + std::to_string(config_.tcp_port));
        if (::listen(m.listener, 4) != 0) return fail("tcp listen");
        set_nonblocking(m.listener);
    }
    if (!config_.serial_path.empty()) {
        struct stat st {};
        const std::string& path = config_.serial_path;
        // stat follows links and lstat does not, so only a real device node is opened directly. A
        // link left at the path by an earlier run may point to a live terminal such as /dev/pts/3;
        // it passes the first test, fails the second and is replaced below.
        if (::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) && ::lstat(path.c_str(), &st) == 0 &&
            !S_ISLNK(st.st_mode)) {
            m.serial_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            if (m.serial_fd < 0) return fail("open " + path);
            m.serial_name = path;
        } else {
            // No such device: make a pty and leave a link to its other end at the path, so the
            // console (or a terminal program) can open that path like a serial port.
            m.serial_fd = ::posix_openpt(O_RDWR | O_NOCTTY);
            if (m.serial_fd < 0 || grantpt(m.serial_fd) != 0 || unlockpt(m.serial_fd) != 0)
                return fail("pty");
            const char* slave = ptsname(m.serial_fd);
            if (!slave) return fail("pty name");
            m.serial_name = slave;
            m.serial_slave = ::open(slave, O_RDWR | O_NOCTTY);
            if (::lstat(path.c_str(), &st) == 0) {
                // Only a link is replaced. An ordinary file or directory at the path is left alone
                // and start() fails.
                if (!S_ISLNK(st.st_mode)) {
                    errno = EEXIST;
                    return fail("serial path " + path + " exists and is not a link");
                }
                ::unlink(path.c_str());
            }
            if (::symlink(slave, path.c_str()) != 0) return fail("link " + path);
            set_nonblocking(m.serial_fd);
        }
        termios tio{};
        // Raw mode turns off echo, line editing, newline translation and XON/XOFF, any of which
        // would alter binary frames. For a pty it is set through the slave end, which the console
        // will open. The line speed is left as it was.
        int cfg_fd = m.serial_slave >= 0 ? m.serial_slave : m.serial_fd;
        if (tcgetattr(cfg_fd, &tio) == 0) {
            cfmakeraw(&tio);
            tcsetattr(cfg_fd, TCSANOW, &tio);
        }
        m.serial.fd = m.serial_fd;
    }
    // Must be set before the thread starts, or its loop could see false and end at once.
    m.run = true;
    m.thread = std::thread([this] {
        std::vector<pollfd> fds;
        std::vector<uint8_t> buf(4096);
        uint8_t frame[FRAME_MAX_SIZE + 8];
        while (impl_->run.load()) {
            // The list is rebuilt on each pass because connections come and go. The result of the
            // poll is not looked at: it is just a wait of up to 2 ms that ends early on input, and
            // every descriptor is then tried. Timed work therefore runs on an idle line too.
            fds.clear();
            {
                std::lock_guard<std::mutex> g(mu_);
                for (int fd : impl_->udp) fds.push_back({fd, POLLIN, 0});
                if (impl_->listener >= 0) fds.push_back({impl_->listener, POLLIN, 0});
                for (auto& s : impl_->tcp) fds.push_back({s.fd, POLLIN, 0});
                if (impl_->serial_fd >= 0) fds.push_back({impl_->serial_fd, POLLIN, 0});
            }
            ::poll(fds.data(), fds.size(), 2);
            std::lock_guard<std::mutex> g(mu_);
            Impl& m = *impl_;
            // One time serves the whole pass, so frames read together carry the same timestamp.
            uint32_t now = m.clock();
            // Whole frames out of a stream ring: strict first, then one scan pass for a frame
            // hidden behind a damaged one.
            auto drain_ring = [&](ByteRing& ring, const SimPeer& back, bool serial) {
                for (bool scan : {false, true}) {
                    int n;
                    while ((n = frame_extract(ring, frame, sizeof frame, scan)) > 0)
                        m.serve(mixer_, back, frame, static_cast<size_t>(n), now, serial);
                    if (ring.count() == 0) break;
                }
            };
            for (int fd : m.udp) {
                for (;;) {
                    sockaddr_in from{};
                    socklen_t len = sizeof from;
                    ssize_t r =
                        ::recvfrom(fd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
                    // Usually this means nothing is left to read. An empty datagram also gives 0
                    // and ends the turn of this socket; what is behind it is read on the next
                    // pass.
                    if (r <= 0) break;
                    ++m.stats.datagrams_in;
                    if (!m.receive_filter(buf.data(), static_cast<size_t>(r))) continue;
                    SimPeer back{SimPeer::Udp, fd, from};
                    // One frame per datagram is the rule; several are served in order.
                    size_t off = 0;
                    bool any = false;
                    while (off + FRAME_OVERHEAD <= static_cast<size_t>(r)) {
                        if (!frame_check(buf.data() + off, static_cast<size_t>(r) - off)) break;
                        // The length byte counts what follows it, so the marker and the byte
                        // itself add 2: a length of 05 means 7 bytes. Two such frames in a 14-byte
                        // datagram are served at offsets 0 and 7.
                        size_t total = size_t{buf[off + 1]} + 2;
                        m.serve(mixer_, back, buf.data() + off, total, now, false);
                        off += total;
                        any = true;
                    }
                    // Counts datagrams without a single good frame. One whose first frame is good
                    // and whose second is damaged is not counted.
                    if (!any) ++m.stats.bad_frames;
                }
            }
            if (m.listener >= 0) {
                int c;
                while ((c = ::accept(m.listener, nullptr, nullptr)) >= 0) {
                    set_nonblocking(c);
                    int one = 1;
                    // Frames are small, and without this the system could hold one back to join it
                    // with later data.
                    setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    Impl::Stream s;
                    s.fd = c;
                    m.tcp.push_back(std::move(s));
                    // A connection is not yet a client: it takes a place only with its first
                    // console frame.
                    ++m.stats.tcp_accepts;
                    if (m.log) m.log("tcp: console connected");
                }
            }
            for (auto it = m.tcp.begin(); it != m.tcp.end();) {
                ssize_t r = ::recv(it->fd, buf.data(), buf.size(), 0);
                // 0 means the other end closed. EAGAIN or EWOULDBLOCK only says that no data is
                // waiting, so the connection stays.
                if (r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                    // The clients must go before the descriptor is closed: a later accept may get
                    // the same number, and the new connection would then be taken for the old
                    // console.
                    m.leave(mixer_, m.clients.remove_fd(it->fd), "disconnected");
                    ::close(it->fd);
                    it = m.tcp.erase(it);
                    if (m.log) m.log("tcp: console disconnected");
                    continue;
                }
                if (r > 0 && m.receive_filter(buf.data(), static_cast<size_t>(r))) {
                    // When the ring does not take the bytes, its contents are given up along with
                    // them and parsing starts afresh with the next read.
                    if (!it->ring.write(buf.data(), static_cast<size_t>(r))) it->ring.clear();
                    drain_ring(it->ring, SimPeer{SimPeer::Tcp, it->fd, {}}, false);
                }
                ++it;
            }
            if (m.serial_fd >= 0) {
                // Unlike on TCP, a read of 0 or an error does not end the peer here. A console on
                // the serial line leaves only through the silence check below or through stop().
                ssize_t r = ::read(m.serial_fd, buf.data(), buf.size());
                if (r > 0 && m.receive_filter(buf.data(), static_cast<size_t>(r))) {
                    if (!m.serial.ring.write(buf.data(), static_cast<size_t>(r))) m.serial.ring.clear();
                    drain_ring(m.serial.ring, SimPeer{SimPeer::Serial, m.serial_fd, {}}, true);
                }
            }
            // Runs after all reads, so a console whose frame was waiting in this pass is heard
            // before its silence is judged.
            m.leave(mixer_, m.clients.expire(now), "dropped: silent for 10 s");
            // Spontaneous traffic: status frames to every console, reports to each their own.
            if (!m.faults.silent) {
                // With no console, or while silent, the mixer is not polled at all, so reports do
                // not use up their limited tries on frames that cannot go out.
                if (!m.clients.empty()) {
                    SimOut out;
                    mixer_.poll(now, out);
                    // Each console gets its own copy, so loss, damage and delay are drawn
                    // separately for each.
                    for (auto& f : out)
                        for (int id : m.clients.ids()) m.send_to_client(id, f);
                    SimRoutedOut routed;
                    mixer_.poll_reports(now, routed);
                    for (auto& r : routed) m.send_to_client(r.client, std::move(r.frame));
                }
                // The ping belongs to the line and not to a client, so it goes out even when
                // nobody has joined.
                if (m.serial_fd >= 0) {
                    SimOut ping;
                    mixer_.serial_poll(now, ping);
                    for (auto& f : ping) m.send(SimPeer{SimPeer::Serial, m.serial_fd, {}}, std::move(f));
                }
            }
            // Delayed frames leave on the first pass at or after their due time, so they can be a
            // few milliseconds late.
            m.flush_delayed();
        }
    });
    if (impl_->log) {
        std::string where;
        for (auto& a : addrs) where += " " + a;
        impl_->log("listening on udp port " + std::to_string(port) + " at" + where +
                   (config_.tcp ? ", tcp " + config_.tcp_addr + ":" + std::to_string(config_.tcp_port) : "") +
                   (impl_->serial_name.empty() ? "" : ", serial " + impl_->serial_name));
    }
    return true;
}

// The exchange lets one caller do the work and makes a stop without a start harmless. The join
// comes before the lock because the thread takes mu_ on every pass; holding it here would leave
// both waiting forever.
void SimServer::stop() {
    if (!impl_->run.exchange(false)) return;
    if (impl_->thread.joinable()) impl_->thread.join();
    std::lock_guard<std::mutex> g(mu_);
    // Has to come before close_all(), which empties the client list.
    for (int id : impl_->clients.ids()) mixer_.client_leave(id);
    impl_->close_all();
    // The two names differ only when a pty was made, so a real device node is never removed. The
    // lstat checks that the path is still a link before it is unlinked.
    if (!config_.serial_path.empty() && !impl_->serial_name.empty() &&
        impl_->serial_name != config_.serial_path) {
        struct stat st {};
        if (::lstat(config_.serial_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            ::unlink(config_.serial_path.c_str());
    }
}

// Blocks the caller for the whole down time with the sockets closed. Settings, faults and counters
// carry over, while consoles have to join again. With a configured port of 0 the new start may get
// a different port.
void SimServer::restart(uint32_t down_ms) {
    stop();
    {
        std::lock_guard<std::mutex> g(mu_);
        mixer_.drop_transient();
        ++impl_->stats.restarts;
        if (impl_->log) impl_->log("restart: down for " + std::to_string(down_ms) + " ms");
    }
    // The lock is released before the sleep, so stats() and the other accessors still answer while
    // the mixer is down.
    std::this_thread::sleep_for(std::chrono::milliseconds(down_ms));
    std::string err;
    if (!start(&err) && impl_->log) impl_->log("restart failed: " + err);
}
