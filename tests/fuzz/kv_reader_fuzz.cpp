// The KEY=value block reader and the text answers on whatever the mixer sends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/protocol/text_cmd.h"

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // Buffer sizes from the first byte, so short buffers are exercised too.
    const size_t key_size = 1 + data[0] % KV_KEY_SIZE;
    const size_t value_size = 1 + (data[0] * 7) % KV_VALUE_SIZE;
    // An exact-size copy: reading one byte too far is an ASan report.
    std::vector<char> block(data + 1, data + size);
    KvReader r = kv_reader(block.data(), block.size());
    std::vector<char> key(key_size), value(value_size);
    while (kv_next(r, key.data(), key.size(), value.data(), value.size())) {
        const size_t kl = std::strlen(key.data()), vl = std::strlen(value.data());
        check(kl > 0 && kl < key_size && vl < value_size);
        check(!std::strpbrk(key.data(), "\n=") && !std::strpbrk(value.data(), "\r\n"));
        check(key[0] != ' ' && key[kl - 1] != ' ');
        check(vl == 0 || (value[0] != ' ' && value[vl - 1] != ' '));
        std::vector<char> found(KV_VALUE_SIZE);
        if (kl < KV_FIND_KEY_SIZE) check(kv_find(r, key.data(), found.data(), found.size()));
        check(r.pos <= r.size);
    }
    // The answers take NUL-terminated payloads, as the dispatcher hands them over.
    std::vector<char> text(block);
    text.push_back('\0');
    text_answer(text.data());
    text_set_answer(text.data());
    return 0;
}
