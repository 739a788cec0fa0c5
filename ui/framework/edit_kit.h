// The editing kit of the channel pages: one selected control at a time (a radio group over the
// page's tiles) and the parameter it edits, steps on it from the encoder, the "+" / "-" boxes and
// the arrow pad, and typed entry of its value through the text entry's pencil.
//
// Nothing selected is a state of its own: no control, no id, no drag distance, no pencil, and
// every step and entry request is ignored.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "app/model/param_ids.h"

struct RadioGroup;

// What a selected control edits.
struct EditTarget {
    ParamId id = PARAM_UNDEF;
    int mode = 0;        // edit mode of param_step and parse_param_text (1: a filter's slope)
    bool invert = false; // steps run the other way (the ratio: "up" is the gentler ratio)
    bool typed = true;   // the value can be typed (the pencil is offered)
};

// Holding a control this long is a long press (the "P" mark of a send, the boxes' repeat).
inline constexpr int EDIT_LONG_PRESS_MS = 400;
// Calls fn when w is held EDIT_LONG_PRESS_MS without being released; a tap is left alone.
void edit_long_press(QWidget* w, std::function<void()> fn);

class EditKit {
public:
    // What a control edits now; nullopt when it edits nothing (an option tile without a chosen
    // item). Called on every tap of a member, so an option tile's item change is seen.
    using Resolver = std::function<std::optional<EditTarget>(QWidget* control)>;

    // page: steps and entries act only while it is visible (a page current in a hidden host
    // takes nothing).
    EditKit(QWidget* page, Resolver resolve);
    ~EditKit();
    EditKit(const EditKit&) = delete;
    EditKit& operator=(const EditKit&) = delete;

    // Joins the radio group. Tiles are made non-checkable on their own: the group checks them.
    void add(QWidget* control);
    // Selects as a tap would (resolving, showing the pencil), without a tap.
    void select(QWidget* control);
    // Back to nothing selected; an entry this kit opened is cancelled.
    void clear();

    bool has_selection() const { return target_.has_value(); }
    QWidget* selected() const { return has_selection() ? control_.data() : nullptr; }
    ParamId id() const { return has_selection() ? target_->id : PARAM_UNDEF; }
    int mode() const { return has_selection() ? target_->mode : 0; }
    // Vertical travel in pixels for one arrow-pad step: 0 with nothing selected, else at least 1.
    int drag_px() const;

    // One step of the selected parameter (direction > 0 up). False when nothing was stepped.
    bool step(int direction);
    // Opens typed entry of the selected parameter over its control. The id and mode are taken
    // now: a selection change while the entry is open does not redirect the commit.
    bool open_entry();
    // Closes an entry this kit opened (page hidden, another channel shown).
    void cancel_entry();

    // Called after every selection by the operator or select() (not by clear()).
    std::function<void(QWidget* control, const EditTarget& target)> on_select;

private:
    void apply(QWidget* control);
    void show_pencil();
    bool page_visible() const;

    QPointer<QWidget> page_;
    Resolver resolve_;
    RadioGroup* group_ = nullptr;
    QPointer<QWidget> control_;
    std::optional<EditTarget> target_;
    bool pencil_ = false;
};
