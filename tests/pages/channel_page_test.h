// The fixture the channel page tests share: a page rig against the simulator, a channel page
// opened as a strip's ENTER opens it, and the operator's and the mixer's moves on it.
#pragma once

#include "tests/pages/page_rig.h"

#include "app/model/strips.h"
#include "ui/framework/edit_kit.h"
#include "ui/framework/return_ctx.h"
#include "ui/framework/text_entry.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <set>

class ChannelPageTest : public ::testing::Test {
protected:
    static constexpr uint32_t WAIT_MS = 3000;

    void SetUp() override {
        rig = std::make_unique<PageRig>();
        ASSERT_TRUE(rig->started);
    }
    void TearDown() override {
        text_entry_cancel();
        return_ctx_reset();
    }
    // Synchronised, then the strip's page opened and shown as `page_id`.
    void open_channel(int kind, int index, uint16_t page_id) {
        ASSERT_TRUE(rig->sync());
        open_strip_page(kind, index);
        rig->pump();
        ASSERT_EQ(rig->shown_working_page()->id(), page_id);
    }
    // The mixer holds v before the sync (no report).
    void at_mixer(ParamId id, uint16_t v) {
        rig->sim.with_mixer([id, v](SimMixer& m) { m.set_param_quiet(id, v); });
    }
    void tap(QWidget* w) { click(w, w->rect().center()); }
    void long_press(QWidget* w) {
        press(w, w->rect().center());
        wait_ms(EDIT_LONG_PRESS_MS + 150);
        release(w, w->rect().center());
    }
    void encoder(int step) {
        rig->sim.with_mixer([step](SimMixer& m) { m.panel_encoder(2, int16_t(step)); });
    }
    void wait_ms(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    std::unique_ptr<PageRig> rig;
};
