// Scene jobs on a frozen clock: one job at a time, resends and stalls of the transfers, the call
// and save progress, and an import whose FINISH needs a second try.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/protocol/datacenter.h"
#include "app/protocol/dispatch.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/scene_job.h"
#include "app/protocol/ui_hooks.h"
#include "platform/posix/host_services.h"
#include "tests/support/dc_test_env.h"
#include "tests/support/sent_frames.h"

namespace {

struct Shown {
    std::string text;
    uint16_t color;
    bool operator==(const Shown&) const = default;
};

class SceneJob : public ::testing::Test {
protected:
    DcTestEnv env;
    FakeTick clock;
    SentFrames sent;
    std::vector<Shown> toasts;
    std::vector<Shown> overlay; // busy_show calls; {"", 0} for busy_hide

    void SetUp() override {
        dispatch_reset();
        ui_hooks().toast = [this](const std::string& t, uint16_t c, uint32_t) { toasts.push_back({t, c}); };
        ui_hooks().busy_show = [this](const std::string& t, uint16_t c) { overlay.push_back({t, c}); };
        ui_hooks().busy_hide = [this] { overlay.push_back({"", 0}); };
    }
    void TearDown() override { dispatch_reset(); }

    void poll_at(uint32_t ms_after_start, uint32_t start) {
        clock.set(start + ms_after_start);
        scene_job_poll(tick_ms());
    }
    // The mixer's answer to a scene frame: the request's header echoed.
    static void answer(const std::vector<uint8_t>& request, size_t header) {
        uint8_t buf[16];
        size_t n = frame_build(buf, sizeof buf, request[2], request.data() + 3, header);
        dispatch_frame(buf, n);
    }
    size_t scene_frames() const {
        size_t n = 0;
        for (const auto& f : sent.all())
            if (f[2] >= CMD_SCENE_VALUES_GET || f[2] == CMD_SCENE_CALL || f[2] == CMD_SCENE_SAVE) ++n;
        return n;
    }
};

TEST_F(SceneJob, WhileOneJobRunsEveryOtherStartIsRefused) {
    ASSERT_TRUE(scene_job_export(3, nullptr));
    EXPECT_EQ(sent.with_cmd(CMD_SCENE_VALUES_GET).size(), 1u);
    const size_t frames = sent.size();
    SceneContent c;
    EXPECT_FALSE(scene_job_import(5, c));
    EXPECT_FALSE(scene_job_export(4, nullptr));
    EXPECT_FALSE(scene_job_call(2));
    EXPECT_FALSE(scene_job_save(2));
    EXPECT_EQ(sent.size(), frames) << "a refused start sends nothing";
    ASSERT_EQ(toasts.size(), 4u);
    EXPECT_EQ(toasts[0].color, 0xFFE0);
    EXPECT_EQ(scene_job_kind(), SceneJobKind::Export);
    EXPECT_EQ(scene_job_scene(), 3);

    // A scene call of the panel that still waits for the mixer counts as a running job too.
    dispatch_reset();
    scene_call(2);
    EXPECT_FALSE(scene_job_export(3, nullptr));
    EXPECT_FALSE(scene_job_call(0)) << "no such scene";
    EXPECT_FALSE(scene_job_call(17));
}

TEST_F(SceneJob, AnUnansweredExportIsSentAgainThenFails) {
    const uint32_t t0 = tick_ms();
    bool called = false;
    ASSERT_TRUE(scene_job_export(3, [&](const std::string&) { called = true; }));
    EXPECT_EQ(overlay, (std::vector<Shown>{{"从场景3导出...", 0xFFFF}}));
    poll_at(SCENE_XFER_RESEND_MS, t0);
    EXPECT_EQ(sent.size(), 1u);
    poll_at(SCENE_XFER_RESEND_MS + 1, t0);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], sent[0]) << "the same request again";
    poll_at(SCENE_XFER_STALL_MS, t0);
    EXPECT_TRUE(scene_job_busy());
    poll_at(SCENE_XFER_STALL_MS + 1, t0);
    EXPECT_FALSE(scene_job_busy());
    EXPECT_FALSE(called) << "no file for a failed export";
    EXPECT_EQ(toasts, (std::vector<Shown>{{"导出失败!", 0xF800}}));
    EXPECT_EQ(overlay.back(), (Shown{"", 0}));
}

