// Two consoles on one simulator, 5 % of the datagrams lost each way: both operators change values
// at once, often the same ones, and at the end both consoles hold what the mixer holds, without a
// single value written back. The console core keeps its state in module-level variables, one
// core per process, so the second console runs in a child process forked before the simulator's
// thread starts; a socket pair carries its orders and its final values.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <utility>

#include "app/model/param_attr.h"
#include "app/protocol/retry_state.h"
#include "app/protocol/strip_state.h"
#include "tests/e2e/console_sim_rig.h"

namespace {

constexpr int WRITES_EACH = 500;
constexpr int WRITES_PER_STEP = 5; // every 20 ms on both consoles: a fast fader ride
constexpr int STEP_MS = 20;
constexpr uint32_t SHARED_SEED = 7; // the id of every second write: both consoles pick the same
constexpr uint32_t SYNC_MS = 60000;
constexpr uint32_t SETTLE_MS = 60000;

// Inputs 0..15 (mono, unlinked): fader, pan, gain, on. A write of one stores that id alone, so
// the frames counted below are the operator's writes and nothing else.
std::vector<ParamId> id_pool() {
    std::vector<ParamId> ids;
    for (int i = 0; i < 16; ++i)
        for (uint8_t f : {FIELD_IN_FADER, FIELD_IN_PAN, FIELD_IN_GAIN, FIELD_IN_ON})
            ids.push_back(param_id(OWNER_INPUT, i, f));
    return ids;
}

bool pool_unlinked() {
    for (int i = 0; i < 16; ++i) {
        uint8_t first = 0;
        if (input_pair_linked(i) || strip_link_side(STRIP_INPUT, i, &first)) return false;
    }
    return true;
}

// The same value on every console and the mixer: all but the meter words (live at the mixer) and
// the four words that tell each console its own identity.
bool compared(ParamId id) {
    return !is_meter_param(id) && !(id >= 5286 && id <= 5289);
}

// What one console did and holds at the end.
struct Outcome {
    uint16_t values[PARAM_COUNT];
    int operator_writes = 0;
    int write_pairs = 0;   // pairs in its write frames, retries included
    int foreign_pairs = 0; // written pairs the operator never wrote: values written back
    int echoes = 0;        // reports echoed
};

using Clock = std::chrono::steady_clock; // one clock for both processes

// The operator's part of one console: WRITES_EACH writes on a schedule from `start` that both
// consoles share, so that their writes of one id cross; the write pass and everything else runs
// as the console runs it.
class Operator {
public:
    Operator(uint32_t seed, Clock::time_point start)
        : start_(start), own_(seed), shared_(SHARED_SEED), pool_(id_pool()) {
        finale_ = pool_;
        std::shuffle(finale_.begin(), finale_.end(), shared_);
    }
    // The writes due by now; false once all are done.
    bool step() {
        const int finale_from = WRITES_EACH - static_cast<int>(finale_.size());
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count();
        const int due =
            ms < 0 ? 0 : std::min<int>(WRITES_EACH, static_cast<int>(ms / STEP_MS + 1) * WRITES_PER_STEP);
        for (; done_ < due; ++done_) {
            std::mt19937& pick = done_ % 2 == 0 ? shared_ : own_;
            // The last writes go over every id in the same order on both consoles, so the value
            // each id ends on is decided by two writes crossing.
            ParamId id = done_ >= finale_from ? finale_[static_cast<size_t>(done_ - finale_from)]
                                              : pool_[pick() % pool_.size()];
            auto v = static_cast<uint16_t>(own_());
            dc_set(id, v);
            written_.insert({id, v});
        }
        return done_ < WRITES_EACH;
    }
    void count(const std::vector<std::vector<uint8_t>>& sent, size_t from, Outcome& o) const {
        o.operator_writes = done_;
        for (size_t i = from; i < sent.size(); ++i) {
            const auto& f = sent[i];
            if (f[2] == CMD_PARAM_REPORT) ++o.echoes;
            if (f[2] != CMD_PARAM_WRITE) continue;
            for (size_t p = 3; p + 4 <= f.size() - 2; p += 4) {
                ++o.write_pairs;
                ParamId id = static_cast<ParamId>(f[p] << 8 | f[p + 1]);
                auto v = static_cast<uint16_t>(f[p + 2] << 8 | f[p + 3]);
                o.foreign_pairs += written_.count({id, v}) == 0;
            }
        }
        for (ParamId id = 0; id < PARAM_COUNT; ++id) o.values[id] = dc_get(id);
    }

private:
    Clock::time_point start_;
    std::mt19937 own_, shared_;
    std::vector<ParamId> pool_, finale_;
    std::set<std::pair<ParamId, uint16_t>> written_;
    int done_ = 0;
};

bool idle() {
    return !dc_send_any() && !dc_read_any() && !dc_name_reads_any() && dc_unconfirmed_count() == 0;
}

// A console that has nothing to say is still heard now and then, as the real one's status reads
// make it: the mixer drops a console silent for 10 s. One console per process, so one count.
void console_step() {
    static int steps = 0;
    if (++steps % 50 == 0) dc_request(DC_LOCK_ID);
    rig_console_step();
}

// The console runs until pred holds; false when ms pass first.
bool step_until(const std::function<bool()>& pred, uint32_t ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        console_step();
    }
    return true;
}

