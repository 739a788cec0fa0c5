// Widget adapters of the page binding: each ties one widget to its parameter(s) through a
// ParamBinder, drawing from values and writing on operator actions only.
#pragma once

#include "app/model/param_ids.h"
#include "ui/framework/param_binder.h"

#include <cstddef>
#include <cstdint>
#include <functional>

class ChannelStrip;
class MeterService;
class Fader;
class PanSlider;
class ParamTile;
class QWidget;
class TagButton;

// A level word (unit 15) on a fader: the dB is drawn (never under a knob the operator holds);
// a drag writes the new level with bits 14 and 15 of the stored word kept.
void bind_fader(ParamBinder& b, Fader* f, ParamId id);
// The level word a drag to `db` writes over `stored`: its flag bits and the new level.
uint16_t fader_write_value(uint16_t stored, float db);
// How many bound faders the unconfirmed look watches (one per live fader).
size_t confirm_watch_count();

// A two-state tag: checked when is_on(value); a tap writes next(stored value).
void bind_switch(ParamBinder& b, TagButton* t, ParamId id, std::function<bool(uint16_t)> is_on,
                 std::function<uint16_t(uint16_t)> next);
// A pan word (unit 2) on a pan slider; a drag writes silently (the slider already shows it).
void bind_pan(ParamBinder& b, PanSlider* p, ParamId id);
// A tile that shows its parameter's formatted value.
void bind_tile(ParamBinder& b, ParamTile* t, ParamId id);

// A channel strip of (kind, index): level, mute, solo, and for inputs phantom power and pan, drawn
// from the datacenter; the strip's codes write them (mute toggles the on switch, solo follows the
// solo rule with the DCA cues, the fader keeps the flag bits, pan writes silently). ENTER opens the
// strip's own page. Codes the binding does not handle (the number label) go to `other`.
void bind_strip(ParamBinder& b, ChannelStrip* s, int kind, int index,
                std::function<void(int code)> other = nullptr);
// What a strip's mute tag shows for the stored on/mute word: inputs, effects and buses are muted
// when their on switch is 0, a DCA group when its mute word is not 0.
bool strip_muted(int kind, uint16_t on_word);

// The meters of a strip of (kind, index): its channel's byte on meter 0 and, for the first of a
// fixed stereo pair (or the main bus), the partner's byte on meter 1. Kinds without a meter word
// (DCA) get none.
void bind_strip_meters(MeterService& m, ChannelStrip* s, int kind, int index, bool stereo);
