// Show files on the real pages: without a mixer a fader moved on the layer page and a name typed
// in the rename panel are exactly what the saved file holds; an unedited show saves back as it
// was; damaged files are refused with their reason and change nothing; unsaved edits are asked
// about before another file is opened or the window closes; beside the simulator the scenes page
// sends the show and the mixer then holds it.
#include "tests/pages/page_rig.h"

#include "app/console/shortcuts.h"
#include "app/console/show_window.h"
#include "app/protocol/dc_show.h"
#include "app/protocol/scene_disk.h"
#include "app/protocol/scene_load.h"
#include "app/protocol/show_send.h"
#include "app/show_file.h"
#include "platform/qt/edit_box.h"
#include "tests/support/scene_files.h"
#include "ui/framework/dialogs.h"
#include "ui/framework/text_entry.h"
#include "ui/pages/input.h"
#include "ui/pages/layer.h"
#include "ui/pages/rename_panel.h"
#include "ui/pages/set_scene.h"
#include "ui/pages/setting.h"
#include "ui/pages/show_dialogs.h"
#include "ui/pages/show_send_dialog.h"
#include "ui/widgets/channel_strip.h"
#include "ui/widgets/fader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>

#include <string>
#include <vector>

namespace {

// Strip indexes count from 0, so index 2 is input 3. The fixture's file holds 700 here, which lets
// a test tell by one number whether the file or an edit is in force.
const ParamId IN3_FADER = param_id(STRIP_INPUT, 2, FIELD_FADER);

// The order is that of the indexes set_scene_show_action() takes.
enum { OPEN, SAVE, SAVE_AS, SEND };

// Fixture that drives the show actions with a scripted file chooser: a test queues paths in
// answers, presses a button, and checks in asked which dialogs came up. Tests of the console on
// its own call go_offline() first; the one that sends to the mixer syncs instead.
class ShowFilePages : public ::testing::Test {
protected:
    void SetUp() override {
        rig = std::make_unique<PageRig>();
        ASSERT_TRUE(rig->started);
        show = default_scene("Gala");
        show.values[IN3_FADER] = 700;
        show.texts[0] = "Lead Vox";
        show.texts[33] = "鼓";
        path = files.write("gala.scn", show, 4);
        // The dialog's answer: the next path in the list, or a cancel once it is used up.
        show_ui_set_chooser([this](bool save, std::function<void(const std::string&)> chosen) {
            // Recorded before the list is checked, so a dialog that ends up cancelled still counts
            // as asked for.
            asked.push_back(save ? "save" : "open");
            if (answers.empty()) return;
            // The path is copied and taken off the list before the callback runs, because the
            // callback may lead to another dialog, which must get the next answer.
            const std::string p = answers.front();
            answers.erase(answers.begin());
            chosen(p);
        });
    }
    void TearDown() override {
        text_entry_cancel();
        rename_panel_close();
        show_send_dialog_close();
        if (QWidget* box = show_ui_prompt()) msgbox_close(box);
        // The chooser captures this fixture, so it must not stay installed once the test is over.
        show_ui_set_chooser(nullptr);
        // This flag outlives the fixture, and the window-closing test sets it.
        quit_requested = false;
    }
    uint64_t frames_at_mixer() {
        return rig->sim.with_mixer([](SimMixer& m) { return m.stats().frames_in; });
    }
    // No mixer chosen: the console as -offline starts it.
    void go_offline() {
        // The simulator itself keeps running, which is what lets frames_at_mixer() show that
        // nothing was sent to it.
        device_ip = 0;
        link_alive = false;
    }
    void open_scenes() {
        setting_page_open(0);
        rig->pump();
        ASSERT_NE(set_scene_show_action(OPEN), nullptr);
        ASSERT_TRUE(set_scene_show_action(OPEN)->isVisible());
    }
    // Goes back to the scenes page each time, so it can be called from whichever page a test has
    // reached. A failed ASSERT in here leaves only this helper; the test itself carries on.
    void press_show(int action) {
        open_scenes();
        QWidget* b = set_scene_show_action(action);
        ASSERT_TRUE(b->isVisible()) << action;
        click(b, b->rect().center());
        rig->pump();
    }
    void open_file(const std::string& p) {
        // Replaces the whole list, so answers left over from an earlier step are dropped.
        answers = {p};
        press_show(OPEN);
    }
    // The prompt's buttons: 0 save, 1 don't save, 2 cancel.
    void answer_prompt(int button) {
        QWidget* box = show_ui_prompt();
        ASSERT_NE(box, nullptr);
        // The button indexes mean what is said above only for the three-button prompt.
        ASSERT_EQ(msgbox_button_count(box), 3);
        QWidget* b = msgbox_button(box, button);
        click(b, b->rect().center());
        rig->pump();
    }
    static SceneContent load(const std::string& p) {
        SceneContent c;
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(scene_file_load(p, &c).error, SceneFileError::None) << p;
        return c;
    }
    std::unique_ptr<PageRig> rig;
    SceneFileDir files{"show-pages"};
    SceneContent show;
    std::string path;
    std::vector<std::string> answers, asked;
};

TEST_F(ShowFilePages, AFaderAndANameEditedOnTheirPagesAreExactlyWhatIsSaved) {
    go_offline();
    const uint64_t frames_before = frames_at_mixer();
    open_file(path);
    ASSERT_EQ(show_path(), path);
    EXPECT_EQ(dc_get(IN3_FADER), 700);
    EXPECT_EQ(static_cast<QLabel*>(set_scene_show_label())->text().toStdString(), "演出文件: gala.scn");

    select_layer(0);
    rig->pump();
    Fader* f = layer_page_strip(strip_number(STRIP_INPUT, 2))->fader();
    // The knob moves with the drag, so its centre is taken once and both later points are measured
    // from it.
    const QPoint knob = f->knobRect().center();
    press(f, knob);
    move_to(f, knob - QPoint(0, 40));
    release(f, knob - QPoint(0, 40));
    // The value 40 pixels up depends on the fader's size, so the test takes what the console now
    // holds and later expects the same number in the file.
    const uint16_t moved = dc_get(IN3_FADER);
    ASSERT_NE(moved, 700);

    open_strip_page(STRIP_INPUT, 5);
    rig->pump();
    click(input_page_button("rename"), input_page_button("rename")->rect().center());
    rig->pump();
    ASSERT_NE(rename_panel_title(), nullptr);
    click(rename_panel_title(), rename_panel_title()->rect().center());
    ASSERT_TRUE(text_entry_active());
    host_edit()->setText("Kick 底鼓");
    text_entry_commit();
    click(rename_panel_button(true), rename_panel_button(true)->rect().center());
    rig->pump();
    EXPECT_TRUE(show_modified());
    show_window_title_refresh(rig->screen.get());
    // "[*]" is Qt's placeholder for the modified mark: windowTitle() returns it as it stands, and
    // isWindowModified() tells whether the mark is shown.
    EXPECT_EQ(rig->screen->windowTitle().toStdString(), "gala.scn[*] - TORVIKA");
    EXPECT_TRUE(rig->screen->isWindowModified());

    press_show(SAVE);
    EXPECT_FALSE(show_modified());
    show_window_title_refresh(rig->screen.get());
    EXPECT_FALSE(rig->screen->isWindowModified());
    const SceneContent back = load(path);
    std::vector<ParamId> values;
    // Every parameter is compared, so a value changed by accident while the pages were visited
    // would appear in the list beside the fader.
    for (ParamId id = 0; id < PARAM_COUNT; ++id)
        if (back.values[id] != show.values[id]) values.push_back(id);
    EXPECT_EQ(values, std::vector<ParamId>{IN3_FADER});
    EXPECT_EQ(back.values[IN3_FADER], moved);
    std::vector<size_t> names;
    for (size_t n = 0; n < SCENE_TEXT_COUNT; ++n)
        if (back.texts[n] != show.texts[n]) names.push_back(n);
    EXPECT_EQ(names, std::vector<size_t>{size_t(strip_number(STRIP_INPUT, 5))});
    EXPECT_EQ(back.texts[size_t(strip_number(STRIP_INPUT, 5))], "Kick 底鼓");
    EXPECT_EQ(back.name, "Gala");
    // Gives a delayed frame time to arrive before the count is compared.
    rig->pump(300);
    EXPECT_EQ(frames_at_mixer(), frames_before) << "nothing reaches a mixer while offline";
}

TEST_F(ShowFilePages, AnUneditedShowSavesBackAsItWas) {
    go_offline();
    open_file(path);
    // Looking around changes nothing.
    select_layer(1);
    rig->pump(100);
    open_strip_page(STRIP_INPUT, 0);
    rig->pump(100);
    EXPECT_FALSE(show_modified());
    const std::string copy = files.path("copy.scn");
    answers = {copy};
    press_show(SAVE_AS);
    EXPECT_EQ(show_path(), copy);
    const SceneContent a = load(path), b = load(copy);
    EXPECT_EQ(a.values, b.values);
    EXPECT_EQ(a.texts, b.texts);
    EXPECT_EQ(a.name, b.name);
    // Stricter than the comparisons above: the text read from both files must match as a whole,
    // not only the values and names loaded from it.
    EXPECT_EQ(scene_disk_read(copy).text, scene_disk_read(path).text);
}

TEST_F(ShowFilePages, DamagedFilesAreRefusedWithTheirReasonAndChangeNothing) {
    go_offline();
    open_file(path);
    // The good show is not reopened between rows, so each damaged file is tried on top of whatever
    // the earlier ones left.
    for (const DamagedSceneFile& row : damaged_scene_files(files, show)) {
        open_file(row.path);
        EXPECT_EQ(show_path(), path) << row.name;
        EXPECT_EQ(dc_get(IN3_FADER), 700) << row.name;
        EXPECT_STREQ(strip_name_get(33), "鼓") << row.name;
        ASSERT_TRUE(toast_visible()) << row.name;
        SceneContent ignored;
        // The expected reason comes from loading the same file directly, so the toast is held to
        // the loader's own detail.
        const std::string detail = scene_file_load(row.path, &ignored).detail;
        EXPECT_NE(toast_label()->text().toStdString().find(detail), std::string::npos)
            << row.name << ": " << toast_label()->text().toStdString();
        // Otherwise the next row could pass on this row's toast.
        toast_hide();
    }
    EXPECT_FALSE(show_modified());
}

TEST_F(ShowFilePages, UnsavedEditsAreAskedAboutBeforeOpeningAndClosing) {
    go_offline();
    open_file(path);
    const std::string other = files.write("other.scn", default_scene("Other"));

    dc_set(IN3_FADER, 100);
    asked.clear();
    answers = {other};
    press_show(OPEN);
    ASSERT_NE(show_ui_prompt(), nullptr);
    rig->picture("scenes-unsaved");
    EXPECT_TRUE(asked.empty()) << "no file asked for before the question is answered";
    answer_prompt(2); // cancel
    EXPECT_EQ(show_path(), path);
    EXPECT_EQ(dc_get(IN3_FADER), 100);

    asked.clear();
    // The answer is still other.scn: the cancelled prompt never reached the chooser, so nothing
    // was taken off the list.
    press_show(OPEN);
    answer_prompt(1); // don't save
    EXPECT_EQ(show_path(), other);
    EXPECT_EQ(load(path).values[IN3_FADER], 700) << "the discarded edit never reached the file";

    dc_set(IN3_FADER, 200);
    // One answer is enough: the open show already has a path, so saving it asks for no name and
    // the answer goes to the open.
    answers = {path};
    press_show(OPEN);
    answer_prompt(0); // save, then open
    EXPECT_EQ(load(other).values[IN3_FADER], 200);
    EXPECT_EQ(show_path(), path);

    // Closing the window: cancel keeps the console running, don't save ends it.
    dc_set(IN3_FADER, 300);
    // A plain widget stands in for the console's window, so closing it leaves the rig's own screen
    // alone.
    QWidget window;
    show_window_guard_close(&window);
    window.show();
    window.close();
    rig->pump();
    ASSERT_NE(show_ui_prompt(), nullptr);
    answer_prompt(2);
    EXPECT_FALSE(quit_requested);
    EXPECT_TRUE(window.isVisible());
    // The cancelled close kept the edit, so closing again must ask again.
    window.close();
    rig->pump();
    answer_prompt(1);
    EXPECT_TRUE(quit_requested);
    EXPECT_FALSE(window.isVisible());
}

// A save that fails is said so, and the open it was asked for does not happen.
TEST_F(ShowFilePages, AFailedSaveIsShownAndGoesNoFurther) {
    go_offline();
    show_new();
    dc_set(IN3_FADER, 100);
    const std::string other = files.write("other.scn", default_scene("Other"));
    // The first path answers the save and fails because its folder does not exist. The second is
    // there for an open that must not follow; had it been asked for, "open" would appear in asked.
    answers = {files.path("no/such/folder/new.scn"), other};
    press_show(OPEN);
    answer_prompt(0); // save: a new show asks for a name first
    EXPECT_EQ(asked, (std::vector<std::string>{"save"})) << "no file to open is asked for";
    ASSERT_TRUE(toast_visible());
    // rfind() with position 0 matches only at the start, so the toast may go on with a reason.
    EXPECT_EQ(toast_label()->text().toStdString().rfind("保存文件失败!", 0), 0u)
        << toast_label()->text().toStdString();
    EXPECT_TRUE(show_path().empty());
    EXPECT_TRUE(show_modified());
    EXPECT_EQ(dc_get(IN3_FADER), 100);
    toast_hide();
}

// Beside the simulator: the scenes page counts what differs, sends it with a progress bar and
// reports what the mixer confirmed; the mixer then holds the show.
TEST_F(ShowFilePages, TheScenesPageSendsTheShowToTheMixer) {
    // The console has to hold the mixer's state before dc_show_take() copies it; only then are the
    // two edits below the whole difference.
    ASSERT_TRUE(rig->sync());
    SceneContent c;
    dc_show_take(&c);
    // Picks a value that is sure to differ: 701 if the fader already stands at 700, otherwise 700.
    c.values[IN3_FADER] = uint16_t(dc_get(IN3_FADER) == 700 ? 701 : 700);
    c.texts[7] = "Sax";
    const std::string held = files.write("venue.scn", c);
    open_file(held);
    EXPECT_EQ(show_where(), ShowWhere::Held);
    EXPECT_FALSE(set_scene_show_action(SAVE)->isVisible()) << "beside a mixer the show is sent, not edited";

    press_show(SEND);
    ASSERT_NE(show_send_dialog_text(), nullptr);
    rig->picture("scenes-send-ask");
    EXPECT_EQ(static_cast<QLabel*>(show_send_dialog_text())->text().toStdString(),
              "与调音台不同: 1 个值, 1 个名称.\n发送到调音台?");
    click(show_send_dialog_ok(), show_send_dialog_ok()->rect().center());
    EXPECT_TRUE(show_send_dialog_progress()->isVisible());
    ASSERT_TRUE(rig->pump_until([] { return !show_send_running(); }, 20000));
    // Lets the dialog catch up with the end of the send before its text is read.
    rig->pump(150);
    EXPECT_EQ(static_cast<QLabel*>(show_send_dialog_text())->text().toStdString(),
              "调音台已确认 1/1 个值, 1/1 个名称.");
    rig->picture("scenes-send-done");
    auto* bar = static_cast<QProgressBar*>(show_send_dialog_progress());
    EXPECT_EQ(bar->value(), bar->maximum());
    // Checked at the simulator too, so the result does not rest on the dialog's own count.
    EXPECT_EQ(rig->sim_param(IN3_FADER), c.values[IN3_FADER]);
    EXPECT_EQ(rig->sim.with_mixer([](SimMixer& m) { return m.strip_name(7); }), "Sax");
    // The same button that started the send now closes the dialog.
    click(show_send_dialog_ok(), show_send_dialog_ok()->rect().center());
    EXPECT_EQ(show_send_dialog_text(), nullptr);
}

// The window's keys run the same actions as the page's buttons.
TEST_F(ShowFilePages, KeysOpenSaveAndSaveAs) {
    go_offline();
    // The window hands every key that is not typed text to the keyboard map.
    auto key = [&](QKeySequence seq) {
        // Only the first key combination of a sequence is used, which is enough for these
        // shortcuts.
        const QKeyCombination k = seq[0];
        if (!shortcut_run(k.key(), k.keyboardModifiers()))
            ADD_FAILURE() << seq.toString().toStdString() << " is not in the keyboard map";
    };
    answers = {path};
    key(QKeySequence("Ctrl+O"));
    rig->pump();
    EXPECT_EQ(show_path(), path);
    dc_set(IN3_FADER, 321);
    key(QKeySequence("Ctrl+S"));
    EXPECT_EQ(load(path).values[IN3_FADER], 321);
    answers = {files.path("as.scn")};
    key(QKeySequence("Ctrl+Shift+S"));
    EXPECT_EQ(show_path(), files.path("as.scn"));
    // Ctrl+S adds no entry because the show already has a path; the single "save" is the one from
    // Ctrl+Shift+S.
    EXPECT_EQ(asked, (std::vector<std::string>{"open", "save"}));
}

// The program itself: a file it cannot open ends it with 1 and the reason, before any window.
TEST(ShowOptions, OfflineWithADamagedFileExitsWithItsReason) {
    const QString bin = QString::fromUtf8(TORVIKA_BINARY_DIR "/torvika");
    if (!QFile::exists(bin)) GTEST_SKIP() << "torvika is not built";
    SceneFileDir dir("show-exit");
    const std::string bad = dir.write_raw("bad.scn", "not a scene");
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(dir.path("")));
    p.start(bin, {"-offline", QString::fromStdString(bad)});
    // Also fails if the program stays running, for instance with a window open, beyond 20 seconds.
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 1);
    const std::string out = p.readAllStandardOutput().toStdString();
    // The reason is looked for on standard output, with the file's path in front of it.
    EXPECT_NE(out.find(bad + ": not a JSON object"), std::string::npos) << out;
}

} // namespace
