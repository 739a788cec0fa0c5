#include "app/model/param_ids.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> g_names;

struct IdRange {
    ParamId first, last;
};
// The ids that are not settings (see param_is_setting).
constexpr IdRange NOT_SETTINGS[] = {
    {1, 1}, {2, 52}, {55, 55}, {2854, 2879}, {4979, 4979}, {5140, 5140}, {5279, 5292},
};

bool is_word_char(char c) {
    // ASCII only: bytes of other encodings end a word like any punctuation.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The enumerator list between the braces of the first "typedef enum"; false when any of the
// three marks is missing.
bool enum_body(std::string_view text, std::string_view* body) {
    size_t start = text.find("typedef enum");
    if (start == std::string_view::npos) return false;
    size_t open = text.find('{', start);
    if (open == std::string_view::npos) return false;
    size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) return false;
    *body = text.substr(open + 1, close - open - 1);
    return true;
}

// Every identifier-like word outside comments, in order. An explicit "= value" is not
// understood: the value becomes a word of its own, which makes the count check fail. Stops
// collecting once more words than a valid table holds have been seen (the table is discarded
// then anyway), so a huge file cannot make it allocate without bound.
bool collect_words(std::string_view body, std::vector<std::string>* words) {
    enum { NORMAL, BLOCK, LINE } state = NORMAL;
    size_t word_start = std::string_view::npos;
    bool overflow = false;
    auto end_word = [&](size_t pos) {
        if (word_start == std::string_view::npos) return;
        if (words->size() < ID_NAMES_COUNT)
            words->emplace_back(body.substr(word_start, pos - word_start));
        else
            overflow = true;
        word_start = std::string_view::npos;
    };
    size_t i = 0;
    while (i < body.size()) {
        char c = body[i];
        switch (state) {
        case NORMAL:
            if (c == '/' && i + 1 < body.size() && body[i + 1] == '*') {
                end_word(i);
                state = BLOCK;
                i += 2;
                continue;
            }
            if (c == '/' && i + 1 < body.size() && body[i + 1] == '/') {
                end_word(i);
                state = LINE;
                i += 2;
                continue;
            }
            if (is_word_char(c)) {
                if (word_start == std::string_view::npos) word_start = i;
            } else {
                end_word(i);
            }
            break;
        case BLOCK:
            if (c == '*' && i + 1 < body.size() && body[i + 1] == '/') {
                state = NORMAL;
                i += 2;
                continue;
            }
            break;
        case LINE:
            if (c == '\n') state = NORMAL;
            break;
        }
        ++i;
    }
    end_word(body.size());
    return !overflow;
}

} // namespace

void id_names_reset() {
    g_names.clear();
    g_names.shrink_to_fit();
}

size_t id_names_count() {
    return g_names.size();
}

void id_names_load_text(const char* text, size_t len) {
    id_names_reset();
    if (!text) return;
    std::string_view body;
    if (!enum_body(std::string_view(text, len), &body)) return;
    std::vector<std::string> words;
    if (!collect_words(body, &words)) return;
    if (words.size() != ID_NAMES_COUNT || words.back() != ID_NAMES_LAST) return;
    g_names = std::move(words);
}

void id_names_load(const char* path) {
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) {
        id_names_reset();
        std::fputs("Error reading file\n", stderr);
        return;
    }
    std::string text;
    char chunk[8192];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        id_names_reset();
        std::fputs("Error reading file\n", stderr);
        return;
    }
    // Text after a NUL byte is not part of a C header; stop there as a C string reader would.
    id_names_load_text(text.c_str(), std::strlen(text.c_str()));
}

bool param_is_setting(ParamId id) {
    if (id >= PARAM_COUNT) return false;
    for (const IdRange& r : NOT_SETTINGS)
        if (id >= r.first && id <= r.last) return false;
    return true;
}

const char* param_name(ParamId id) {
    return id < g_names.size() ? g_names[id].c_str() : "ID_UNDEF";
}
