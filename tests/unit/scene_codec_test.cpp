// Scene file texts: what the console writes reads back as the same scene, and every damaged file
// is refused with its reason before anything could reach a mixer.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/base/config.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/scene_codec.h"

namespace {

constexpr uint16_t CODE = cfg::DEVICE_TYPE;
constexpr uint8_t TYPE = cfg::DEVICE_MODEL;

SceneContent sample_scene() {
    SceneContent c;
    // The factor 37 is odd, so no two ids share a value even after the sum wraps at 16 bits, and a
    // swapped or shifted value shows up. Id 0 gives 11 (0x000B), id 1 gives 48 (0x0030), and id
    // 1771 is the first to wrap, to 2.
    for (size_t id = 0; id < PARAM_COUNT; ++id) c.values[id] = uint16_t(id * 37 + 11);
    for (size_t i = 0; i < SCENE_TEXT_COUNT; ++i) c.texts[i] = "Ch " + std::to_string(i);
    c.texts[5] = "Vox \"lead\"\\\t\xE4\xB8\xBB"; // quotes, backslash, a control character, UTF-8
    c.name = "Sunday \xE6\xBC\x94\xE5\x87\xBA";
    return c;
}

uint16_t crc_of(const std::string& s) {
    return crc16(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

using Json = std::unique_ptr<cJSON, void (*)(cJSON*)>;

// The exported sample with one change made to its JSON tree; with `fix_crcs` both CRCs are made to
// match the changed texts again, so the damage reaches the checks behind them.
std::string damaged(const std::function<void(cJSON* root, cJSON* scene)>& change, bool fix_crcs = true) {
    // The root owns the whole tree. The scene pointer below only borrows from it and must not be
    // freed on its own.
    Json root(cJSON_Parse(scene_file_build(sample_scene(), 3, CODE, TYPE).c_str()), cJSON_Delete);
    cJSON* scene = cJSON_GetArrayItem(cJSON_GetObjectItem(root.get(), "scenes"), 0);
    // The change runs before the CRCs are worked out, so they cover the damaged text and not the
    // good one.
    change(root.get(), scene);
    if (fix_crcs) {
        cJSON* code = cJSON_GetObjectItem(root.get(), "code");
        cJSON* type = cJSON_GetObjectItem(root.get(), "type");
        // The CRC is replaced only where both strings and the old magic are still there. A change
        // that removed the magic or turned the code into a number therefore stays as it was made.
        if (cJSON_IsString(code) && cJSON_IsString(type) && cJSON_GetObjectItem(root.get(), "magic"))
            cJSON_ReplaceItemInObject(
                root.get(), "magic",
                cJSON_CreateNumber(crc_of(std::string(code->valuestring) + type->valuestring)));
        // The change may have replaced or removed the scene.
        scene = cJSON_GetArrayItem(cJSON_GetObjectItem(root.get(), "scenes"), 0);
        cJSON* data = cJSON_IsObject(scene) ? cJSON_GetObjectItem(scene, "data") : nullptr;
        // The data CRC is taken over the hex text itself, not over the decoded values.
        if (cJSON_IsString(data) && cJSON_GetObjectItem(scene, "magic"))
            cJSON_ReplaceItemInObject(scene, "magic", cJSON_CreateNumber(crc_of(data->valuestring)));
    }
    // cJSON allocates the printed text, so it is copied first and then handed back to cJSON_free.
    char* s = cJSON_PrintUnformatted(root.get());
    std::string out = s;
    cJSON_free(s);
    return out;
}

// The edit is captured by value because the returned function outlives the argument. The text is
// copied out before the replacement, which frees the old node along with its string.
std::function<void(cJSON*, cJSON*)> set_data(const std::function<void(std::string&)>& edit) {
    return [edit](cJSON*, cJSON* scene) {
        std::string d = cJSON_GetObjectItem(scene, "data")->valuestring;
        edit(d);
        cJSON_ReplaceItemInObject(scene, "data", cJSON_CreateString(d.c_str()));
    };
}

// Takes a function that makes the node, not a finished node, because the tree takes ownership of
// what it is given. Each call thus puts in a node of its own.
std::function<void(cJSON*, cJSON*)> replace(bool in_scene, const char* key, cJSON* (*make)()) {
    return
        [=](cJSON* root, cJSON* scene) { cJSON_ReplaceItemInObject(in_scene ? scene : root, key, make()); };
}

TEST(SceneCodec, WhatIsWrittenReadsBackAsTheSameScene) {
    const SceneContent c = sample_scene();
    const std::string text = scene_file_build(c, 3, CODE, TYPE);
    EXPECT_EQ(text.rfind("{\"code\":\"0xE002\",\"type\":\"0x31\",\"magic\":", 0), 0u) << text.substr(0, 60);
    EXPECT_NE(text.find("\"scenes\":[{\"num\":3,\"name\":"), std::string::npos);
    // The 8 skips the characters of "data":" up to the first hex digit. The 16 characters after it
    // are two groups: 0000 000B for id 0 and 0001 0030 for id 1.
    const size_t data_at = text.find("\"data\":\"") + 8;
    EXPECT_EQ(text.substr(data_at, 16), "0000000B00010030") << "id then value, upper-case hex";
    EXPECT_EQ(text.find('\n'), std::string::npos) << "compact";

    SceneContent back;
    SceneFileInfo info = scene_file_parse(text, CODE, TYPE, &back);
    ASSERT_EQ(info.error, SceneFileError::None) << info.detail;
    EXPECT_EQ(info.num, 3);
    EXPECT_EQ(back.values, c.values);
    EXPECT_EQ(back.texts, c.texts);
    EXPECT_EQ(back.name, c.name);
}

TEST(SceneCodec, NamesAreCutToWhatTheMixerStoresOnACharacterBoundary) {
    const std::string text = damaged([](cJSON*, cJSON* scene) {
        // 30 ASCII bytes and a 3-byte character: 33 bytes, cut before the character.
        cJSON_ReplaceItemInObject(scene, "name",
                                  cJSON_CreateString((std::string(30, 'n') + "\xE4\xB8\xBB").c_str()));
        // Neither CRC covers the name or the texts, so these edits reach the parser's own handling
        // instead of being refused.
        cJSON* texts = cJSON_GetObjectItem(scene, "text");
        for (int i = 0; i < 6; ++i) cJSON_AddItemToArray(texts, cJSON_CreateString("extra"));
        cJSON_ReplaceItemInArray(texts, 7, cJSON_CreateNumber(7));
    });
    SceneContent back;
    ASSERT_EQ(scene_file_parse(text, CODE, TYPE, &back).error, SceneFileError::None);
    EXPECT_EQ(back.name, std::string(30, 'n'));
    EXPECT_EQ(back.texts[63], "Ch 63") << "texts past the 64th are ignored";
    EXPECT_EQ(back.texts[7], "") << "a text that is not a string leaves the name empty";
}

TEST(SceneCodec, DamagedFilesAreRefusedWithTheirReason) {
    using E = SceneFileError;
    // Each row breaks one thing and leaves what is checked earlier intact, so the error shows
    // which check refused the file. The rows that pass false to damaged() keep the old CRC wrong
    // on purpose.
    struct Row {
        const char* name;
        std::string text;
        SceneFileError error;
    };
    const auto drop = [](bool in_scene, const char* key) {
        return [=](cJSON* root, cJSON* scene) { cJSON_DeleteItemFromObject(in_scene ? scene : root, key); };
    };
    // Replaces only the file's code. The header CRC is made to match again, so these rows fail on
    // the code and not on the CRC.
    const auto str = [](const char* v) {
        return [v](cJSON* root, cJSON*) { cJSON_ReplaceItemInObject(root, "code", cJSON_CreateString(v)); };
    };
    // A data group is 8 hex digits, 4 for the id and 4 for the value. Offset 8 * 7 + 4 is the
    // value of id 7, where a sign, a space or 0x must be refused although strtol would take them.
    // Writing 1770 at 8 * 5940 turns that id into 6000, which is out of range. Writing 0008 at 8 *
    // 9 gives id 8 twice and id 9 not at all. The oversized text is all spaces and no JSON either,
    // so TooLarge shows that the size is judged first.
    const Row rows[] = {
        {"empty", "", E::NotJson},
        {"not JSON", "SCN\x01garbage", E::NotJson},
        {"cut short", scene_file_build(sample_scene(), 3, CODE, TYPE).substr(0, 30000), E::NotJson},
        {"an array", "[1,2,3]", E::NotJson},
        {"no code", damaged(drop(false, "code")), E::MissingKey},
        {"no type", damaged(drop(false, "type")), E::MissingKey},
        {"no magic", damaged(drop(false, "magic")), E::MissingKey},
        {"no scenes", damaged(drop(false, "scenes")), E::MissingKey},
        {"another mixer's code", damaged(str("0xE003")), E::DeviceCode},
        {"empty code is not 0", damaged(str("")), E::DeviceCode},
        {"code as a number", damaged(replace(false, "code", [] { return cJSON_CreateNumber(0xE002); })),
         E::DeviceCode},
        {"code with a sign", damaged(str("-0xE002")), E::DeviceCode},
        {"another mixer's type", damaged(replace(false, "type", [] { return cJSON_CreateString("0x32"); })),
         E::DeviceCode},
        {"file magic wrong", damaged(replace(false, "magic", [] { return cJSON_CreateNumber(1); }), false),
         E::HeaderCrc},
        {"file magic a string",
         damaged(replace(false, "magic", [] { return cJSON_CreateString("x"); }), false), E::HeaderCrc},
        {"scenes empty", damaged(replace(false, "scenes", cJSON_CreateArray)), E::NoScene},
        {"scenes an object", damaged(replace(false, "scenes", cJSON_CreateObject)), E::NoScene},
        {"scene without data", damaged(drop(true, "data")), E::NoScene},
        {"scene without text", damaged(drop(true, "text")), E::NoScene},
        {"scene without magic", damaged(drop(true, "magic")), E::NoScene},
        {"data magic wrong", damaged(replace(true, "magic", [] { return cJSON_CreateNumber(7); }), false),
         E::DataCrc},
        {"data a number", damaged(replace(true, "data", [] { return cJSON_CreateNumber(0); })), E::BadData},
        {"data null", damaged(replace(true, "data", cJSON_CreateNull)), E::BadData},
        {"data empty", damaged(set_data([](std::string& d) { d.clear(); })), E::BadData},
        {"data short a group", damaged(set_data([](std::string& d) { d.resize(d.size() - 8); })), E::BadData},
        {"data with a trailing partial group", damaged(set_data([](std::string& d) { d += "0001"; })),
         E::BadData},
        {"data with a non-hex digit", damaged(set_data([](std::string& d) { d[8 * 100 + 5] = 'G'; })),
         E::BadData},
        {"data with a sign", damaged(set_data([](std::string& d) { d.replace(8 * 7 + 4, 4, "+123"); })),
         E::BadData},
        {"data with a space", damaged(set_data([](std::string& d) { d.replace(8 * 7 + 4, 4, " 123"); })),
         E::BadData},
        {"data with 0x", damaged(set_data([](std::string& d) { d.replace(8 * 7 + 4, 4, "0x12"); })),
         E::BadData},
        {"data with id 6000", damaged(set_data([](std::string& d) { d.replace(8 * 5940, 4, "1770"); })),
         E::BadData},
        {"data with an id twice", damaged(set_data([](std::string& d) { d.replace(8 * 9, 4, "0008"); })),
         E::BadData},
        {"over 1 MiB", std::string(SCENE_FILE_MAX + 1, ' '), E::TooLarge},
    };
    for (const Row& r : rows) {
        // The marker name shows that the parser fills the output only on success. A caller can
        // pass content it still needs without losing it to a bad file.
        SceneContent untouched;
        untouched.name = "kept";
        SceneFileInfo info = scene_file_parse(r.text, CODE, TYPE, &untouched);
        EXPECT_EQ(info.error, r.error) << r.name << ": " << info.detail;
        EXPECT_FALSE(info.detail.empty()) << r.name;
        EXPECT_EQ(untouched.name, "kept") << r.name << ": a refused file writes nothing";
    }
}

TEST(SceneCodec, OperatorsSeeTheConsolesMessages) {
    // Several errors share one operator message, so the message alone does not tell them apart.
    // The short name, as in the last check, does.
    EXPECT_STREQ(scene_file_error_text(SceneFileError::NotJson), "不正确的场景模式文件!");
    EXPECT_STREQ(scene_file_error_text(SceneFileError::TooLarge), "不正确的场景模式文件!");
    EXPECT_STREQ(scene_file_error_text(SceneFileError::DeviceCode), "不正确的设备码!");
    EXPECT_STREQ(scene_file_error_text(SceneFileError::BadData), "导入失败!");
    EXPECT_STREQ(scene_file_error_name(SceneFileError::DataCrc), "data-crc");
}

} // namespace
