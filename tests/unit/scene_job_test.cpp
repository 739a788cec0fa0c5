// Scene jobs on a frozen clock: one job at a time, resends and stalls of the transfers, answers that
// do not answer the request in flight, the call and save progress, an import whose FINISH needs a
// second try, and files kept for import.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/base/config.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/dispatch.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/scene_import.h"
#include "app/protocol/scene_job.h"
#include "app/protocol/ui_hooks.h"
#include "platform/posix/host_services.h"
#include "tests/support/dc_test_env.h"
#include "tests/support/sent_frames.h"

namespace {

// One message as the operator sees it. The defaulted comparison lets the tests check whole lists
// of messages at once, their order included.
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
        // The state behind the dispatcher outlives a single test, so a job left over from the one
        // before must not make this one busy.
        dispatch_reset();
        // The hooks record what would be shown instead of drawing it, and they write into this
        // fixture's own lists.
        ui_hooks().toast = [this](const std::string& t, uint16_t c, uint32_t) { toasts.push_back({t, c}); };
        ui_hooks().busy_show = [this](const std::string& t, uint16_t c) { overlay.push_back({t, c}); };
        ui_hooks().busy_hide = [this] { overlay.push_back({"", 0}); };
    }
    void TearDown() override { dispatch_reset(); }

    // Times are counted from a start the test picked, not from the last poll, so a limit can be
    // tested to the millisecond. Nothing moves between calls, because the clock stands still and
    // the job advances only when polled or fed a frame.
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
    // Any frame from the mixer: command and payload.
    static void feed(uint8_t cmd, const std::vector<uint8_t>& payload) {
        uint8_t buf[300];
        size_t n = frame_build(buf, sizeof buf, cmd, payload.data(), payload.size());
        // Stops here if no frame was built, so that an empty one is not mistaken for a refused
        // answer.
        ASSERT_GT(n, 0u);
        dispatch_frame(buf, n);
    }
    // A values answer: [scene][count][start] and `carried` values, value = id + 1.
    static std::vector<uint8_t> values_answer(uint8_t scene, uint8_t count, uint16_t start, size_t carried) {
        std::vector<uint8_t> p{scene, count, uint8_t(start >> 8), uint8_t(start)};
        for (size_t k = 0; k < carried; ++k) {
            const uint16_t v = uint16_t(start + k + 1);
            p.push_back(uint8_t(v >> 8));
            p.push_back(uint8_t(v));
        }
        return p;
    }
    // The (start, count) of the last values request sent.
    std::pair<uint16_t, uint8_t> last_values_request(uint8_t cmd) const {
        const auto frames = sent.with_cmd(cmd);
        // A pair that no real request has, so a missing request fails the comparison instead of
        // reading past the list.
        if (frames.empty()) return {0xFFFF, 0};
        const auto& f = frames.back();
        return {uint16_t(f[5] << 8 | f[6]), f[4]};
    }
    // Counts commands from CMD_SCENE_VALUES_GET upward, with call and save named separately. It
    // serves to show that nothing about scenes was sent.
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
    // Starting the export has already sent its first request, so the comparison starts from here
    // and not from zero.
    const size_t frames = sent.size();
    SceneContent c;
    EXPECT_FALSE(scene_job_import(5, c));
    EXPECT_FALSE(scene_job_export(4, nullptr));
    EXPECT_FALSE(scene_job_call(2));
    EXPECT_FALSE(scene_job_save(2));
    EXPECT_EQ(sent.size(), frames) << "a refused start sends nothing";
    // Each of the four refused starts tells the operator why nothing happened, with one toast
    // apiece.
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
    // The limit itself is still in time. The resend comes one millisecond later, and the stall
    // limit below works the same way.
    poll_at(SCENE_XFER_RESEND_MS, t0);
    EXPECT_EQ(sent.size(), 1u);
    poll_at(SCENE_XFER_RESEND_MS + 1, t0);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], sent[0]) << "the same request again";
    poll_at(SCENE_XFER_STALL_MS, t0);
    EXPECT_TRUE(scene_job_busy());
    // The resend did not restart the stall time, which still counts from t0. Otherwise a silent
    // mixer would keep the job alive for good.
    poll_at(SCENE_XFER_STALL_MS + 1, t0);
    EXPECT_FALSE(scene_job_busy());
    EXPECT_FALSE(called) << "no file for a failed export";
    EXPECT_EQ(toasts, (std::vector<Shown>{{"导出失败!", 0xF800}}));
    EXPECT_EQ(overlay.back(), (Shown{"", 0}));
}

