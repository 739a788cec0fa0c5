/*
 * Connects widgets to mixer parameters in both directions. Each bind function registers a handler
 * with the ParamBinder that draws an incoming value, and connects the widget's signal or callback
 * to a write of the same parameter. Handlers for faders and pans skip the drawing while the
 * operator drags, so an arriving value cannot pull the knob away. Faders are also entered in a
 * shared watch list, which a timer walks to refresh their unconfirmed look. The widget callbacks
 * hold the binder by reference, so it has to outlive any widget that can still emit.
 */
#include "ui/widgets/param_widgets.h"

#include "app/model/param_attr.h"
#include "app/model/param_format.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/dc_confirm.h"
#include "app/protocol/groups.h"
#include "app/protocol/panel.h"
#include "app/protocol/param_live.h"
#include "ui/framework/meter_service.h"
#include "ui/widgets/channel_strip.h"
#include "ui/widgets/fader.h"
#include "ui/widgets/pan_slider.h"
#include "ui/widgets/param_tile.h"
#include "ui/widgets/tag_button.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <vector>

namespace {

constexpr uint8_t FIELD_INPUT_PHANTOM = 1;
constexpr uint8_t FIELD_INPUT_PAN = 11;

float level_db(uint16_t v) {
    return static_cast<float>(raw_to_display(UNIT_LEVEL, v));
}

int pan_value(uint16_t v) {
    return static_cast<int>(nearest_int(raw_to_display(UNIT_PAN, v)));
}

// Bound faders look faint while the mixer has not confirmed their value. A value arriving redraws
// its fader at once; this timer also catches a new full read making values unconfirmed again.
constexpr int CONFIRM_LOOK_MS = 500;

struct ConfirmWatch {
    // Turns null when the fader is destroyed, which lets the passes below drop the entry instead
    // of using a dead pointer.
    QPointer<Fader> fader;
    ParamId id;
};
std::vector<ConfirmWatch> g_watches;

void confirm_look_pass() {
    // Has to run before the loop, which dereferences every remaining fader.
    std::erase_if(g_watches, [](const ConfirmWatch& w) { return w.fader.isNull(); });
    for (const ConfirmWatch& w : g_watches) w.fader->setUnconfirmed(!dc_confirmed(w.id));
}

void confirm_watch(Fader* f, ParamId id) {
    // One timer serves all faders. It belongs to the application object and goes away with it; the
    // QPointer then reads null and the next call makes a new one.
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setInterval(CONFIRM_LOOK_MS);
        QObject::connect(timer, &QTimer::timeout, timer, confirm_look_pass);
        timer->start();
    }
    // Pages bind their faders again on every open: a fader keeps one watch, on the id it shows
    // now (a watch left on the channel shown before would paint its state on this one).
    for (ConfirmWatch& w : g_watches)
        if (w.fader == f) {
            w.id = id;
            return;
        }
    g_watches.push_back({f, id});
}

} // namespace

size_t confirm_watch_count() {
    std::erase_if(g_watches, [](const ConfirmWatch& w) { return w.fader.isNull(); });
    return g_watches.size();
}

uint16_t fader_write_value(uint16_t stored, float db) {
    // The top two bits come from the stored word and the lower 14 from the new level: stored
    // 0xC123 with a raw level of 0x0200 gives 0xC200.
    return static_cast<uint16_t>((stored & 0xC000) | (display_to_raw(UNIT_LEVEL, db) & 0x3FFF));
}

void bind_fader(ParamBinder& b, Fader* f, ParamId id) {
    b.bind(id, [f, id](uint16_t v) {
        if (!f->dragging()) f->setDb(level_db(v));
        // Outside the drag check on purpose: a held fader keeps its position but still shows
        // whether its value is confirmed.
        f->setUnconfirmed(!dc_confirmed(id));
    });
    confirm_watch(f, id);
    // The stored word is read at the time of the write, not when binding, so the flag bits kept
    // are the current ones.
    QObject::connect(f, &Fader::valueChanged, f,
                     [&b, id](float db) { b.write(id, fader_write_value(dc_get(id), db)); });
}

void bind_switch(ParamBinder& b, TagButton* t, ParamId id, std::function<bool(uint16_t)> is_on,
                 std::function<uint16_t(uint16_t)> next) {
    b.bind(id, [t, is_on](uint16_t v) { t->setChecked(is_on(v)); });
    // The next value is worked out from the stored word, not from the tag's checked look.
    QObject::connect(t, &TagButton::clicked, t, [&b, id, next] { b.write(id, next(dc_get(id))); });
}

