/*
 * Links a page's controls to the parameters they edit. A tap arrives through the radio group's
 * callback in apply, which resolves the control to a target; stepping, drag distance and typed
 * entry all read that target. Values are not cached here: steps go out through param_nudge and
 * typed values through dc_set. The kit passes itself to the text entry as owner, so that
 * cancelling concerns only its own entry.
 */
#include "ui/framework/edit_kit.h"

#include <algorithm>
#include <string>

#include "app/model/param_attr.h"
#include "app/model/param_format.h"
#include "app/model/param_step.h"
#include "app/model/value_parse.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/param_live.h"
#include "ui/framework/page.h"
#include "ui/framework/text_entry.h"

#include <QEvent>
#include <QTimer>

namespace {

// Watches a widget as its child, so it is deleted with it. A press starts a single-shot timer, and
// release, hiding or leaving stops it: a tap let go after 300 ms never fires, and a long hold
// fires once.
class LongPress : public QObject {
public:
    LongPress(QWidget* w, std::function<void()> fn) : QObject(w), fn_(std::move(fn)) {
        timer_.setSingleShot(true);
        timer_.setInterval(EDIT_LONG_PRESS_MS);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            if (fn_) fn_();
        });
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            timer_.start();
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::Hide:
        case QEvent::Leave:
            timer_.stop();
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void()> fn_;
    QTimer timer_;
};

} // namespace

void edit_long_press(QWidget* w, std::function<void()> fn) {
    if (w) new LongPress(w, std::move(fn));
}

EditKit::EditKit(QWidget* page, Resolver resolve) : page_(page), resolve_(std::move(resolve)) {
    group_ = radio_group_create(nullptr, 0);
    radio_group_set_cb(group_, [this](RadioGroup*, QWidget* w) { apply(w); });
}

// The pencil's and the group's callbacks capture this kit, so both must go before it does.
EditKit::~EditKit() {
    cancel_entry();
    if (pencil_) text_entry_hide_icon();
    radio_group_delete(group_);
}

void EditKit::add(QWidget* control) {
    if (!control) return;
    // A tile toggling itself on release would undo the group's check right after it.
    control->setProperty("checkable", false);
    radio_group_set_members(group_, &control, 1);
}

void EditKit::select(QWidget* control) {
    radio_group_select(group_, control);
    apply(control);
}

void EditKit::apply(QWidget* control) {
    // Comes first because an open entry belongs to the previous selection.
    cancel_entry();
    control_ = control;
    target_ = control && resolve_ ? resolve_(control) : std::nullopt;
    // An id outside the parameter table counts as nothing selected, so later code can use
    // target_->id unchecked.
    if (target_ && (target_->id >= PARAM_COUNT || target_->id == PARAM_UNDEF)) target_.reset();
    show_pencil();
    // Runs last, so the callback already sees the new selection and may step it.
    if (target_ && on_select) on_select(control, *target_);
}

void EditKit::clear() {
    cancel_entry();
    radio_group_select(group_, nullptr);
    control_ = nullptr;
    target_.reset();
    show_pencil();
}

int EditKit::drag_px() const {
    // The floor of 1 keeps a parameter with a tiny or zero distance from reporting 0, which means
    // nothing selected.
    return has_selection() ? std::max(1, param_drag_px(target_->id)) : 0;
}

bool EditKit::page_visible() const {
    return page_ && page_->isVisible();
}

bool EditKit::step(int direction) {
    if (!has_selection() || direction == 0 || !page_visible()) return false;
    // For an inverted target, direction 1 is sent as -1. True means a nudge was sent, not that the
    // value moved.
    param_nudge(target_->id, target_->invert ? -direction : direction, target_->mode);
    return true;
}

void EditKit::show_pencil() {
    if (!has_selection() || !target_->typed || !control_) {
        // Hidden only if this kit showed it, leaving an icon put up by someone else alone.
        if (pencil_) text_entry_hide_icon();
        pencil_ = false;
        return;
    }
    text_entry_show_icon([this](QWidget*, uint16_t, uint16_t, void*) { open_entry(); }, nullptr, control_, 0,
                         0, this, false);
    pencil_ = true;
}

bool EditKit::open_entry() {
    if (!has_selection() || !target_->typed || !control_ || !page_visible()) return false;
    const ParamId id = target_->id;
    const int mode = target_->mode;
    const std::string text = format_param_bare(id);
    text_entry_open(
        [id, mode](QWidget*, uint16_t, uint8_t, void*, const char* typed) {
            const uint16_t raw = parse_param_text(typed, id, mode);
            // Typing the current value again sends nothing.
            if (raw != dc_get(id)) dc_set(id, raw);
        },
        nullptr, control_, 0, 0, this, text.c_str());
    return true;
}

void EditKit::cancel_entry() {
    text_entry_cancel_for(this);
}
