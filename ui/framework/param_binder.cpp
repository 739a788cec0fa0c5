/*
 * Routes datacenter values to the setters bound to their ids and passes edits the other way
 * through dc_set or dc_set_silent. Setters for single ids sit in a map and range setters in a
 * list; refresh and on_param both run the single ones first. BurstCall folds repeated requests
 * into one deferred call.
 */
#include "ui/framework/param_binder.h"

#include "app/protocol/datacenter.h"

#include <QTimer>

#include <memory>

void ParamBinder::bind(ParamId id, Setter set) {
    // An id above DC_LAST_ID or an empty setter is dropped without a report.
    if (id > DC_LAST_ID || !set) return;
    ids_[id].push_back(std::move(set));
}

void ParamBinder::bind_range(ParamId first, ParamId last, RangeSetter set) {
    if (first > last || last > DC_LAST_ID || !set) return;
    ranges_.push_back({first, last, std::move(set)});
}

void ParamBinder::refresh() {
    for (const auto& [id, setters] : ids_)
        for (const Setter& s : setters) s(dc_get(id));
    for (const Range& r : ranges_)
        for (ParamId id = r.first; id <= r.last; ++id) r.set(id, dc_get(id));
}

bool ParamBinder::on_param(ParamId id, uint16_t value) {
    bool hit = false;
    if (auto it = ids_.find(id); it != ids_.end()) {
        for (const Setter& s : it->second) s(value);
        hit = true;
    }
    for (const Range& r : ranges_) {
        if (id < r.first || id > r.last) continue;
        r.set(id, value);
        hit = true;
    }
    return hit;
}

void ParamBinder::write(ParamId id, uint16_t value) {
    dc_set(id, value);
}

void ParamBinder::write_silent(ParamId id, uint16_t value) {
    dc_set_silent(id, value);
}

bool ParamBinder::bound(ParamId id) const {
    if (ids_.count(id)) return true;
    for (const Range& r : ranges_)
        if (id >= r.first && id <= r.last) return true;
    return false;
}

void ParamBinder::clear() {
    ids_.clear();
    ranges_.clear();
}

BurstCall::~BurstCall() {
    *alive_ = false;
}

void BurstCall::ask() {
    if (pending_) return;
    pending_ = true;
    std::weak_ptr<bool> alive = alive_;
    QTimer::singleShot(0, [this, alive] {
        auto a = alive.lock();
        // The object was destroyed while the timer was waiting, so no member may be touched.
        if (!a || !*a) return;
        // Cleared before fn_ runs, so that fn_ may itself ask for another run.
        pending_ = false;
        fn_();
    });
}
