// The settings pages and overlays against the simulator: scene call, save and import with their
// confirmations, the password dialog, the lock screen both ways, the factory reset and its
// time-out, the language choice and the device name.
#include "tests/pages/page_rig.h"

#include "app/model/strips.h"
#include "app/protocol/device_actions.h"
#include "app/protocol/meters.h"
#include "app/protocol/scene_job.h"
#include "platform/qt/edit_box.h"
#include "platform/qt/scene_file.h"
#include "ui/framework/dialogs.h"
#include "ui/framework/text_entry.h"
#include "ui/pages/factory_reset_dialog.h"
#include "ui/pages/lock_screen.h"
#include "ui/pages/password_dialog.h"
#include "ui/pages/set_lang.h"
#include "ui/pages/set_scene.h"
#include "ui/pages/set_sys.h"
#include "ui/pages/setting.h"
#include "ui/widgets/button.h"
#include "ui/widgets/entry_field.h"

#include <sys/stat.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

namespace {

constexpr uint32_t WAIT_MS = 4000;
enum SysPart { NAME, PASSWORD, LOCK, RESET };

class SettingPages : public ::testing::Test {
protected:
    void SetUp() override {
        rig = std::make_unique<PageRig>();
        ASSERT_TRUE(rig->started);
        ASSERT_TRUE(rig->sync());
    }
    void TearDown() override {
        // Overlays and file dialogs are not pages: close what a test left open.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w)) d->reject();
        password_dialog_close();
        lock_screen_close();
        factory_reset_dialog_close();
        nativecfg_set_path("");
        rig.reset();
    }
    void tap(QWidget* w) {
        ASSERT_NE(w, nullptr);
        click(w, w->rect().center());
        rig->pump();
    }
    // Types into the text entry the last tap opened, then commits.
    void type(const std::string& text) {
        ASSERT_TRUE(text_entry_active());
        host_edit()->setText(QString::fromStdString(text));
        text_entry_commit();
        rig->pump();
    }
    void answer_box(int button) {
        QWidget* box = set_scene_confirm_box();
        ASSERT_NE(box, nullptr);
        static_cast<QPushButton*>(msgbox_button(box, button))->click();
        rig->pump();
    }
    bool toast_says(const char* text) {
        return rig->pump_until(
            [&] { return toast_visible() && toast_label()->text() == QString::fromUtf8(text); },
            WAIT_MS + 3000);
    }
    std::string sim_password() {
        return rig->sim.with_mixer([](SimMixer& m) { return m.password(); });
    }
    bool sim_locked() {
        return rig->sim.with_mixer([](SimMixer& m) { return m.locked(); });
    }
    // A surface key (input 1's on switch) pressed at the mixer: true when the console ignored it.
    bool surface_frozen() {
        const ParamId on = param_id(STRIP_INPUT, 0, FIELD_ON);
        const uint16_t before = rig->sim_param(on);
        rig->sim.with_mixer([](SimMixer& m) { m.panel_key(16, false); });
        return !rig->pump_until([&] { return rig->sim_param(on) != before; }, 500);
    }
    std::unique_ptr<PageRig> rig;
};

TEST_F(SettingPages, CallAndSaveAskFirstAndReportTheOutcome) {
    setting_page_open(0);
    tap(set_scene_action(1));
    EXPECT_TRUE(toast_says("请选择一个场景模式!")) << "no scene chosen yet";
    EXPECT_EQ(set_scene_confirm_box(), nullptr);

    tap(set_scene_button(2));
    tap(set_scene_action(1));
    answer_box(1); // CANCEL
    rig->pump(300);
    EXPECT_TRUE(rig->sent_cmd(CMD_SCENE_CALL).empty()) << "a cancelled call sends nothing";

    tap(set_scene_action(1));
    ASSERT_NE(set_scene_confirm_box(), nullptr);
    tap(set_scene_action(2)); // a second box is never opened over the first
    answer_box(0);
    EXPECT_TRUE(toast_says("调用成功!"));
    EXPECT_EQ(rig->sim_param(4979), 2);
    EXPECT_TRUE(rig->pump_until([] { return ui_is_checked(set_scene_button(2)); }, WAIT_MS));

    // A mixer that stops answering: the save fails visibly.
    SimFaults silent;
    silent.silent = true;
    rig->sim.set_faults(silent);
    tap(set_scene_button(7));
    tap(set_scene_action(2));
    answer_box(0);
    EXPECT_TRUE(toast_says("保存失败!"));
}

TEST_F(SettingPages, AnImportNamesTheSceneItOverwritesAndWaitsForOk) {
    std::string file;
    ASSERT_TRUE(scene_job_export(3, [&](const std::string& t) { file = t; }));
    ASSERT_TRUE(rig->pump_until([&] { return !file.empty(); }, 20000));

    setting_page_open(0);
    tap(set_scene_button(5));
    tap(set_scene_action(3)); // Import: the file dialog opens; the test hands the file over itself
    scene_import_text_set({SceneDiskStatus::Ok, file});
    ASSERT_TRUE(rig->pump_until([] { return set_scene_confirm_box() != nullptr; }, WAIT_MS));
    const QString text = set_scene_confirm_box()->findChild<QLabel*>()->text();
    EXPECT_TRUE(text.contains("5")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(mode_name_get(5)))) << text.toStdString();
    answer_box(1);
    rig->pump(300);
    EXPECT_TRUE(rig->sent_cmd(CMD_SCENE_VALUES_SET).empty()) << "nothing is written before OK";

