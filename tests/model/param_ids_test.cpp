#include "app/model/param_ids.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A valid list: NAME_0 .. NAME_4988 and ID_M0_END, with a separator between entries.
std::vector<std::string> valid_names() {
    std::vector<std::string> names;
    for (size_t i = 0; i + 1 < ID_NAMES_COUNT; ++i) names.push_back("ID_N" + std::to_string(i));
    names.push_back(ID_NAMES_LAST);
    return names;
}

std::string header_of(const std::vector<std::string>& names, const std::string& sep = ",\n    ") {
    std::string text = "#pragma once\n/* ids */\ntypedef enum {\n    ";
    for (size_t i = 0; i < names.size(); ++i) text += names[i] + (i + 1 < names.size() ? sep : "\n");
    return text + "} ParamIdName;\n";
}

class IdNames : public ::testing::Test {
protected:
    void SetUp() override {
        id_names_reset();
        // Per process: parallel runs from other checkouts share the temporary directory.
        path_ = ::testing::TempDir() + "id_names_test_" + std::to_string(::getpid()) + ".h";
    }
    void TearDown() override {
        id_names_reset();
        std::remove(path_.c_str());
    }
    void load(const std::string& text) {
        std::ofstream(path_, std::ios::binary) << text;
        id_names_load(path_.c_str());
    }
    std::string path_;
};

TEST_F(IdNames, EmptyTableNamesEveryIdUndef) {
    EXPECT_EQ(id_names_count(), 0u);
    for (ParamId id : {ParamId{0}, ParamId{4989}, ParamId{5940}, ParamId{0xFFFF}})
        EXPECT_STREQ(param_name(id), "ID_UNDEF") << id;
}

TEST_F(IdNames, ValidHeaderNamesIdsByPosition) {
    load(header_of(valid_names()));
    ASSERT_EQ(id_names_count(), ID_NAMES_COUNT);
    EXPECT_STREQ(param_name(0), "ID_N0");
    EXPECT_STREQ(param_name(1), "ID_N1");
    EXPECT_STREQ(param_name(4988), "ID_N4988");
    EXPECT_STREQ(param_name(4989), "ID_M0_END");
    EXPECT_STREQ(param_name(4990), "ID_UNDEF");
    EXPECT_STREQ(param_name(PARAM_UNDEF), "ID_UNDEF");
    // The id is a 16-bit value: 65536 + 1 is id 1.
    EXPECT_STREQ(param_name(static_cast<ParamId>(65537)), "ID_N1");
}

// Comments and odd spacing between enumerators: only the words outside comments count.
TEST_F(IdNames, CommentsAreSkippedAndWordsEndAtAnyPunctuation) {
    std::vector<std::string> names = valid_names();
    names[0] = "ID_A/* not, a, name */"; // a word ended by a block comment, then a comma
    names[1] = "ID_B // ID_X, ID_Y\n";   // line comment to the end of the line
    names[2] = "/* leading */ID_C\t";
    names[3] = "ID_D/*multi\nline*/ /**/";
    load(header_of(names, ","));
    ASSERT_EQ(id_names_count(), ID_NAMES_COUNT);
    EXPECT_STREQ(param_name(0), "ID_A");
    EXPECT_STREQ(param_name(1), "ID_B");
    EXPECT_STREQ(param_name(2), "ID_C");
    EXPECT_STREQ(param_name(3), "ID_D");
    EXPECT_STREQ(param_name(4), "ID_N4");
    EXPECT_STREQ(param_name(4989), "ID_M0_END");
}

// Every malformed header leaves an empty table, also after a good one was loaded.
TEST_F(IdNames, MalformedHeaderLeavesEmptyTable) {
    const std::string good = header_of(valid_names());
    std::vector<std::string> with_value = valid_names();
    with_value[7] = "ID_N7 = 5"; // explicit values are not understood: "5" becomes an entry
    std::vector<std::string> short_list = valid_names();
    short_list.erase(short_list.begin());
    std::vector<std::string> long_list = valid_names();
    long_list.insert(long_list.begin(), "ID_EXTRA");
    std::vector<std::string> wrong_last = valid_names();
    wrong_last.back() = "ID_M0_ENDX";
    std::vector<std::string> end_moved = valid_names();
    std::swap(end_moved[4988], end_moved[4989]);
    std::vector<std::string> comment_brace = valid_names();
    comment_brace[10] = "ID_N10 /* } */"; // the first '}' ends the list, comment or not

    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"explicit value", header_of(with_value)},
        {"one name short", header_of(short_list)},
        {"one name too many", header_of(long_list)},
        {"wrong last name", header_of(wrong_last)},
        {"last name not last", header_of(end_moved)},
        {"brace inside a comment", header_of(comment_brace)},
        {"no typedef enum", good.substr(good.find('{'))},
        {"enum before typedef", "enum {" + good.substr(good.find('{') + 1)},
        {"no opening brace", good.substr(0, good.find('{')) + good.substr(good.find('{') + 1)},
        {"no closing brace", good.substr(0, good.find('}'))},
        {"empty file", ""},
        {"unterminated block comment", header_of(valid_names(), ", /*")},
    };
    for (const Case& c : cases) {
        load(good);
        ASSERT_EQ(id_names_count(), ID_NAMES_COUNT) << c.name;
        load(c.text);
        EXPECT_EQ(id_names_count(), 0u) << c.name;
        EXPECT_STREQ(param_name(0), "ID_UNDEF") << c.name;
    }
}

