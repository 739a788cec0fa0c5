/*
 * Keeps settings in an INI file, runs threads behind numeric ids, and provides a counting
 * semaphore and a replaceable clock. A settings read parses the file afresh each time; a write
 * loads the lines, changes or adds one and hands the whole text to atomic_file_write. thread_start
 * fills a map from id to std::thread, and thread_join empties it. The thread map and the tick
 * source each have a mutex; the settings path has none, so set it before other threads use
 * settings.
 */
#include "platform/posix/host_services.h"

#include "platform/posix/atomic_file.h"

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

std::string g_cfg_path = "nativecfg.ini";

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool ieq(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// INI files are small; read the whole file as lines. Section and key names compare without case,
// as the desktop INI functions do.
std::vector<std::string> read_lines() {
    std::vector<std::string> lines;
    std::ifstream in(g_cfg_path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string ini_read(const std::string& section, const std::string& key) {
    std::string current;
    for (const std::string& raw : read_lines()) {
        std::string line = trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            size_t end = line.find(']');
            // "[ App ]" has its closing bracket at index 6, so five characters are taken and
            // trimmed to "App". Without a closing bracket the rest of the line is the name.
            current = trim(line.substr(1, end == std::string::npos ? std::string::npos : end - 1));
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos || !ieq(current, section)) continue;
        // Only the first = separates, so A=b=c gives b=c. The first matching key ends the search,
        // even when its value is empty.
        if (ieq(trim(line.substr(0, eq)), key)) return trim(line.substr(eq + 1));
    }
    return "";
}

// The file is replaced whole (atomic_file_write): a write that fails keeps every line it had.
bool ini_write(const std::string& section, const std::string& key, const std::string& value) {
    std::vector<std::string> lines = read_lines();
    std::string current;
    int section_end = -1; // index after the last line of the wanted section
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = trim(lines[i]);
        if (!line.empty() && line.front() == '[') {
            size_t end = line.find(']');
            current = trim(line.substr(1, end == std::string::npos ? std::string::npos : end - 1));
            if (ieq(current, section)) section_end = static_cast<int>(i) + 1;
            continue;
        }
        if (!ieq(current, section)) continue;
        // Blank lines do not move the mark: with [app], LANG=en, a blank line and [x], it stays at
        // 2, so a new key goes above the blank line.
        if (!line.empty()) section_end = static_cast<int>(i) + 1;
        size_t eq = line.find('=');
        if (eq != std::string::npos && ieq(trim(line.substr(0, eq)), key)) {
            lines[i] = key + "=" + value;
            // -2 means replaced in place, so neither the append nor the insert below runs.
            section_end = -2;
            break;
        }
    }
    if (section_end == -1) {
        lines.push_back("[" + section + "]");
        lines.push_back(key + "=" + value);
    } else if (section_end >= 0) {
        lines.insert(lines.begin() + section_end, key + "=" + value);
    }
    std::string text;
    // read_lines strips the carriage return, so adding it here does not double it; a file with
    // bare newlines comes out with CRLF.
    for (const std::string& l : lines) text += l + "\r\n";
    return atomic_file_write(g_cfg_path, text);
}

std::function<uint32_t()> g_tick_source;
std::mutex g_tick_mutex;

} // namespace

// Past the buffer check, false means a missing key or an empty value, and buf holds an empty
// string. Longer values are cut to size - 1 bytes.
bool nativecfg_get(const char* key, char* buf, size_t size) {
    if (!buf || size == 0) return false;
    std::string v = ini_read("app", key ? key : "");
    std::snprintf(buf, size, "%s", v.c_str());
    return buf[0] != '\0';
}

void nativecfg_get_lang(char* buf, size_t size) {
    if (!nativecfg_get("LANG", buf, size) && buf && size) std::snprintf(buf, size, "%s", "zh-cn");
}

bool nativecfg_set_lang(const char* value) {
    return nativecfg_set("LANG", value);
}

