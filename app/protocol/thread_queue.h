// Single-producer / single-consumer byte queue between a transport's reader thread and the main
// thread. Lock-free: the producer writes only the write index, the consumer only the read index.
// 1024 slots, at most 1023 bytes waiting (one slot tells full from empty).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class ThreadQueue {
public:
    static constexpr size_t SLOTS = 1024;
    static constexpr size_t MAX_BYTES = SLOTS - 1;

    // Producer side. False (and the byte is lost) when the queue is full.
    bool push(uint8_t byte) {
        size_t w = wr_.load(std::memory_order_relaxed);
        size_t next = (w + 1) % SLOTS;
        if (next == rd_.load(std::memory_order_acquire)) return false;
        slots_[w] = byte;
        wr_.store(next, std::memory_order_release);
        return true;
    }
    // Producer side: pushes bytes until the queue is full; returns how many were taken.
    size_t push(const uint8_t* bytes, size_t n) {
        size_t i = 0;
        while (i < n && push(bytes[i])) ++i;
        return i;
    }

    // Producer side: pushes all n bytes or none (a datagram is never queued in part).
    bool push_all(const uint8_t* bytes, size_t n) {
        if (n > MAX_BYTES - count()) return false;
        return push(bytes, n) == n;
    }

    // Consumer side: pops up to max bytes into dst; returns how many.
    size_t pop(uint8_t* dst, size_t max) {
        size_t r = rd_.load(std::memory_order_relaxed);
        size_t w = wr_.load(std::memory_order_acquire);
        size_t n = 0;
        while (n < max && r != w) {
            dst[n++] = slots_[r];
            r = (r + 1) % SLOTS;
        }
        rd_.store(r, std::memory_order_release);
        return n;
    }

    // Bytes waiting; exact on the consumer side, a snapshot elsewhere.
    size_t count() const {
        size_t w = wr_.load(std::memory_order_acquire);
        size_t r = rd_.load(std::memory_order_acquire);
        return (w + SLOTS - r) % SLOTS;
    }

private:
    uint8_t slots_[SLOTS] = {};
    alignas(64) std::atomic<size_t> wr_{0};
    alignas(64) std::atomic<size_t> rd_{0};
};