    scene_import_text_set({SceneDiskStatus::Ok, file});
    ASSERT_TRUE(rig->pump_until([] { return set_scene_confirm_box() != nullptr; }, WAIT_MS));
    answer_box(0);
    EXPECT_TRUE(toast_says("导入成功!"));
    rig->sim.with_mixer([](SimMixer& m) { EXPECT_EQ(m.scene(5).values, m.scene(3).values); });

    // A damaged file is refused before anything is asked or sent.
    rig->sent.clear();
    scene_import_text_set({SceneDiskStatus::Ok, file.substr(0, file.size() - 9)});
    EXPECT_TRUE(toast_says("不正确的场景模式文件!"));
    EXPECT_EQ(set_scene_confirm_box(), nullptr);
    EXPECT_TRUE(rig->sent_cmd(CMD_SCENE_VALUES_SET).empty());
}

TEST_F(SettingPages, AFileChosenWhileAnotherJobRunsIsOfferedWhenItEnds) {
    std::string file;
    ASSERT_TRUE(scene_job_export(3, [&](const std::string& t) { file = t; }));
    ASSERT_TRUE(rig->pump_until([&] { return !file.empty(); }, 20000));
    setting_page_open(0);
    tap(set_scene_button(6));
    tap(set_scene_action(3)); // Import: the file dialog opens; the test hands the file over itself

    // An export the mixer is slow to answer runs when the file arrives.
    SimFaults silent;
    silent.silent = true;
    rig->sim.set_faults(silent);
    ASSERT_TRUE(scene_job_export(4, nullptr));
    scene_import_text_set({SceneDiskStatus::Ok, file});
    rig->pump(300);
    EXPECT_EQ(set_scene_confirm_box(), nullptr) << "not asked while the export runs";
    rig->sim.set_faults(SimFaults{});
    ASSERT_TRUE(rig->pump_until([] { return set_scene_confirm_box() != nullptr; }, WAIT_MS + 3000));
    EXPECT_FALSE(scene_job_busy()) << "asked once the export has ended";
    answer_box(0);
    EXPECT_TRUE(toast_says("导入成功!"));
    rig->sim.with_mixer([](SimMixer& m) { EXPECT_EQ(m.scene(6).values, m.scene(3).values); });
}