TEST_F(SceneJob, AnExportTakesOnlyTheWholeChunkItAskedFor) {
    std::string file;
    ASSERT_TRUE(scene_job_export(3, [&](const std::string& text) { file = text; }));
    // Each row differs from the expected answer to scene 3, start 0, count 60 in one respect.
    // Accepting a short chunk would leave values in the file that the mixer never gave.
    struct Row {
        const char* name;
        uint8_t cmd;
        std::vector<uint8_t> payload;
    } refused[] = {
        {"fewer values, count says so", CMD_SCENE_VALUES_GET, values_answer(3, 30, 0, 30)},
        {"count as asked, values missing", CMD_SCENE_VALUES_GET, values_answer(3, 60, 0, 59)},
        {"another start", CMD_SCENE_VALUES_GET, values_answer(3, 60, 60, 60)},
        {"another scene", CMD_SCENE_VALUES_GET, values_answer(4, 60, 0, 60)},
        {"an import's acknowledgement", CMD_SCENE_VALUES_SET, values_answer(3, 60, 0, 0)},
    };
    for (const Row& r : refused) {
        feed(r.cmd, r.payload);
        scene_job_poll(tick_ms());
        // The clock has not moved, so the request must still be the first one. A start of 60 here
        // would mean that the job had taken the wrong answer.
        EXPECT_EQ(last_values_request(CMD_SCENE_VALUES_GET), (std::pair<uint16_t, uint8_t>{0, 60})) << r.name;
    }
    // Asked again, and the whole answer moves on.
    clock.advance(SCENE_XFER_RESEND_MS + 1);
    scene_job_poll(tick_ms());
    // Exactly two requests: the first and the timed resend. The refused answers caused none of
    // their own.
    EXPECT_EQ(sent.with_cmd(CMD_SCENE_VALUES_GET).size(), 2u);
    feed(CMD_SCENE_VALUES_GET, values_answer(3, 60, 0, 60));
    scene_job_poll(tick_ms());
    EXPECT_EQ(last_values_request(CMD_SCENE_VALUES_GET), (std::pair<uint16_t, uint8_t>{60, 60}));

    // The rest answered whole; the last chunk carries id 5940 and values past the end.
    for (int guard = 0; guard < 400 && scene_job_busy(); ++guard) {
        // Copied, because answering and polling can add frames to the list that this one comes
        // from.
        const std::vector<uint8_t> f = sent[sent.size() - 1];
        if (f[2] == CMD_SCENE_VALUES_GET)
            feed(f[2], values_answer(3, f[4], uint16_t(f[5] << 8 | f[6]), f[4]));
        else
            answer(f, f[2] == CMD_SCENE_TEXT_GET ? 2 : 1);
        scene_job_poll(tick_ms());
    }
    SceneContent c;
    ASSERT_EQ(scene_file_parse(file, cfg::DEVICE_TYPE, cfg::DEVICE_MODEL, &c).error, SceneFileError::None);
    size_t wrong = 0;
    // Counts the differences and reports once. The expected value is id + 1, as values_answer made
    // it.
    for (size_t id = 0; id < c.values.size(); ++id) wrong += c.values[id] != uint16_t(id + 1);
    EXPECT_EQ(wrong, 0u) << "every value as the mixer gave it";
}

TEST_F(SceneJob, AnExportThatOnlyGetsShortAnswersFailsWithoutAFile) {
    const uint32_t t0 = tick_ms();
    bool called = false;
    ASSERT_TRUE(scene_job_export(3, [&](const std::string&) { called = true; }));
    // A short answer arrives every 20 ms, so the line is never silent. The job must fail all the
    // same, which means that refused answers do not count as progress.
    for (uint32_t t = 0; t <= SCENE_XFER_STALL_MS + 20 && scene_job_busy(); t += 20) {
        poll_at(t, t0);
        feed(CMD_SCENE_VALUES_GET, values_answer(3, 30, 0, 30));
    }
    EXPECT_FALSE(scene_job_busy());
    EXPECT_FALSE(called);
    EXPECT_EQ(toasts, (std::vector<Shown>{{"导出失败!", 0xF800}}));
}

