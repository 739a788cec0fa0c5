// A pseudo-terminal pair for serial tests: the test holds the master side, the code under test
// opens slave() as its serial port. Both sides raw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;
    bool ok() const { return master_ >= 0 && !slave_.empty(); }
    const std::string& slave() const { return slave_; }
    void write_all(const std::vector<uint8_t>& bytes);
    // Reads until `want` bytes arrived or nothing came for `ms`.
    std::vector<uint8_t> read_some(size_t want, int ms);
    // Pulls the cable: the slave side sees a hang-up.
    void close_master();

private:
    int master_ = -1;
    std::string slave_;
};
