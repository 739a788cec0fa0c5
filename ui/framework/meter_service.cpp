#include "ui/framework/meter_service.h"

#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/meters.h"
#include "ui/widgets/channel_strip.h"

#include <algorithm>

MeterService::MeterService(QObject* parent) : QObject(parent) {
    request_timer_.setInterval(int(METER_REQUEST_MS));
    step_timer_.setInterval(int(METER_STEP_MS));
    connect(&request_timer_, &QTimer::timeout, this, &MeterService::request_pass);
    connect(&step_timer_, &QTimer::timeout, this, &MeterService::step_pass);
}

void MeterService::add(ParamId word, bool high_byte, std::function<void(int)> set) {
    if (!is_meter_param(word) || !set) return;
    set(0);
    meters_.push_back({word, high_byte, std::move(set)});
    if (std::find(words_.begin(), words_.end(), word) == words_.end()) words_.push_back(word);
}

void MeterService::add_strip(ChannelStrip* s, int kind, int index, bool stereo) {
    uint8_t odd = 0;
    const ParamId word = meter_param_of(kind, index, &odd);
    if (word == 0xFFFF) return;
    add(word, odd != 0, [s](int v) { s->setMeter(0, v); });
    // The partner of a left channel sits in the same word's high byte.
    if (stereo) add(word, true, [s](int v) { s->setMeter(1, v); });
}

void MeterService::clear() {
    meters_.clear();
    words_.clear();
}

void MeterService::start() {
    if (!request_timer_.isActive()) request_timer_.start();
    if (!step_timer_.isActive()) step_timer_.start();
}

void MeterService::stop() {
    request_timer_.stop();
    step_timer_.stop();
}

void MeterService::request_pass() {
    if (!meter_stream_open()) return;
    for (ParamId w : words_) dc_request(w);
}

void MeterService::step_pass() {
    const bool open = meter_stream_open();
    for (Meter& m : meters_) {
        const int target = open ? meter_value_of(meter_byte(dc_get(m.word), m.high)) : 0;
        const int next = meter_step(m.shown, target);
        if (next == m.shown) continue;
        m.shown = next;
        m.set(next);
    }
}