TEST_F(SettingPages, PasswordChangeStaysOpenOnAWrongPasswordAndClosesOnTheRightOne) {
    setting_page_open(5);
    tap(set_sys_part(PASSWORD));
    ASSERT_TRUE(password_dialog_visible());
    auto fill = [&](const char* current, const char* fresh) {
        tap(password_dialog_field(0));
        type(current);
        tap(password_dialog_field(1));
        type(fresh);
        tap(password_dialog_field(2));
        type(fresh);
    };
    // A pasted text longer than the limit is refused at commit and leaves the field as it was.
    tap(password_dialog_field(1));
    type("123456789");
    EXPECT_TRUE(toast_says("密码不能大于8个字符."));
    EXPECT_EQ(static_cast<EntryField*>(password_dialog_field(1))->value(), "");

    fill("wrong", "stage01");
    tap(password_dialog_change_button());
    EXPECT_FALSE(password_dialog_change_button()->isEnabled()) << "a second press cannot send it again";
    EXPECT_TRUE(toast_says("CHANGE PASSWORD FAIL!"));
    EXPECT_TRUE(password_dialog_visible());
    EXPECT_EQ(sim_password(), "123456");
    EXPECT_TRUE(password_dialog_change_button()->isEnabled());

    fill("123456", "stage01");
    tap(password_dialog_change_button());
    ASSERT_TRUE(rig->pump_until([] { return !password_dialog_visible(); }, WAIT_MS));
    EXPECT_EQ(sim_password(), "stage01");
    EXPECT_EQ(rig->sent_cmd(CMD_TEXT_SET).size(), 2u);
}

TEST_F(SettingPages, LockFromTheSystemPageAndUnlockOnlyWithThePassword) {
    setting_page_open(5);
    tap(set_sys_part(LOCK));
    ASSERT_TRUE(lock_screen_visible());
    EXPECT_TRUE(lock_screen_cancel()->isVisible());
    // The prompt alone locks nothing: the surface and the meters go on until the mixer is locked.
    EXPECT_FALSE(surface_frozen());
    EXPECT_TRUE(meter_stream_open());
    tap(lock_screen_cancel());
    EXPECT_FALSE(lock_screen_visible());
    EXPECT_FALSE(surface_frozen());

    tap(set_sys_part(LOCK));
    tap(lock_screen_field());
    type("123456");
    tap(lock_screen_action());
    // Locked at the mixer: the screen turns into the unlock screen, which cannot be dismissed.
    ASSERT_TRUE(
        rig->pump_until([this] { return sim_locked() && !lock_screen_cancel()->isVisible(); }, WAIT_MS));
    EXPECT_TRUE(surface_frozen());

    tap(lock_screen_field());
    type("nope");
    tap(lock_screen_action());
    EXPECT_TRUE(toast_says("FAIL!"));
    EXPECT_TRUE(lock_screen_visible());

    tap(lock_screen_field());
    type("123456");
    tap(lock_screen_action());
    ASSERT_TRUE(rig->pump_until([] { return !lock_screen_visible(); }, WAIT_MS));
    EXPECT_FALSE(sim_locked());

    EXPECT_FALSE(surface_frozen());

    // Locked at the mixer itself, with a password set there that holds a space: the field takes
    // it and it unlocks.
    rig->sim.with_mixer([](SimMixer& m) {
        m.set_password("ab cd");
        m.mixer_lock(true);
    });
    ASSERT_TRUE(rig->pump_until([] { return lock_screen_visible(); }, WAIT_MS));
    EXPECT_FALSE(lock_screen_cancel()->isVisible());
    EXPECT_TRUE(surface_frozen());
    tap(lock_screen_field());
    type("ab cd");
    EXPECT_EQ(static_cast<EntryField*>(lock_screen_field())->value(), "ab cd");
    tap(lock_screen_action());
    EXPECT_TRUE(rig->pump_until([this] { return !lock_screen_visible() && !sim_locked(); }, WAIT_MS));
}

