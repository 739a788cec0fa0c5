// Run-time translation of the console's Chinese source texts.
#pragma once

#include <cstddef>

// One table row; a table ends with a row whose key is null. A null text means "no translation".
struct Phrase {
    const char* key;
    const char* text;
};

struct Language {
    const char* code;      // "en", "zh-cn"
    const Phrase* phrases; // may be null: the first language's table is used then
};

// The built-in list ("en" first, the fallback; then "zh-cn"), ended by nullptr.
extern const Language* const LANGUAGES[];
// The console's 188 phrases and ours (the device list's address field, scene jobs, password and
// factory reset outcomes, the device name limit, the link indicator and its health panel, copy
// results, network checks and notices, the stereo link warning, show files, undo and snapshots).
inline constexpr size_t LANG_EN_PHRASE_COUNT = 276;
// The "en" phrase table (LANG_EN_PHRASE_COUNT rows plus the terminating row).
extern const Phrase LANG_EN_PHRASES[];

// Stores the list and makes its first language current: 0; -1 when the list or its first entry
// is null (nothing changes then).
int tr_init(const Language* const* languages);
// Makes the first language with exactly this code current: 0; -1 when none matches or no list
// is stored (the current language stays).
int tr_set_language(const char* code);
// The translation of text in the current language, or text itself (same pointer) when there is
// none or no language is current yet. Translations are constant storage.
const char* tr(const char* text);
// Code of the current language, nullptr before tr_init.
const char* tr_language();

// Start-up: the built-in list, then the LANG setting of nativecfg.ini (default "zh-cn").
// An unknown LANG keeps "en" current but ui_is_english() false.
void lang_init();
// True when the LANG read by lang_init was exactly "en".
bool ui_is_english();
// Back to the state before any init (tests).
void tr_reset();