// --- the order channel between the two processes ---
bool put(int fd, const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    while (n > 0) {
        ssize_t w = ::write(fd, b, n);
        if (w <= 0) return false;
        b += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}
bool get(int fd, void* p, size_t n) {
    auto* b = static_cast<uint8_t*>(p);
    while (n > 0) {
        ssize_t r = ::read(fd, b, n);
        if (r <= 0) return false;
        b += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}
// An order waiting on fd, or 0.
char order(int fd) {
    pollfd p{fd, POLLIN, 0};
    char c = 0;
    if (::poll(&p, 1, 0) > 0 && !get(fd, &c, 1)) c = 'Q';
    return c;
}

// The child: the second console. Exit code 0 when it ran every order.
int second_console(int fd) {
    uint16_t port = 0;
    if (!get(fd, &port, sizeof port)) return 2;
    std::vector<std::vector<uint8_t>> sent;
    std::string log;
    rig_console_start(LINK_UDP, port, &sent, &log);
    link_open();
    dc_request_all();
    if (!step_until([] { return dc_read_finished() && idle() && dc_unconfirmed_names() == 0; }, SYNC_MS))
        return 3;
    if (!put(fd, "S", 1)) return 4;
    char c = 0;
    while ((c = order(fd)) == 0) console_step();
    Clock::rep start = 0;
    if (c != 'G' || !get(fd, &start, sizeof start)) return 5;
    size_t mark = sent.size();
    Operator op(2, Clock::time_point(Clock::duration(start)));
    while (op.step()) console_step();
    // Keep serving; each 'E' is answered with the outcome once nothing is pending here.
    for (;;) {
        c = order(fd);
        if (c == 'Q') return 0;
        if (c == 'E') {
            if (!step_until(idle, SETTLE_MS)) return 6;
            Outcome o{};
            op.count(sent, mark, o);
            if (!put(fd, "R", 1) || !put(fd, &o, sizeof o)) return 7;
        } else if (c != 0) {
            return 8;
        }
        console_step();
    }
}

// Kills the child if the test ends early.
struct Child {
    pid_t pid = -1;
    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

TEST(TwoConsoles, ConcurrentWritesUnderLossEndEqualOnBothConsolesAndTheMixer) {
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    Child child;
    child.pid = ::fork();
    ASSERT_GE(child.pid, 0);
    if (child.pid == 0) {
        ::close(sv[0]);
        ::_exit(second_console(sv[1]));
    }
    ::close(sv[1]);
    const int fd = sv[0];

    SimServerConfig cfg = rig_sim_config();
    cfg.seed = 26;
    ConsoleSimRig rig(cfg);
    uint16_t port = rig.sim.udp_port();
    ASSERT_TRUE(put(fd, &port, sizeof port));
    dc_request_all();
    ASSERT_TRUE(step_until([&] { return rig.synced(); }, SYNC_MS));
    ASSERT_TRUE(pool_unlinked()) << "the inputs written must not be linked: a write would store two ids";
    char c = 0;
    ASSERT_TRUE(step_until([&] { return (c = order(fd)) != 0; }, SYNC_MS)) << "the second console synced";
    ASSERT_EQ(c, 'S');
    std::vector<SimClientInfo> consoles = rig.sim.clients();
    ASSERT_EQ(consoles.size(), 2u);

    SimFaults loss;
    loss.loss_in = loss.loss_out = 0.05;
    // A network's latency, in order: a write is on its way long enough for the other console's
    // change to cross it.
    loss.delay_ms = 15;
    rig.sim.set_faults(loss);
    const SimMixerStats before = rig.sim.with_mixer([](SimMixer& m) { return m.stats(); });
    auto t0 = std::chrono::steady_clock::now();
    const Clock::time_point start = Clock::now() + std::chrono::milliseconds(50);
    const Clock::rep start_rep = start.time_since_epoch().count();
    ASSERT_TRUE(put(fd, "G", 1) && put(fd, &start_rep, sizeof start_rep));
    size_t mark = rig.sent.size();
    Operator op(1, start);
    while (op.step()) console_step();

    auto settled = [&] {
        return idle() && rig.sim.with_mixer([](SimMixer& m) { return m.pending_reports(); }) == 0;
    };
    Outcome a{}, b{};
    // Twice: the second console's last acknowledgements may still bring reports here.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(step_until(settled, SETTLE_MS)) << dc_unconfirmed_count() << " unconfirmed";
        ASSERT_TRUE(put(fd, "E", 1));
        ASSERT_TRUE(step_until([&] { return (c = order(fd)) != 0; }, SETTLE_MS));
        ASSERT_EQ(c, 'R');
        ASSERT_TRUE(get(fd, &b, sizeof b));
        ASSERT_TRUE(step_until(settled, SETTLE_MS));
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    op.count(rig.sent, mark, a);
    ASSERT_TRUE(put(fd, "Q", 1));
    int status = 0;
    ASSERT_EQ(::waitpid(child.pid, &status, 0), child.pid);
    child.pid = -1;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::vector<uint16_t> mixer = rig.sim.with_mixer([](SimMixer& m) { return m.params(); });
    int compared_ids = 0, differ_a = 0, differ_b = 0, changed = 0;
    for (ParamId id = 0; id < PARAM_COUNT; ++id) {
        if (!compared(id)) continue;
        ++compared_ids;
        differ_a += a.values[id] != mixer[id];
        differ_b += b.values[id] != mixer[id];
        if (a.values[id] != mixer[id] || b.values[id] != mixer[id])
            ADD_FAILURE() << "id " << id << ": mixer " << mixer[id] << ", first console " << a.values[id]
                          << ", second " << b.values[id];
        if (differ_a + differ_b > 10) break;
    }
    for (ParamId id : id_pool()) changed += mixer[id] != dc_default(id);
    EXPECT_EQ(differ_a + differ_b, 0);
    EXPECT_GT(changed, static_cast<int>(id_pool().size()) / 2) << "the writes reached the mixer";
    EXPECT_GT(rig.sim.stats().dropped_in + rig.sim.stats().dropped_out, 0u);

    // No write storm: writes only of what each operator wrote, each at most its tries, and one
    // report to the other console for each pair the mixer was written.
    const SimMixerStats after = rig.sim.with_mixer([](SimMixer& m) { return m.stats(); });
    auto delta = [](const std::map<int, uint64_t>& x, const std::map<int, uint64_t>& y, int k) {
        auto ix = x.find(k), iy = y.find(k);
        return (ix == x.end() ? 0 : ix->second) - (iy == y.end() ? 0 : iy->second);
    };
    for (const Outcome* o : {&a, &b}) {
        EXPECT_EQ(o->operator_writes, WRITES_EACH);
        EXPECT_EQ(o->foreign_pairs, 0) << "a console wrote back values it was told";
        EXPECT_LE(o->write_pairs, RETRY_TRIES * o->operator_writes);
    }
    uint64_t reports = 0;
    std::vector<SimClientInfo> still = rig.sim.clients();
    ASSERT_EQ(still.size(), 2u);
    EXPECT_EQ(still[0].id, consoles[0].id) << "neither console was dropped on the way";
    EXPECT_EQ(still[1].id, consoles[1].id);
    for (int k : {0, 1}) {
        const int client = consoles[static_cast<size_t>(k)].id,
                  other = consoles[static_cast<size_t>(1 - k)].id;
        EXPECT_LE(delta(after.report_pairs_to, before.report_pairs_to, client),
                  delta(after.write_pairs_from, before.write_pairs_from, other))
            << "console " << client;
        reports += delta(after.report_pairs_to, before.report_pairs_to, client);
    }
    EXPECT_EQ(compared_ids, PARAM_COUNT - 77 - 4);
    std::printf("two consoles, %d writes each: settled after %lld ms; write pairs %d + %d, reports %llu, "
                "echoes %d + %d\n",
                WRITES_EACH, static_cast<long long>(ms.count()), a.write_pairs, b.write_pairs,
                static_cast<unsigned long long>(reports), a.echoes, b.echoes);
}

} // namespace