TEST_F(SettingPages, FactoryResetRestoresTheMixerAndTheConsoleReadsItBack) {
    const ParamId fader = 4634;
    rig->sim_set(fader, 321);
    ASSERT_TRUE(rig->pump_until([&] { return dc_get(fader) == 321; }, WAIT_MS));
    setting_page_open(5);
    tap(set_sys_part(RESET));
    ASSERT_TRUE(factory_reset_dialog_visible());
    tap(factory_reset_ok());
    EXPECT_FALSE(factory_reset_ok()->isVisible()) << "no buttons while the mixer resets";
    ASSERT_TRUE(rig->pump_until([] { return !factory_reset_dialog_visible(); }, WAIT_MS));
    EXPECT_EQ(rig->sim_param(fader), dc_default(fader));
    EXPECT_TRUE(rig->pump_until([&] { return dc_get(fader) == dc_default(fader); }, 20000));
}

TEST_F(SettingPages, AnUnansweredFactoryResetGivesTheButtonsBack) {
    SimFaults silent;
    silent.silent = true;
    rig->sim.set_faults(silent);
    setting_page_open(5);
    tap(set_sys_part(RESET));
    FakeTick clock(tick_ms());
    tap(factory_reset_ok());
    ASSERT_FALSE(factory_reset_ok()->isVisible());
    clock.advance(FACTORY_RESET_TIMEOUT_MS);
    rig->pump(100);
    EXPECT_TRUE(factory_reset_ok()->isVisible());
    EXPECT_TRUE(factory_reset_cancel()->isVisible());
    auto* text = static_cast<QLabel*>(factory_reset_text());
    EXPECT_EQ(text->text(), QString::fromUtf8("恢复出厂设置超时! 请重试."));
    EXPECT_TRUE(text->styleSheet().contains("#ff0000")) << text->styleSheet().toStdString();
    EXPECT_FALSE(factory_reset_waiting());
}

TEST_F(SettingPages, TheLanguageChoiceIsStoredForTheNextStart) {
    setting_page_open(4);
    EXPECT_TRUE(ui_is_checked(set_lang_choice(1))) << "no LANG stored: Chinese";
    tap(set_lang_choice(0));
    char lang[16] = {};
    nativecfg_get_lang(lang, sizeof lang);
    EXPECT_STREQ(lang, "en");
    EXPECT_TRUE(set_lang_notice()->isVisible());
    EXPECT_EQ(setting_page_title(), QString::fromUtf8("语言")) << "the running console keeps its language";
}

TEST_F(SettingPages, ALanguageThatCannotBeStoredSaysSoAndKeepsTheChoice) {
    nativecfg_set_path("no-such-folder/nativecfg.ini");
    setting_page_open(4);
    ASSERT_TRUE(ui_is_checked(set_lang_choice(1)));
    tap(set_lang_choice(0));
    EXPECT_TRUE(toast_says("保存失败!"));
    EXPECT_FALSE(set_lang_notice()->isVisible()) << "no restart notice for a choice not stored";
    EXPECT_TRUE(ui_is_checked(set_lang_choice(1))) << "the choice in force stays checked";
    EXPECT_FALSE(ui_is_checked(set_lang_choice(0)));
}

TEST_F(SettingPages, TheDeviceNameShownIsTheOneTheMixerKeeps) {
    setting_page_open(5);
    auto* field = static_cast<EntryField*>(set_sys_part(NAME));
    ASSERT_TRUE(rig->pump_until([&] { return field->value() == "TORVIKA Sim"; }, WAIT_MS));
    tap(field);
    type(std::string(32, 'N'));
    ASSERT_TRUE(rig->pump_until([&] { return field->value() == std::string(31, 'N'); }, WAIT_MS));
    EXPECT_EQ(rig->sim.with_mixer([](SimMixer& m) { return m.text("DEVNAME"); }), std::string(31, 'N'));
}

} // namespace

