// Small operating-system services the console uses through plain functions: the settings file,
// threads, the counting semaphore that wakes the main loop, sleeping and the millisecond tick.
// POSIX only; no Qt, so the core may use it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// --- settings file "nativecfg.ini" (section "app") in the working directory ---
bool nativecfg_get(const char* key, char* buf, size_t size);
void nativecfg_get_lang(char* buf, size_t size);
// Replaces the file whole; false (the file as it was) when it could not be written.
bool nativecfg_set_lang(const char* value);
// Any key of section "app", written the same way.
bool nativecfg_set(const char* key, const char* value);
// Tests point the settings file elsewhere; an empty path restores "nativecfg.ini".
void nativecfg_set_path(const std::string& path);
const std::string& nativecfg_path();

// --- threads ---
using ThreadHandle = uint64_t; // the thread's id; 0 when none
int thread_start(ThreadHandle* handle, void (*fn)(void*), void* arg);
void thread_join(ThreadHandle handle);

// --- counting semaphore (initial 0, maximum 65536) ---
struct Semaphore;
Semaphore* sem_create();
void sem_destroy(Semaphore* s);
void sem_post(Semaphore* s);
bool sem_wait(Semaphore* s, uint32_t ms);

// --- time ---
void sleep_ms(uint32_t ms);
// Milliseconds since an arbitrary start, wrapping at 2^32; compare ticks by unsigned subtraction.
uint32_t tick_ms();
// Replaces the clock for tests (frozen or stepped by hand); nullptr restores the real clock.
void tick_set_source(std::function<uint32_t()> source);

// A clock that tests advance by hand. Installing it replaces tick_ms until it is destroyed.
class FakeTick {
public:
    explicit FakeTick(uint32_t start = 1000);
    ~FakeTick();
    FakeTick(const FakeTick&) = delete;
    FakeTick& operator=(const FakeTick&) = delete;
    void advance(uint32_t ms) { now_.fetch_add(ms); }
    void set(uint32_t ms) { now_ = ms; }
    uint32_t now() const { return now_.load(); }

private:
    std::atomic<uint32_t> now_;
};
