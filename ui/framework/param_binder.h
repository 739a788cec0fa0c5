// How a page shows and edits datacenter values. A page binds each parameter id to a setter that
// redraws one widget; refresh() reads every bound id when the page is shown (pages are built
// lazily, so the sync may be long over and no notification will come); on_param() routes the
// page's notifications to the setters; write() is the page's one way out, through dc_set.
//
// Setters only draw: a widget set from a value never writes back. Only operator actions (a drag,
// a tap, a step) call write().
#pragma once

#include "app/model/param_ids.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class ParamBinder {
public:
    using Setter = std::function<void(uint16_t value)>;
    using RangeSetter = std::function<void(ParamId id, uint16_t value)>;

    // More than one setter per id is fine; they run in binding order.
    void bind(ParamId id, Setter set);
    // One setter for every id of first..last (inclusive).
    void bind_range(ParamId first, ParamId last, RangeSetter set);
    // Every setter with the datacenter's current value.
    void refresh();
    // The setters bound to id; false when none is.
    bool on_param(ParamId id, uint16_t value);
    // Store, propagate, send and announce (the bound setters redraw from the announcement).
    void write(ParamId id, uint16_t value);
    // Store, propagate and send without an announcement: for a widget that already shows the value
    // the operator gave it (a pan being dragged), so that the drag is not redrawn under the finger.
    void write_silent(ParamId id, uint16_t value);
    bool bound(ParamId id) const;
    size_t size() const { return ids_.size() + ranges_.size(); }
    void clear();

private:
    struct Range {
        ParamId first, last;
        RangeSetter set;
    };
    std::unordered_map<ParamId, std::vector<Setter>> ids_;
    std::vector<Range> ranges_;
};

// Runs fn once after the current event however often it is asked before that: a burst of 65 icon
// notifications rebuilds the icons once. Asking again after it ran schedules it again.
class BurstCall {
public:
    explicit BurstCall(std::function<void()> fn) : fn_(std::move(fn)) {}
    ~BurstCall();
    BurstCall(const BurstCall&) = delete;
    BurstCall& operator=(const BurstCall&) = delete;
    void ask();
    bool pending() const { return pending_; }

private:
    std::function<void()> fn_;
    bool pending_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