bool nativecfg_set(const char* key, const char* value) {
    if (!key || !*key) return false;
    return ini_write("app", key, value ? value : "");
}

void nativecfg_set_path(const std::string& path) {
    g_cfg_path = path.empty() ? "nativecfg.ini" : path;
}

const std::string& nativecfg_path() {
    return g_cfg_path;
}

// --- threads ---

namespace {
struct ThreadStart {
    void (*fn)(void*);
    void* arg;
};
std::mutex g_threads_mutex;
std::unordered_map<ThreadHandle, std::thread> g_threads;
ThreadHandle g_next_thread_id = 1;
} // namespace

// The handle is an id rather than the thread object so that callers can keep it in plain state;
// thread_join looks the thread up by id.
int thread_start(ThreadHandle* handle, void (*fn)(void*), void* arg) {
    if (!fn) {
        if (handle) *handle = 0;
        return -1;
    }
    auto* start = new ThreadStart{fn, arg};
    try {
        std::lock_guard<std::mutex> lock(g_threads_mutex);
        ThreadHandle id = g_next_thread_id++;
        g_threads.emplace(id, std::thread([start] {
                              start->fn(start->arg);
                              delete start;
                          }));
        // The thread may already be running here, so fn must not count on finding its own handle
        // stored.
        if (handle) *handle = id;
        return 0;
    } catch (...) {
        delete start;
        if (handle) *handle = 0;
        return -1;
    }
}

void thread_join(ThreadHandle handle) {
    std::thread t;
    {
        std::lock_guard<std::mutex> lock(g_threads_mutex);
        auto it = g_threads.find(handle);
        if (it == g_threads.end()) return;
        // Moved out so that the join happens without the lock; otherwise a thread that itself
        // calls thread_start or thread_join could never finish. An unknown or already joined id
        // has returned above.
        t = std::move(it->second);
        g_threads.erase(it);
    }
    if (t.joinable()) t.join();
}

// --- semaphore ---

struct Semaphore {
    std::mutex m;
    std::condition_variable cv;
    uint32_t count = 0;
};

Semaphore* sem_create() {
    return new Semaphore;
}

void sem_destroy(Semaphore* s) {
    delete s;
}

void sem_post(Semaphore* s) {
    if (!s) return;
    {
        std::lock_guard<std::mutex> lock(s->m);
        if (s->count < 65536) ++s->count;
    }
    s->cv.notify_one();
}

bool sem_wait(Semaphore* s, uint32_t ms) {
    if (!s) {
        sleep_ms(ms);
        return false;
    }
    std::unique_lock<std::mutex> lock(s->m);
    // The count is tested before sleeping, so an earlier post is not lost, and again after each
    // wake-up. With ms 0 this is a plain poll.
    if (!s->cv.wait_for(lock, std::chrono::milliseconds(ms), [s] { return s->count > 0; })) return false;
    --s->count;
    return true;
}

// --- time ---

void sleep_ms(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint32_t tick_ms() {
    {
        std::lock_guard<std::mutex> lock(g_tick_mutex);
        // The source runs under the lock, so it must not call tick_ms or tick_set_source itself.
        if (g_tick_source) return g_tick_source();
    }
    using namespace std::chrono;
    // The cast keeps the low 32 bits. From 0xFFFFFFF0 to 0x00000010 unsigned subtraction still
    // gives 32 ms.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void tick_set_source(std::function<uint32_t()> source) {
    std::lock_guard<std::mutex> lock(g_tick_mutex);
    g_tick_source = std::move(source);
}

FakeTick::FakeTick(uint32_t start) : now_(start) {
    tick_set_source([this] { return now_.load(); });
}

// Brings back the real clock, not a source installed earlier. The lock makes this wait for a
// tick_ms call still reading now_, so the captured this is not used afterwards.
FakeTick::~FakeTick() {
    tick_set_source(nullptr);
}