TEST_F(SceneJob, StrayReadAnswersNeverLandInAnImport) {
    SceneContent c;
    // Differs from the id + 1 values of the stray answers, so a single overwritten value in the
    // range checked below would be noticed.
    c.values.fill(0x1111);
    c.texts[0] = "Kick";
    c.name = "Gala";
    ASSERT_TRUE(scene_job_import(5, c));
    // Answers of an export for the same scene, late or from another console.
    feed(CMD_SCENE_VALUES_GET, values_answer(5, 60, 0, 60));
    feed(CMD_SCENE_TEXT_GET, {5, 0, 's', 't', 'r', 'a', 'y'});
    feed(CMD_SCENE_NAME_GET, {5, 's', 't', 'r', 'a', 'y'});
    clock.advance(SCENE_XFER_RESEND_MS + 1);
    scene_job_poll(tick_ms()); // the first chunk goes out again, from the buffer
    for (int guard = 0; guard < 400 && sent.with_cmd(CMD_SCENE_FINISH).empty(); ++guard) {
        const std::vector<uint8_t> f = sent[sent.size() - 1];
        answer(f, f[2] == CMD_SCENE_VALUES_SET ? 4 : f[2] == CMD_SCENE_TEXT_SET ? 2 : 1);
        scene_job_poll(tick_ms());
    }
    const auto chunks = sent.with_cmd(CMD_SCENE_VALUES_SET);
    // An import sends 101 chunks, and the resend of the first makes 102.
    ASSERT_EQ(chunks.size(), 102u);
    // These two are the first chunk and its resend. The resend is built after the stray answers
    // came in, so it would carry their values if they had reached the buffer.
    for (const auto& f : {chunks[0], chunks[1]})
        for (size_t i = 7; i + 1 < f.size() - 2; i += 2) ASSERT_EQ(f[i] << 8 | f[i + 1], 0x1111);
    // The text follows the scene and the strip index, hence the 2. A scene name follows the scene
    // alone, hence the 1 below.
    EXPECT_EQ(SentFrames::text_of(sent.with_cmd(CMD_SCENE_TEXT_SET)[0]).substr(2), "Kick");
    EXPECT_EQ(SentFrames::text_of(sent.with_cmd(CMD_SCENE_NAME_SET)[0]).substr(1), "Gala");
}

TEST_F(SceneJob, CallAndSaveShowProgressSuccessAndFailure) {
    const uint32_t t0 = tick_ms();
    ASSERT_TRUE(scene_job_call(2));
    // The overlay appears at exactly SCENE_SHOT_OVERLAY_MS, so one millisecond earlier there is
    // none yet.
    poll_at(SCENE_SHOT_OVERLAY_MS - 1, t0);
    EXPECT_TRUE(overlay.empty()) << "a quick answer shows no overlay";
    poll_at(SCENE_SHOT_OVERLAY_MS, t0);
    EXPECT_EQ(overlay, (std::vector<Shown>{{"调用模式2...", 0xFFFF}}));
    // Starting the call only queues its frame. It leaves with the throttled passes, and until then
    // there is no request to answer.
    dc_throttled_passes(); // the call goes out
    ASSERT_EQ(sent.with_cmd(CMD_SCENE_CALL).size(), 1u);
    answer(sent.with_cmd(CMD_SCENE_CALL)[0], 1);
    // The answer is noted when it arrives, but the toast and the end of the overlay are checked
    // after the next poll.
    poll_at(SCENE_SHOT_OVERLAY_MS + 20, t0);
    EXPECT_EQ(toasts, (std::vector<Shown>{{"调用成功!", 0x07E0}}));
    EXPECT_EQ(overlay.back(), (Shown{"", 0}));
    EXPECT_FALSE(scene_job_busy());

    toasts.clear();
    overlay.clear();
    const uint32_t t1 = tick_ms();
    // This save is never answered, so it runs into the time limit. Here the limit itself already
    // counts as too late, unlike in the transfers.
    ASSERT_TRUE(scene_job_save(4));
    poll_at(SCENE_SHOT_LIMIT_MS - 1, t1);
    EXPECT_TRUE(toasts.empty());
    poll_at(SCENE_SHOT_LIMIT_MS, t1);
    EXPECT_EQ(toasts, (std::vector<Shown>{{"保存失败!", 0xF800}}));
    EXPECT_EQ(overlay.back(), (Shown{"保存失败!", 0xF800})) << "the failure stays on the overlay";
    poll_at(SCENE_SHOT_LIMIT_MS + SCENE_SHOT_LINGER_MS - 1, t1);
    EXPECT_NE(overlay.back(), (Shown{"", 0}));
    // The failure text stays for SCENE_SHOT_LINGER_MS after the limit and is then taken down by a
    // poll, without anything from the operator.
    poll_at(SCENE_SHOT_LIMIT_MS + SCENE_SHOT_LINGER_MS, t1);
    EXPECT_EQ(overlay.back(), (Shown{"", 0}));
}

