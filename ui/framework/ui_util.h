// The screen, styling helpers and deferred calls shared by every page and widget.
//
// Sizes follow the console's layout vocabulary: plain pixels, UI_PCT(n) (a share of the
// parent) and UI_SIZE_CONTENT (as large as the content). Colours are RGB565.
#pragma once

#include <QColor>
#include <QLayout>
#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;
class QTimer;

// --- the screen: the 1280 x 800 logical surface every page and overlay lives on ---
inline constexpr int UI_SCREEN_W = 1280;
inline constexpr int UI_SCREEN_H = 800;
// The active screen (the main window's central surface). Tests set their own.
QWidget* ui_screen();
void ui_screen_set(QWidget* screen);
// Overlays (toast, dialogs, pop-ups) are children of the screen raised above the page tree.
QWidget* ui_top_layer();

// RGB565 to QColor, bit-replicated, with an opacity 0..255.
QColor ui_color(uint16_t rgb565, int opa = 255);
// A label's text colour (RGB565), over whatever lies behind it.
void ui_label_color(QLabel* label, uint16_t rgb565);

// --- sizes ---
inline constexpr int UI_SIZE_CONTENT = 0x20000000;
inline constexpr int ui_pct(int n) {
    return 0x40000000 | n;
}
#define UI_PCT(n) ui_pct(n)
inline constexpr bool ui_is_pct(int v) {
    return v >= 0 && (v & 0x40000000) != 0;
}

// A plain box: background with opacity, radius, border and an optional glow. Use it for every
// container so ui_box_style can style it; other widgets only get an opaque square background.
class UiBox : public QWidget {
    Q_OBJECT
public:
    explicit UiBox(QWidget* parent = nullptr);
    QColor bg{0, 0, 0, 0};
    int radius = 0;
    int border_width = 0;
    QColor border_color{0, 0, 0, 0};
    int shadow_width = 0;
    QColor shadow_color{0, 0, 0, 0};

protected:
    void paintEvent(QPaintEvent* e) override;
};
// A new UiBox inside parent; joins the parent's flex layout when it has one.
UiBox* ui_obj_create(QWidget* parent);
// Puts an existing child into its parent's flex layout (no-op without one).
void ui_flex_add(QWidget* child);

// pad >= 0: all paddings; bg: colour and opacity; radius >= 0; border width. w / h >= 0: set as
// width / height (pixels, UI_PCT, UI_SIZE_CONTENT); negative: flex-grow weight -w / -h instead.
// A widget that is no UiBox gets only an opaque square background (ui_fill_background) when
// bg_opa > 0: no radius, no border.
void ui_box_style(QWidget* obj, int w, int h, int pad, int bg_opa, uint16_t bg_color, int radius,
                  int border_width);
// An opaque background for a widget that is no UiBox (a page object): painted by the widget itself
// from its palette, never a style sheet, which would cascade to every label inside it.
void ui_fill_background(QWidget* obj, uint16_t color);
void ui_set_size(QWidget* obj, int w, int h);
void ui_set_grow(QWidget* obj, int weight);
void ui_set_pad(QWidget* obj, int pad);
void ui_set_border(QWidget* obj, int width, uint16_t color, int opa = 255);

// --- flex layout ---
enum class UiFlow { Row, Column, RowWrap, ColumnWrap };
enum class UiAlign { Start, End, Center, SpaceEvenly, SpaceAround, SpaceBetween };

// A layout that lays its items out like the console's flex boxes: one direction, optional wrap,
// gap, main/cross/track alignment and grow weights (widget property "ui_grow"). Children with
// the property "ui_ignore_layout" are skipped (floating). A widget with property
// "ui_new_track" starts a new row (wrap flows).
class FlexLayout : public QLayout {
public:
    explicit FlexLayout(QWidget* parent = nullptr);
    ~FlexLayout() override;
    UiFlow flow = UiFlow::Row;
    UiAlign main_align = UiAlign::Start;
    UiAlign cross_align = UiAlign::Start;
    UiAlign track_align = UiAlign::Start;
    int gap_main = 0;  // between items of one track
    int gap_cross = 0; // between tracks

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int i) const override;
    QLayoutItem* takeAt(int i) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& r) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return false; }

private:
    QSize content_size(int limit_main) const;
    QList<QLayoutItem*> items_;
};
// Switches obj to a flex layout (created on first call). gap >= 0 sets both gaps.
FlexLayout* ui_flex(QWidget* obj, UiFlow flow, UiAlign main_align, UiAlign cross_align, UiAlign track_align,
                    int gap);

// Centres the label's text both ways, so multi-line text sits in the middle of a fixed-height label.
void ui_label_vcenter(QLabel* label);

// A small integer tag marking a widget's kind; 0 when unset.
void ui_set_kind(QWidget* obj, int kind);
int ui_get_kind(const QWidget* obj);

// Runs fn once, delay_ms after the call, on the GUI thread.
void ui_call_later(std::function<void()> fn, uint32_t delay_ms);

// Starts `timer` (unless it is already running) whenever `watched` changes size: work placed
// after a layout settles, e.g. marks laid over a row of strips. The timer must outlive `watched`.
void ui_start_on_resize(QWidget* watched, QTimer* timer);

// Keeps `child` the size of its parent whatever size the layout gives the parent: hosts and view
// stacks that float over a box of a layout.
void ui_fill_parent(QWidget* child);

// --- field tag map: which datacenter field a tile edits ---
// One console-wide table of at most 1024 (object, code) pairs. Setting an object already present
// replaces its code; lookups return 0 for unknown objects and move the found pair to the front.
inline constexpr int FIELD_TAG_CAPACITY = 1024;
void field_tag_set(const void* obj, int code);
int field_tag_get(const void* obj);
void field_tag_reset();