namespace {

// The file dialog the page opened (offscreen: Qt's own dialog, a top-level widget).
QFileDialog* open_file_dialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

TEST_F(SettingPages, ExportSaysSuccessOnlyOnceTheFileIsWrittenAndImportsItBack) {
    setting_page_open(0);
    tap(set_scene_button(3));
    tap(set_scene_action(4)); // Export
    ASSERT_TRUE(rig->pump_until([] { return open_file_dialog() != nullptr; }, 20000));
    EXPECT_FALSE(toast_visible()) << "nothing is reported before the file is written";
    const std::string path = (std::filesystem::current_path() / "show.scn").string();
    open_file_dialog()->selectFile(QString::fromStdString(path));
    static_cast<QDialog*>(open_file_dialog())->accept(); // QFileDialog::accept, public through QDialog
    EXPECT_TRUE(toast_says("导出成功!"));
    EXPECT_EQ(scene_disk_read(path).status, SceneDiskStatus::Ok);

    // A folder that does not exist: the write fails and says so.
    tap(set_scene_action(4));
    ASSERT_TRUE(rig->pump_until([] { return open_file_dialog() != nullptr; }, 20000));
    open_file_dialog()->selectFile(QString::fromStdString(path + ".missing/x.scn"));
    static_cast<QDialog*>(open_file_dialog())->accept();
    EXPECT_TRUE(toast_says("导出失败!"));

    // The file comes back in through the open dialog, into scene 9 after the operator's OK. The
    // dialog's file list fills in the background, so the choice is handed over as the dialog
    // reports it.
    tap(set_scene_button(9));
    tap(set_scene_action(3));
    ASSERT_TRUE(rig->pump_until([] { return open_file_dialog() != nullptr; }, WAIT_MS));
    QFileDialog* d = open_file_dialog();
    emit d->fileSelected(QString::fromStdString(path));
    d->reject();
    ASSERT_TRUE(rig->pump_until([] { return set_scene_confirm_box() != nullptr; }, WAIT_MS));
    answer_box(0);
    EXPECT_TRUE(toast_says("导入成功!"));
    rig->sim.with_mixer([](SimMixer& m) { EXPECT_EQ(m.scene(9).values, m.scene(3).values); });
}

// The end of a run waits for the scene file work in flight. A named pipe holds the read open until
// its other end is written: once the quit has returned, or after a generous while for a quit that
// waits as it should.
TEST_F(SettingPages, QuitFinishesTheSceneFileInFlight) {
    const std::string fifo = (std::filesystem::current_path() / "slow.scn").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    scene_file_open();
    ASSERT_TRUE(rig->pump_until([] { return open_file_dialog() != nullptr; }, WAIT_MS));
    QFileDialog* d = open_file_dialog();
    emit d->fileSelected(QString::fromStdString(fifo));
    d->reject();

    std::mutex m;
    std::condition_variable cv;
    bool quit_returned = false;
    std::thread other_end([&] {
        {
            std::unique_lock<std::mutex> lk(m);
            cv.wait_for(lk, std::chrono::seconds(2), [&] { return quit_returned; });
        }
        std::ofstream(fifo, std::ios::binary) << scene_xor_copy("{}");
    });
    app_quit();
    std::optional<SceneDiskRead> read = scene_import_text_take();
    {
        std::lock_guard<std::mutex> lk(m);
        quit_returned = true;
    }
    cv.notify_all();
    other_end.join();
    scene_file_wait_idle();
    (void)scene_import_text_take();
    ASSERT_TRUE(read.has_value()) << "the quit returned with the file still being read";
    EXPECT_EQ(read->status, SceneDiskStatus::Ok);
    EXPECT_EQ(read->text, "{}");
}

TEST_F(SettingPages, RenameAndBack) {
    setting_page_open(0);
    tap(set_scene_button(4));
    tap(set_scene_action(0));
    type("Matinee");
    EXPECT_TRUE(rig->pump_until(
        [&] { return rig->sim.with_mixer([](SimMixer& m) { return m.mode_name(4); }) == "Matinee"; },
        WAIT_MS));
    EXPECT_EQ(static_cast<Button*>(set_scene_button(4))->text(), "Matinee");
    tap(setting_page_back());
    EXPECT_EQ(rig->shown_working_page()->id(), PAGE_LAYER);
}

} // namespace