TEST_F(SceneJob, ImportWritesEveryPartAndRepeatsFinishUntilAnswered) {
    SceneContent c;
    // Values at the first and at a very high id, in different chunks, beside the last text and the
    // name, so each part of the import carries something.
    c.values[0] = 0x1234;
    c.values[5940] = 0xBEEF;
    c.texts[63] = "Last";
    c.name = "Gala";
    ASSERT_TRUE(scene_job_import(5, c));
    // A mixer that answers everything at once, except the first FINISH.
    std::vector<std::pair<uint16_t, uint8_t>> chunks;
    // Stops as soon as the first FINISH is out and leaves it unanswered, which sets up the resend
    // below.
    for (int guard = 0; guard < 400 && sent.with_cmd(CMD_SCENE_FINISH).empty(); ++guard) {
        const std::vector<uint8_t> f = sent[sent.size() - 1];
        if (f[2] == CMD_SCENE_VALUES_SET) chunks.emplace_back(uint16_t(f[5] << 8 | f[6]), f[4]);
        answer(f, f[2] == CMD_SCENE_VALUES_SET ? 4 : f[2] == CMD_SCENE_TEXT_SET ? 2 : 1);
        scene_job_poll(tick_ms());
    }
    // The hundredth chunk starts at 99 * 60 = 5940 and is still sent with a full count of 60. One
    // more chunk with a single value follows at 5941, not at 6000.
    ASSERT_EQ(chunks.size(), 101u);
    EXPECT_EQ(chunks.front(), (std::pair<uint16_t, uint8_t>{0, 60}));
    EXPECT_EQ(chunks[99], (std::pair<uint16_t, uint8_t>{5940, 60}));
    EXPECT_EQ(chunks[100], (std::pair<uint16_t, uint8_t>{5941, 1}));
    const auto texts = sent.with_cmd(CMD_SCENE_TEXT_SET);
    ASSERT_EQ(texts.size(), 64u);
    EXPECT_EQ(SentFrames::text_of(texts[63]).substr(2), "Last");
    EXPECT_EQ(SentFrames::text_of(sent.with_cmd(CMD_SCENE_NAME_SET)[0]).substr(1), "Gala");

    const uint32_t t = tick_ms();
    // FINISH has a resend time of its own, again with the limit itself still in time.
    poll_at(SCENE_FINISH_RESEND_MS, t);
    EXPECT_EQ(sent.with_cmd(CMD_SCENE_FINISH).size(), 1u);
    poll_at(SCENE_FINISH_RESEND_MS + 1, t);
    ASSERT_EQ(sent.with_cmd(CMD_SCENE_FINISH).size(), 2u);
    // Answering the second FINISH is enough. The success toast waits for it and does not come when
    // the last part is written.
    answer(sent.with_cmd(CMD_SCENE_FINISH)[1], 1);
    poll_at(SCENE_FINISH_RESEND_MS + 2, t);
    EXPECT_EQ(toasts, (std::vector<Shown>{{"导入成功!", 0x07E0}}));
    EXPECT_FALSE(scene_job_busy());
    // The read of the new name is queued like the call above and goes out only with the throttled
    // passes.
    dc_throttled_passes();
    EXPECT_FALSE(sent.with_cmd(CMD_MODE_NAME_GET).empty()) << "the new name is read back";
}