TEST_F(IdNames, UnreadableFileReportsAndEmptiesTable) {
    load(header_of(valid_names()));
    ASSERT_EQ(id_names_count(), ID_NAMES_COUNT);
    ::testing::internal::CaptureStderr();
    id_names_load((path_ + ".missing").c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error reading file\n");
    EXPECT_EQ(id_names_count(), 0u);
    EXPECT_STREQ(param_name(4989), "ID_UNDEF");
}

TEST_F(IdNames, BufferVariantNeedsNoTerminator) {
    std::string text = header_of(valid_names());
    std::vector<char> bytes(text.begin(), text.end()); // no NUL at the end
    id_names_load_text(bytes.data(), bytes.size());
    EXPECT_EQ(id_names_count(), ID_NAMES_COUNT);
    id_names_load_text(nullptr, 10);
    EXPECT_EQ(id_names_count(), 0u);
}

// The header the repository ships must load and put the names where the ids are.
TEST_F(IdNames, ShippedHeaderLoads) {
    id_names_load(TORVIKA_SOURCE_DIR "/app/protocol/id_32ch.h");
    ASSERT_EQ(id_names_count(), ID_NAMES_COUNT);
    struct Row {
        ParamId id;
        const char* name;
    };
    const Row rows[] = {
        {2, "ID_METER_IN01_02"},
        {18, "ID_METER_IN33_34"},
        {55, "ID_FACTORY_RESET"},
        {63, "ID_IN01_F00"},
        {64, "ID_IN01_PHANTOM"},
        {73, "ID_IN01_ON"},
        {75, "ID_IN01_FADER"},
        {94, "ID_IN01_CUE"},
        {93, "ID_IN01_SEND_MAIN_R"},
        {135, "ID_IN02_F00"},
        {2510, "ID_IN34_EQ5_Q"},
        {2727, "ID_FX1_EQ_ON"},
        {2753, "ID_FX1_TYPE"},
        {2850, "ID_FX4_F233"},
        {2854, "ID_METER_AUX01_AUX02"},
        {2862, "ID_METER_MAIN_L_MAIN_R"},
        {2864, "ID_METER_FX1"},
        {2890, "ID_AUX01_FADER"},
        {2892, "ID_AUX01_ON"},
        {2902, "ID_AUX01_CUE"},
        {4634, "ID_MAIN_L_FADER"},
        {4756, "ID_MAIN_R_CUE2"},
        {4851, "ID_MAIN_R_EQ22_Q"},
        {4853, "ID_PHONES_LEVEL"},
        {4873, "ID_FX1_FADER"},
        {4893, "ID_FX1_CUE"},
        {4960, "ID_FX4_CUE2"},
        {4979, "ID_CURRENT_SCENE"},
        {4989, "ID_M0_END"},
    };
    for (const Row& r : rows) EXPECT_STREQ(param_name(r.id), r.name) << r.id;
}

} // namespace

// The one list of what may be written back to a mixer: a show sent, an undo and a restored
// snapshot all ask it. Each boundary of every excluded range, both sides.
TEST(ParamIsSetting, MetersStatusWordsAndTriggersAreNotSettings) {
    // clang-format off
    const ParamId not_settings[] = {1, 2, 52, 55, 2854, 2879, 4979, 5140, 5279, 5284, 5290, 5291, 5292,
                                    PARAM_COUNT, PARAM_NONE};
    const ParamId settings[] = {0, 53, 54, 56, 2853, 2880, 4978, 4980, 5139, 5141, 5278, 5293,
                                PARAM_INPUT_LINKS, ParamId(PARAM_COUNT - 1)};
    // clang-format on
    for (ParamId id : not_settings) EXPECT_FALSE(param_is_setting(id)) << "id " << id;
    for (ParamId id : settings) EXPECT_TRUE(param_is_setting(id)) << "id " << id;
}