void bind_pan(ParamBinder& b, PanSlider* p, ParamId id) {
    b.bind(id, [p](uint16_t v) {
        if (!p->dragging()) p->setValue(pan_value(v));
    });
    QObject::connect(p, &PanSlider::valueChanged, p, [&b, id](int v) {
        b.write_silent(id, static_cast<uint16_t>(display_to_raw(UNIT_PAN, v)));
    });
}

void bind_tile(ParamBinder& b, ParamTile* t, ParamId id) {
    // The incoming word is not used; format_param works from the id alone.
    b.bind(id, [t, id](uint16_t) { t->setValue(QString::fromStdString(format_param(id))); });
}

bool strip_muted(int kind, uint16_t on_word) {
    // The word has opposite senses: 0 means muted for an input but not muted for a DCA group.
    return kind == STRIP_DCA ? on_word != 0 : on_word == 0;
}

void bind_strip(ParamBinder& b, ChannelStrip* s, int kind, int index, std::function<void(int code)> other) {
    const ParamId level = param_id(kind, index, FIELD_FADER);
    const ParamId on = param_id(kind, index, FIELD_ON);
    const ParamId cue = param_id(kind, index, FIELD_CUE);
    b.bind(level, [s, level](uint16_t v) {
        if (!s->fader()->dragging()) s->setLevel(level_db(v));
        s->fader()->setUnconfirmed(!dc_confirmed(level));
    });
    confirm_watch(s->fader(), level);
    b.bind(on, [s, kind](uint16_t v) { s->setMute(strip_muted(kind, v)); });
    // The cue shown is the strip's own: the main buses and a stereo pair's right side read their
    // own field of a cue pair, which cue_active knows.
    b.bind(cue, [s, kind, index](uint16_t) { s->setSolo(cue_active(kind, index)); });
    // The main left bus also listens to the field after its own, so a change in either one of the
    // pair redraws the solo state.
    if (kind == STRIP_BUS && index == BUS_MAIN_L)
        b.bind(cue + 1, [s, kind, index](uint16_t) { s->setSolo(cue_active(kind, index)); });
    // Stays PARAM_UNDEF for strips other than inputs, and the callback below then ignores their
    // phantom and pan codes.
    ParamId phantom = PARAM_UNDEF, pan = PARAM_UNDEF;
    if (kind == STRIP_INPUT) {
        phantom = param_id(kind, index, FIELD_INPUT_PHANTOM);
        pan = param_id(kind, index, FIELD_INPUT_PAN);
        b.bind(phantom, [s](uint16_t v) { s->setPhantom(v != 0); });
        b.bind(pan, [s](uint16_t v) {
            if (!s->panSlider()->dragging()) s->setPan(pan_value(v));
        });
    }
    s->setCallback([&b, kind, index, level, on, phantom, pan, other](ChannelStrip* strip, int code) {
        switch (code) {
        case STRIP_CODE_ENTER:
            open_strip_page(kind, index);
            break;
        case STRIP_CODE_MUTE:
            // Flipping between 0 and 1 toggles the mute under both senses of the word: an input
            // going from 1 to 0 becomes muted, a DCA group going from 0 to 1 does too.
            b.write(on, dc_get(on) == 0 ? 1 : 0);
            break;
        case STRIP_CODE_SOLO:
            strip_solo_toggle(kind, index);
            break;
        case STRIP_CODE_PHANTOM:
            // Phantom, pan and fader write what the strip itself now holds, so the strip must have
            // changed its state before it calls back.
            if (phantom != PARAM_UNDEF) b.write(phantom, strip->phantom() ? 1 : 0);
            break;
        case STRIP_CODE_PAN:
            if (pan != PARAM_UNDEF)
                b.write_silent(pan, static_cast<uint16_t>(display_to_raw(UNIT_PAN, strip->pan())));
            break;
        case STRIP_CODE_FADER:
            b.write(level, fader_write_value(dc_get(level), strip->level()));
            break;
        default:
            if (other) other(code);
        }
    });
}

// Meter 1 is tied to the high byte, so stereo is meant for a strip whose own byte is the low one;
// for an odd channel both meters would show the same byte.
void bind_strip_meters(MeterService& m, ChannelStrip* s, int kind, int index, bool stereo) {
    uint8_t odd = 0;
    const ParamId word = meter_param_of(kind, index, &odd);
    if (word == PARAM_NONE) return;
    m.add(word, odd != 0, [s](int v) { s->setMeter(0, v); });
    // The partner of a left channel sits in the same word's high byte.
    if (stereo) m.add(word, true, [s](int v) { s->setMeter(1, v); });
}