// A whole file of this console's mixer, as an export writes it.
std::string good_file() {
    SceneContent c;
    c.values.fill(0x0101);
    c.name = "Show";
    return scene_file_build(c, 3, cfg::DEVICE_TYPE, cfg::DEVICE_MODEL);
}

TEST_F(SceneJob, RefusedFilesShowTheirMessageAndAreNeverImported) {
    std::vector<Shown> blocking;
    ui_hooks().toast_blocking = [&](const std::string& t, uint16_t c, uint32_t) {
        blocking.push_back({t, c});
    };
    std::string damaged = good_file();
    // The data text starts 8 characters after the match, so offset 20 is its character 12, the
    // first value digit of id 1. The flipped bit turns '0' into '1' and 0x0101 into 0x1101, which
    // is still good hex, so only the data CRC can catch it.
    damaged[damaged.find("\"data\":\"") + 20] ^= 1;
    // The "other mixer" file also has an empty scene list, but its message is about the device
    // code, so the code is judged before the scenes.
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
        {"damaged data", {SceneDiskStatus::Ok, damaged}, "导入失败!"},
    };
    for (const Row& r : rows) {
        // A good file chosen before is replaced by the operator's newer, refused choice.
        ASSERT_EQ(scene_import_hold(5, {SceneDiskStatus::Ok, good_file()}).error, SceneFileError::None);
        ASSERT_EQ(scene_import_held(), 5);
        blocking.clear();
        // A refused choice also drops the good file held before it. Otherwise the operator's OK
        // would import a file other than the one just picked.
        EXPECT_NE(scene_import_hold(5, r.file).error, SceneFileError::None) << r.name;
        EXPECT_EQ(blocking, (std::vector<Shown>{{r.text, 0xF800}})) << r.name;
        EXPECT_EQ(scene_import_held(), 0) << r.name;
        EXPECT_FALSE(scene_import_confirm()) << r.name << ": the operator's OK imports nothing";
    }
    // Counted after all rows, so not one of the refused files led to a scene frame.
    EXPECT_EQ(scene_frames(), 0u);
    // The same path with a good file does write the scene.
    ASSERT_EQ(scene_import_hold(5, {SceneDiskStatus::Ok, good_file()}).error, SceneFileError::None);
    EXPECT_TRUE(scene_import_confirm());
    EXPECT_EQ(sent.with_cmd(CMD_SCENE_VALUES_SET).size(), 1u);
}

TEST_F(SceneJob, AFileArrivingDuringAJobIsKeptAndOfferedWhenItEnds) {
    const uint32_t t0 = tick_ms();
    ASSERT_TRUE(scene_job_export(3, nullptr));
    ASSERT_EQ(scene_import_hold(5, {SceneDiskStatus::Ok, good_file()}).error, SceneFileError::None);
    EXPECT_EQ(scene_import_held(), 5);
    EXPECT_FALSE(scene_import_offer_ready()) << "not asked while the export runs";
    // The confirmation fails because the export still runs, not because of the file, so the file
    // stays held for a later try.
    EXPECT_FALSE(scene_import_confirm());
    EXPECT_EQ(scene_import_held(), 5) << "a refused OK keeps the file";
    EXPECT_TRUE(sent.with_cmd(CMD_SCENE_VALUES_SET).empty());

    // The export never got an answer, so passing the stall limit ends it. That alone makes the
    // held file ready to offer, without choosing it again.
    poll_at(SCENE_XFER_STALL_MS + 1, t0); // the export fails and ends
    ASSERT_FALSE(scene_job_busy());
    EXPECT_TRUE(scene_import_offer_ready());
    EXPECT_TRUE(scene_import_confirm());
    // Confirming empties the slot and starts the import at once, so a second OK cannot import the
    // same file again.
    EXPECT_EQ(scene_import_held(), 0);
    EXPECT_EQ(scene_job_kind(), SceneJobKind::Import);
    EXPECT_EQ(scene_job_scene(), 5);
    EXPECT_EQ(sent.with_cmd(CMD_SCENE_VALUES_SET).size(), 1u);
}

} // namespace
