/*
 * Checks how interface texts are translated and how the start-up language is chosen. The Chinese
 * text itself is the lookup key: tr() searches the current language's phrases and hands back the
 * very pointer it was given when it finds nothing. The selected language is global state, so the
 * fixture resets it around each test and points the settings path at a temporary file. A language
 * list must be installed by tr_init(), or by lang_init() together with the LANG setting, before
 * any lookup or language change can succeed.
 */
#include "app/model/lang.h"

#include "platform/posix/host_services.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

namespace {

class Lang : public ::testing::Test {
protected:
    // The file is deleted before use as well, so one left by an aborted run can't supply a LANG
    // value.
    void SetUp() override {
        tr_reset();
        cfg_ = ::testing::TempDir() + "lang_test.ini";
        std::remove(cfg_.c_str());
        nativecfg_set_path(cfg_);
    }
    // Undoes SetUp(), so tests that run later in the same process see neither this language nor
    // this file.
    void TearDown() override {
        tr_reset();
        nativecfg_set_path("");
        std::remove(cfg_.c_str());
    }
    // Replaces the whole file. The stream is a temporary that closes at the end of the statement,
    // so the text is on disk before lang_init() reads it.
    void set_lang(const char* value) { std::ofstream(cfg_) << "[app]\nLANG=" << value << "\n"; }
    std::string cfg_;
};

// EXPECT_EQ on char pointers compares addresses, so tr() must return its argument itself, not an
// equal copy. A null argument passes through as well.
TEST_F(Lang, BeforeInitEveryTextComesBackUnchanged) {
    const char* text = "静音";
    EXPECT_EQ(tr(text), text);
    EXPECT_EQ(tr(nullptr), nullptr);
    EXPECT_EQ(tr_language(), nullptr);
    EXPECT_EQ(tr_set_language("en"), -1);
    EXPECT_FALSE(ui_is_english());
}

TEST_F(Lang, InitRejectsMissingListAndStartsWithFirstLanguage) {
    // A list ends at its first null entry, so this one holds no languages and is refused just like
    // a null list.
    const Language* const empty[] = {nullptr};
    EXPECT_EQ(tr_init(nullptr), -1);
    EXPECT_EQ(tr_init(empty), -1);
    // The refused calls must not leave a half-selected language behind.
    EXPECT_EQ(tr_language(), nullptr);
    EXPECT_EQ(tr_init(LANGUAGES), 0);
    EXPECT_STREQ(tr_language(), "en");
    EXPECT_STREQ(tr("静音"), "MUTE");
    EXPECT_EQ(tr_set_language("zh-cn"), 0);
    EXPECT_STREQ(tr_language(), "zh-cn");
    // Codes match exactly: an unknown or differently written code keeps the current language.
    for (const char* code : {"EN", "en ", "fr", ""}) {
        EXPECT_EQ(tr_set_language(code), -1) << code;
        EXPECT_STREQ(tr_language(), "zh-cn") << code;
    }
}

TEST_F(Lang, EnglishPhrases) {
    // ASSERT, because without a language every row below would fail for the same reason.
    ASSERT_EQ(tr_init(LANGUAGES), 0);
    struct Row {
        const char* key;
        const char* text;
    };
    // Translations keep the placeholders of their key in the same order, as in "CH%d/%d"; line
    // breaks are part of the text and may differ from the key's.
    const Row rows[] = {
        {"主页", "HOME"}, // first row
        {"静音", "MUTE"},
        {"关", "OFF"}, // listed twice, both "OFF"
        {"噪声门／限幅", "GATE/COMP"},
        {"重命名/图标", "RENAME\nICON"},
        {"通道%d", "CH%d"},
        {"通道%d/%d", "CH%d/%d"},
        {"辅助输出%d", "AUX%d"},
        {"正在恢复出厂设置.\n请稍候...(%u)",
         "Factory reset in progress...\nPlease wait for a few seconds.(%u)"},
        {"警告:\n    如果你设置了错误的网络参数, 你将无法连接此设备.\n    "
         "但是你可以长按设备的复位键直至LED快速闪"
         "烁来重置网络配置.",
         "Warning:\n    If you set incorrect network parameters, you will not be able to connect to this "
         "device.\n    However, you can reset the network parameters to default by holding down the reset "
         "button on the device until the LED flashes rapidly."},
        {"林克-瑞尔", "LINKWITZ\n-RILEY"},
        {"正相", "0"},
        {"反相", "180"},
        {"保存场景%d. 是否继续?", "Save scene %d. Continue?"}, // last row
    };
    for (const Row& r : rows) EXPECT_STREQ(tr(r.key), r.text) << r.key;
}

// Texts that have no translation come back as the same pointer: user names, near misses, and the
// scene-file messages whose keys already carry their English text.
TEST_F(Lang, UntranslatedTextIsReturnedItself) {
    // Needed for the test to mean anything: before tr_init() every text comes back unchanged
    // anyway.
    ASSERT_EQ(tr_init(LANGUAGES), 0);
    const char* texts[] = {"Kick In",
                           "",
                           "静音 ",
                           "左声道",
                           "右声道",
                           "导出场景成功!: EXPORT SCENE SUCCESS!",
                           "不正确的设备码!: WRONG DEVICE CODE!:"};
    // Compares pointers on purpose; an equal string at another address would fail.
    for (const char* t : texts) EXPECT_EQ(tr(t), t) << t;
}

TEST_F(Lang, EnglishTableIsCompleteAndWellFormed) {
    size_t rows = 0;
    std::set<std::string> keys;
    size_t duplicates = 0;
    // The table ends at the row with a null key, which is not counted in LANG_EN_PHRASE_COUNT.
    for (const Phrase* p = LANG_EN_PHRASES; p->key; ++p, ++rows) {
        // insert() reports false in second for a key already present, so a key listed twice adds
        // one.
        if (!keys.insert(p->key).second) ++duplicates;
    }
    EXPECT_EQ(rows, LANG_EN_PHRASE_COUNT);
    EXPECT_EQ(duplicates, 1u); // "关"
}

TEST_F(Lang, NullTableFallsBackToFirstLanguageOnlyForLaterLanguages) {
    const Phrase first_phrases[] = {{"静音", "MUTE"}, {nullptr, nullptr}};
    const Language first = {"a", first_phrases};
    const Language second = {"b", nullptr};
    // "b" has no phrases of its own, so its lookups go to the first language in the list.
    const Language* const list[] = {&first, &second, nullptr};
    ASSERT_EQ(tr_init(list), 0);
    ASSERT_EQ(tr_set_language("b"), 0);
    EXPECT_STREQ(tr("静音"), "MUTE");

    const Language bare = {"a", nullptr};
    // Here the language without phrases is itself the first, so there is nothing to fall back to
    // and the text comes back unchanged. This tr_init() also replaces the earlier list without a
    // tr_reset() in between.
    const Language* const bare_list[] = {&bare, nullptr};
    ASSERT_EQ(tr_init(bare_list), 0);
    const char* text = "静音";
    EXPECT_EQ(tr(text), text);
}

TEST_F(Lang, StartUpFollowsTheLangSetting) {
    struct Case {
        const char* lang; // nullptr: no settings file
        const char* current;
        bool english;
        const char* mute;
    };
    // current and english are separate results: only the exact setting "en" makes ui_is_english()
    // true, while any unknown code merely ends up with "en" as the language for tr().
    const Case cases[] = {
        {nullptr, "zh-cn", false, "静音"},
        {"zh-cn", "zh-cn", false, "静音"},
        {"en", "en", true, "MUTE"},
        // An unknown language leaves the fallback "en" current, yet the panel captions stay Chinese.
        {"fr", "en", false, "MUTE"},
        {"EN", "en", false, "MUTE"},
        {"en-us-long-value", "en", false, "MUTE"},
    };
    for (const Case& c : cases) {
        // The previous case's language and file must go first; otherwise the case without a
        // settings file would read the old LANG value.
        tr_reset();
        std::remove(cfg_.c_str());
        if (c.lang) set_lang(c.lang);
        lang_init();
        EXPECT_STREQ(tr_language(), c.current) << (c.lang ? c.lang : "(none)");
        EXPECT_EQ(ui_is_english(), c.english) << (c.lang ? c.lang : "(none)");
        EXPECT_STREQ(tr("静音"), c.mute) << (c.lang ? c.lang : "(none)");
    }
}

} // namespace
