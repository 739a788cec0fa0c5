/*
 * Animates a page's level meters with two independent timers. One requests the registered words
 * from the datacenter; the other reads whatever values it holds and moves each meter a step,
 * calling its set function only on change. Levels therefore keep gliding between replies.
 */
#include "ui/framework/meter_service.h"

#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/meters.h"

#include <algorithm>

MeterService::MeterService(QObject* parent) : QObject(parent) {
    request_timer_.setInterval(int(METER_REQUEST_MS));
    step_timer_.setInterval(int(METER_STEP_MS));
    connect(&request_timer_, &QTimer::timeout, this, &MeterService::request_pass);
    connect(&step_timer_, &QTimer::timeout, this, &MeterService::step_pass);
}

void MeterService::add(ParamId word, bool high_byte, std::function<void(int)> set) {
    add_merged(word, PARAM_NONE, high_byte, std::move(set));
}

void MeterService::add_merged(ParamId word, ParamId other, bool high_byte, std::function<void(int)> set) {
    if (!is_meter_param(word) || !set) return;
    if (!is_meter_param(other)) other = PARAM_NONE;
    set(0);
    meters_.push_back({word, other, high_byte, std::move(set)});
    add_word(word);
    if (other != PARAM_NONE) add_word(other);
}

// Meters on the high and low byte of one word share a single request.
void MeterService::add_word(ParamId word) {
    if (std::find(words_.begin(), words_.end(), word) == words_.end()) words_.push_back(word);
}

void MeterService::clear() {
    meters_.clear();
    words_.clear();
}

// Timers already running are left alone, so a repeated start does not reset their intervals.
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
    // set must not add or clear meters, since this loop is walking the vector.
    for (Meter& m : meters_) {
        // The bytes are signed dB: the louder one is the larger level, not the larger byte (an
        // unsigned maximum would take a silent -128 dB over any signal).
        int level = meter_value_of(meter_byte(dc_get(m.word), m.high));
        if (m.other != PARAM_NONE)
            level = std::max(level, meter_value_of(meter_byte(dc_get(m.other), m.high)));
        // A closed stream aims for 0, so meters sink step by step instead of freezing at their
        // last level.
        const int target = open ? level : 0;
        const int next = meter_step(m.shown, target);
        if (next == m.shown) continue;
        m.shown = next;
        m.set(next);
    }
}