TEST_F(SceneJob, CallAndSaveShowProgressSuccessAndFailure) {
    const uint32_t t0 = tick_ms();
    ASSERT_TRUE(scene_job_call(2));
    poll_at(SCENE_SHOT_OVERLAY_MS - 1, t0);
    EXPECT_TRUE(overlay.empty()) << "a quick answer shows no overlay";
    poll_at(SCENE_SHOT_OVERLAY_MS, t0);
    EXPECT_EQ(overlay, (std::vector<Shown>{{"调用模式2...", 0xFFFF}}));
    dc_throttled_passes(); // the call goes out
    ASSERT_EQ(sent.with_cmd(CMD_SCENE_CALL).size(), 1u);
    answer(sent.with_cmd(CMD_SCENE_CALL)[0], 1);
    poll_at(SCENE_SHOT_OVERLAY_MS + 20, t0);
    EXPECT_EQ(toasts, (std::vector<Shown>{{"调用成功!", 0x07E0}}));
    EXPECT_EQ(overlay.back(), (Shown{"", 0}));
    EXPECT_FALSE(scene_job_busy());

    toasts.clear();
    overlay.clear();
    const uint32_t t1 = tick_ms();
    ASSERT_TRUE(scene_job_save(4));
    poll_at(SCENE_SHOT_LIMIT_MS - 1, t1);
    EXPECT_TRUE(toasts.empty());
    poll_at(SCENE_SHOT_LIMIT_MS, t1);
    EXPECT_EQ(toasts, (std::vector<Shown>{{"保存失败!", 0xF800}}));
    EXPECT_EQ(overlay.back(), (Shown{"保存失败!", 0xF800})) << "the failure stays on the overlay";
    poll_at(SCENE_SHOT_LIMIT_MS + SCENE_SHOT_LINGER_MS - 1, t1);
    EXPECT_NE(overlay.back(), (Shown{"", 0}));
    poll_at(SCENE_SHOT_LIMIT_MS + SCENE_SHOT_LINGER_MS, t1);
    EXPECT_EQ(overlay.back(), (Shown{"", 0}));
}

TEST_F(SceneJob, ImportWritesEveryPartAndRepeatsFinishUntilAnswered) {
    SceneContent c;
    c.values[0] = 0x1234;
    c.values[5940] = 0xBEEF;
    c.texts[63] = "Last";
    c.name = "Gala";
    ASSERT_TRUE(scene_job_import(5, c));
    // A mixer that answers everything at once, except the first FINISH.
    std::vector<std::pair<uint16_t, uint8_t>> chunks;
    for (int guard = 0; guard < 400 && sent.with_cmd(CMD_SCENE_FINISH).empty(); ++guard) {
        const std::vector<uint8_t> f = sent[sent.size() - 1];
        if (f[2] == CMD_SCENE_VALUES_SET) chunks.emplace_back(uint16_t(f[5] << 8 | f[6]), f[4]);
        answer(f, f[2] == CMD_SCENE_VALUES_SET ? 4 : f[2] == CMD_SCENE_TEXT_SET ? 2 : 1);
        scene_job_poll(tick_ms());
    }
    ASSERT_EQ(chunks.size(), 101u);
    EXPECT_EQ(chunks.front(), (std::pair<uint16_t, uint8_t>{0, 60}));
    EXPECT_EQ(chunks[99], (std::pair<uint16_t, uint8_t>{5940, 60}));
    EXPECT_EQ(chunks[100], (std::pair<uint16_t, uint8_t>{5941, 1}));
    const auto texts = sent.with_cmd(CMD_SCENE_TEXT_SET);
    ASSERT_EQ(texts.size(), 64u);
    EXPECT_EQ(SentFrames::text_of(texts[63]).substr(2), "Last");
    EXPECT_EQ(SentFrames::text_of(sent.with_cmd(CMD_SCENE_NAME_SET)[0]).substr(1), "Gala");

    const uint32_t t = tick_ms();
    poll_at(SCENE_FINISH_RESEND_MS, t);
    EXPECT_EQ(sent.with_cmd(CMD_SCENE_FINISH).size(), 1u);
    poll_at(SCENE_FINISH_RESEND_MS + 1, t);
    ASSERT_EQ(sent.with_cmd(CMD_SCENE_FINISH).size(), 2u);
    answer(sent.with_cmd(CMD_SCENE_FINISH)[1], 1);
    poll_at(SCENE_FINISH_RESEND_MS + 2, t);
    EXPECT_EQ(toasts, (std::vector<Shown>{{"导入成功!", 0x07E0}}));
    EXPECT_FALSE(scene_job_busy());
    dc_throttled_passes();
    EXPECT_FALSE(sent.with_cmd(CMD_MODE_NAME_GET).empty()) << "the new name is read back";
}

TEST_F(SceneJob, RefusedFilesShowTheirMessageAndSendNothing) {
    std::vector<Shown> blocking;
    ui_hooks().toast_blocking = [&](const std::string& t, uint16_t c, uint32_t) {
        blocking.push_back({t, c});
    };
    SceneContent out;
    struct Row {
        const char* name;
        SceneDiskRead file;
        const char* text;
    } rows[] = {
        {"too large", {SceneDiskStatus::TooLarge, ""}, "不正确的场景模式文件!"},
        {"unreadable", {SceneDiskStatus::ReadError, ""}, "导入失败!"},
        {"not JSON", {SceneDiskStatus::Ok, "{"}, "不正确的场景模式文件!"},
        {"other mixer",
         {SceneDiskStatus::Ok, "{\"code\":\"0x1\",\"type\":\"0x31\",\"magic\":0,\"scenes\":[]}"},
         "不正确的设备码!"},
    };
    for (const Row& r : rows) {
        blocking.clear();
        EXPECT_NE(scene_import_prepare(r.file, &out).error, SceneFileError::None) << r.name;
        EXPECT_EQ(blocking, (std::vector<Shown>{{r.text, 0xF800}})) << r.name;
    }
    EXPECT_EQ(scene_frames(), 0u);
}

} // namespace
