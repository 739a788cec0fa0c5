/*
 * Keeps the screen pointer, paints styled boxes, and gives widgets their sizes and flex placement.
 * The sizing helpers mostly leave notes on a widget, as size policies and the dynamic properties
 * "ui_pct_w", "ui_pct_h" and "ui_grow". FlexLayout reads those notes when it measures and places
 * its items, and PctSizer applies the percentages where the parent has no layout. Resizes are
 * followed by small event filter objects, each owned by the widget it was created for, so they go
 * away with it. The state shared by the whole module is the screen pointer and the field tag
 * table.
 */
#include "ui/framework/ui_util.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include "app/base/log.h"
#include <algorithm>
#include <utility>
#include <vector>

namespace {
// A QPointer turns null when the widget is destroyed, so a deleted screen reads as "no screen"
// rather than as a dangling address.
QPointer<QWidget> g_screen;
} // namespace

QWidget* ui_screen() {
    return g_screen;
}
void ui_screen_set(QWidget* screen) {
    g_screen = screen;
}
// There is no separate layer widget: overlays are siblings of the page tree, so they have to
// raise() themselves to be seen above it.
QWidget* ui_top_layer() {
    return g_screen;
}

// The top bits of each channel are copied into the low bits, so full intensity reaches 255 instead
// of 248 or 252. 0xFFFF gives (255, 255, 255); 0x2104 splits into 4, 8, 4 and gives (33, 32, 33).
QColor ui_color(uint16_t c, int opa) {
    int r5 = (c >> 11) & 0x1F, g6 = (c >> 5) & 0x3F, b5 = c & 0x1F;
    return QColor((r5 << 3) | (r5 >> 2), (g6 << 2) | (g6 >> 4), (b5 << 3) | (b5 >> 2),
                  std::clamp(opa, 0, 255));
}

// Replaces the label's whole style sheet, so anything set there earlier is lost. name() yields
// #RRGGBB without alpha: the text colour is opaque.
void ui_label_color(QLabel* label, uint16_t rgb565) {
    label->setStyleSheet(QString("color: %1; background: transparent;").arg(ui_color(rgb565).name()));
}

// --- UiBox ---

UiBox::UiBox(QWidget* parent) : QWidget(parent) {
    setContentsMargins(0, 0, 0, 0);
}

// Layers go from back to front: glow, background, border. Each is skipped when its width is 0 or
// its colour fully transparent, so a border width alone draws nothing until border_color is set as
// well.
void UiBox::paintEvent(QPaintEvent*) {
    if (bg.alpha() == 0 && border_width <= 0 && shadow_width <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r = QRectF(rect());
    if (shadow_width > 0 && shadow_color.alpha() > 0) {
        // A glow that fades out towards the widget's edge; the box itself sits inside it.
        p.setBrush(Qt::NoBrush);
        // Draws one outline per pixel, from the widget's edge inwards, with opacity growing as the
        // square of the depth. With shadow_width 8 there are four rings, at about 3, 12, 28 and 50
        // percent of the shadow colour's alpha.
        for (int i = 0; i < shadow_width / 2; ++i) {
            QColor c = shadow_color;
            double t = double(i + 1) / (shadow_width / 2.0);
            c.setAlphaF(shadow_color.alphaF() * t * t * 0.5);
            p.setPen(QPen(c, 1.0));
            p.drawRoundedRect(r.adjusted(i + 0.5, i + 0.5, -i - 0.5, -i - 0.5), radius + shadow_width / 2 - i,
                              radius + shadow_width / 2 - i);
        }
    }
    if (bg.alpha() > 0) {
        // The glow takes half of shadow_width from every side, so the filled area shrinks by that
        // much to leave it visible.
        QRectF inner = shadow_width > 0 ? r.adjusted(shadow_width / 2.0, shadow_width / 2.0,
                                                     -shadow_width / 2.0, -shadow_width / 2.0)
                                        : r;
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(inner, radius, radius);
    }
    if (border_width > 0 && border_color.alpha() > 0) {
        // A pen is centred on its path, so the path moves in by half the border width; otherwise
        // the outer half would be clipped at the widget's edge.
        qreal h = border_width / 2.0;
        p.setPen(QPen(border_color, border_width));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(h, h, -h, -h), radius, radius);
    }
}

// The explicit show matters for boxes added to a parent that is already visible: Qt leaves such
// children hidden until they are shown.
UiBox* ui_obj_create(QWidget* parent) {
    auto* b = new UiBox(parent);
    ui_flex_add(b);
    b->show();
    return b;
}

void ui_flex_add(QWidget* child) {
    QWidget* parent = child ? child->parentWidget() : nullptr;
    if (!parent) return;
    // FlexLayout declares no Q_OBJECT, hence dynamic_cast and not qobject_cast. The indexOf test
    // keeps a widget from getting two items, which would reserve space for it twice.
    auto* fl = dynamic_cast<FlexLayout*>(parent->layout());
    if (fl && fl->indexOf(child) < 0) fl->addWidget(child);
}

// --- sizes and style ---

namespace {

// Keeps a child at a share of its parent's size when the parent has no flex layout.
class PctSizer : public QObject {
public:
    explicit PctSizer(QWidget* child) : QObject(child), child_(child) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) apply();
        return false;
    }
    void apply() {
        QWidget* p = child_->parentWidget();
        // With a layout on the parent this stands back, since the layout works out the percentages
        // and both would otherwise fight over the size.
        if (!p || p->layout()) return;
        int pw = child_->property("ui_pct_w").toInt();
        int ph = child_->property("ui_pct_h").toInt();
        QSize s = child_->size();
        // Shares are of the area inside the parent's margins: 50 percent of a 400 pixel contents
        // width gives 200. An axis without a percentage reads as 0 and keeps its present size.
        if (pw > 0) s.setWidth(p->contentsRect().width() * pw / 100);
        if (ph > 0) s.setHeight(p->contentsRect().height() * ph / 100);
        child_->resize(s);
    }

private:
    QWidget* child_;
};

// Sets one axis to a percentage, to content size or to pixels. The two special encodings are
// positive integers too, so they must be tested before the plain pixel case. UI_PCT(50) is
// 0x40000000 | 50, and the low 16 bits give back 50.
void set_dim(QWidget* obj, int v, bool horizontal) {
    const char* pct_key = horizontal ? "ui_pct_w" : "ui_pct_h";
    QSizePolicy sp = obj->sizePolicy();
    if (ui_is_pct(v)) {
        int pct = v & 0xFFFF;
        obj->setProperty(pct_key, pct);
        if (horizontal) {
            // An earlier pixel size fixed both minimum and maximum; they are released here, or
            // they would clamp every later resize.
            obj->setMinimumWidth(0);
            obj->setMaximumWidth(QWIDGETSIZE_MAX);
            sp.setHorizontalPolicy(QSizePolicy::Ignored);
        } else {
            obj->setMinimumHeight(0);
            obj->setMaximumHeight(QWIDGETSIZE_MAX);
            sp.setVerticalPolicy(QSizePolicy::Ignored);
        }
        obj->setSizePolicy(sp);
        if (QWidget* p = obj->parentWidget()) {
            // PctSizer has no meta-object of its own, so it is found by name, not by type.
            auto* found = obj->findChild<QObject*>("ui_pct_sizer", Qt::FindDirectChildrenOnly);
            auto* sizer = static_cast<PctSizer*>(found);
            if (!sizer) {
                sizer = new PctSizer(obj);
                sizer->setObjectName("ui_pct_sizer");
                // Installed only on creation: widths and heights share one sizer per widget, which
                // reads both properties on every resize of the parent.
                p->installEventFilter(sizer);
            }
            // Sizes the widget now, without waiting for the parent's next resize.
            sizer->apply();
        }
    } else if (v == UI_SIZE_CONTENT) {
        // Storing an invalid QVariant removes the property. FlexLayout tests isValid(), so a
        // leftover percentage would override the new size.
        obj->setProperty(pct_key, QVariant());
        if (horizontal) {
            obj->setMinimumWidth(0);
            obj->setMaximumWidth(QWIDGETSIZE_MAX);
            sp.setHorizontalPolicy(QSizePolicy::Fixed);
        } else {
            obj->setMinimumHeight(0);
            obj->setMaximumHeight(QWIDGETSIZE_MAX);
            sp.setVerticalPolicy(QSizePolicy::Fixed);
        }
        obj->setSizePolicy(sp);
        // Takes the size hint at once, which is what counts when no layout will do it later.
        obj->adjustSize();
    } else if (v >= 0) {
        obj->setProperty(pct_key, QVariant());
        if (horizontal)
            obj->setFixedWidth(v);
        else
            obj->setFixedHeight(v);
    }
}

} // namespace

void ui_fill_background(QWidget* obj, uint16_t color) {
    QPalette pal = obj->palette();
    pal.setColor(QPalette::Window, ui_color(color));
    obj->setPalette(pal);
    obj->setAutoFillBackground(true);
}

// A negative value leaves that axis as it is, unlike in ui_box_style, where it means a grow
// weight. Dynamic properties do not notify a layout, so the parent's layout is invalidated by hand
// to have it place its items again.
void ui_set_size(QWidget* obj, int w, int h) {
    if (w >= 0) set_dim(obj, w, true);
    if (h >= 0) set_dim(obj, h, false);
    if (auto* l = obj->parentWidget() ? obj->parentWidget()->layout() : nullptr) l->invalidate();
}

void ui_set_grow(QWidget* obj, int weight) {
    obj->setProperty("ui_grow", weight);
    if (auto* l = obj->parentWidget() ? obj->parentWidget()->layout() : nullptr) l->invalidate();
}

void ui_set_pad(QWidget* obj, int pad) {
    obj->setContentsMargins(pad, pad, pad, pad);
}

void ui_set_border(QWidget* obj, int width, uint16_t color, int opa) {
    if (auto* b = qobject_cast<UiBox*>(obj)) {
        b->border_width = width;
        b->border_color = ui_color(color, opa);
        b->update();
    }
}

// Leaves the border colour alone: a fresh UiBox has a transparent one, so border_width shows only
// after ui_set_border or a direct assignment gives it a colour.
void ui_box_style(QWidget* obj, int w, int h, int pad, int bg_opa, uint16_t bg_color, int radius,
                  int border_width) {
    if (!obj) return;
    if (pad >= 0) ui_set_pad(obj, pad);
    if (auto* b = qobject_cast<UiBox*>(obj)) {
        b->bg = ui_color(bg_color, bg_opa);
        if (radius >= 0) b->radius = radius;
        b->border_width = border_width;
        b->update();
    } else if (bg_opa > 0) {
        // Never a style sheet here: one on a page cascades to every label inside it, which then
        // paints the page colour over the buttons that hold it. Only a UiBox draws a radius.
        ui_fill_background(obj, bg_color);
    }
    if (w >= 0)
        set_dim(obj, w, true);
    else
        obj->setProperty("ui_grow", -w);
    if (h >= 0)
        set_dim(obj, h, false);
    else
        obj->setProperty("ui_grow", -h);
    if (auto* l = obj->parentWidget() ? obj->parentWidget()->layout() : nullptr) l->invalidate();
}

// --- flex layout ---

FlexLayout::FlexLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

// The layout owns its items but not the widgets behind them; those belong to their parent widget.
FlexLayout::~FlexLayout() {
    while (QLayoutItem* it = takeAt(0)) delete it;
}

void FlexLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}
int FlexLayout::count() const {
    return int(items_.size());
}
QLayoutItem* FlexLayout::itemAt(int i) const {
    return i >= 0 && i < items_.size() ? items_[i] : nullptr;
}
// Out of range must give null: that is how Qt, and the loop in the destructor, notice the end of
// the list.
QLayoutItem* FlexLayout::takeAt(int i) {
    return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr;
}

Qt::Orientations FlexLayout::expandingDirections() const {
    return {};
}

namespace {

// One item as measured for a single setGeometry pass; the two pct values mean something only when
// their flag is set, so that a share of 0 differs from no share.
struct Placed {
    QLayoutItem* item;
    QSize hint;
    int grow;
    bool pct_main;
    int pct;
    bool pct_cross;
    int pctc;
};

// isHidden() is true only for widgets hidden themselves, not for those whose parent is not shown
// yet, so a page can be laid out before it appears. Items without a widget, such as spacers, take
// part.
bool skip(QLayoutItem* it) {
    QWidget* w = it->widget();
    if (!w) return false;
    return w->isHidden() || w->property("ui_ignore_layout").toBool();
}

int main_of(const QSize& s, bool row) {
    return row ? s.width() : s.height();
}
int cross_of(const QSize& s, bool row) {
    return row ? s.height() : s.width();
}

} // namespace

// Measures the space the items want, margins included. In a row, items 100, 50 and 30 wide with a
// gap of 10 need 200, and the height is that of the tallest. limit_main 0 means no limit, so a
// wrapping flow then breaks only at "ui_new_track".
QSize FlexLayout::content_size(int limit_main) const {
    bool row = flow == UiFlow::Row || flow == UiFlow::RowWrap;
    bool wrap = flow == UiFlow::RowWrap || flow == UiFlow::ColumnWrap;
    int total_main = 0, total_cross = 0, line_main = 0, line_cross = 0, n_in_line = 0;
    for (QLayoutItem* it : items_) {
        if (skip(it)) continue;
        QWidget* w = it->widget();
        QSize h = it->sizeHint().expandedTo(it->minimumSize());
        int m = main_of(h, row), c = cross_of(h, row);
        // A percentage depends on the box being measured, so it counts as 0 here; counting the
        // hint would make the box's size depend on itself.
        if (w && w->property(row ? "ui_pct_w" : "ui_pct_h").isValid()) m = 0;
        if (w && w->property(row ? "ui_pct_h" : "ui_pct_w").isValid()) c = 0;
        bool new_track = w && w->property("ui_new_track").toBool();
        // The n_in_line test keeps a "ui_new_track" mark on the first item from opening an empty
        // track.
        if (wrap && n_in_line > 0 &&
            (new_track || (limit_main > 0 && line_main + gap_main + m > limit_main))) {
            total_main = std::max(total_main, line_main);
            total_cross += line_cross + gap_cross;
            line_main = line_cross = n_in_line = 0;
        }
        line_main += (n_in_line ? gap_main : 0) + m;
        line_cross = std::max(line_cross, c);
        ++n_in_line;
    }
    total_main = std::max(total_main, line_main);
    total_cross += line_cross;
    QMargins mg = contentsMargins();
    QSize s = row ? QSize(total_main, total_cross) : QSize(total_cross, total_main);
    return s + QSize(mg.left() + mg.right(), mg.top() + mg.bottom());
}

QSize FlexLayout::sizeHint() const {
    return content_size(0);
}
QSize FlexLayout::minimumSize() const {
    return content_size(0);
}

// Works in three passes: split the items into tracks, find each track's cross size, then size and
// place the items track by track. Without wrapping there is exactly one track, empty when no item
// takes part.
void FlexLayout::setGeometry(const QRect& outer) {
    QLayout::setGeometry(outer);
    QRect r = outer.marginsRemoved(contentsMargins());
    bool row = flow == UiFlow::Row || flow == UiFlow::RowWrap;
    bool wrap = flow == UiFlow::RowWrap || flow == UiFlow::ColumnWrap;
    int avail_main = row ? r.width() : r.height();
    int avail_cross = row ? r.height() : r.width();

    // Split into tracks.
    std::vector<std::vector<Placed>> tracks(1);
    int line_main = 0;
    for (QLayoutItem* it : items_) {
        if (skip(it)) continue;
        QWidget* w = it->widget();
        Placed p{it, it->sizeHint().expandedTo(it->minimumSize()), 0, false, 0, false, 0};
        if (w) {
            p.grow = w->property("ui_grow").toInt();
            QVariant pm = w->property(row ? "ui_pct_w" : "ui_pct_h");
            QVariant pc = w->property(row ? "ui_pct_h" : "ui_pct_w");
            if (pm.isValid()) {
                p.pct_main = true;
                p.pct = pm.toInt();
            }
            if (pc.isValid()) {
                p.pct_cross = true;
                p.pctc = pc.toInt();
            }
        }
        int m = p.pct_main ? avail_main * p.pct / 100 : main_of(p.hint, row);
        // For the wrap decision a growing item claims no more than its minimum, since its real
        // size comes from whatever its track has left.
        if (p.grow > 0) m = std::min(m, main_of(it->minimumSize(), row));
        bool new_track = w && w->property("ui_new_track").toBool();
        // With 300 available, a gap of 10 and items of 140, two fit (140 + 10 + 140 = 290) and the
        // third would reach 440, so it opens a new track.
        if (wrap && !tracks.back().empty() && (new_track || line_main + gap_main + m > avail_main)) {
            tracks.emplace_back();
            line_main = 0;
        }
        line_main += (tracks.back().empty() ? 0 : gap_main) + m;
        tracks.back().push_back(p);
    }

    // Track heights and cross placement.
    std::vector<int> track_cross;
    int sum_cross = 0;
    for (auto& t : tracks) {
        int c = 0;
        for (auto& p : t) c = std::max(c, p.pct_cross ? avail_cross * p.pctc / 100 : cross_of(p.hint, row));
        // A single-direction flow gives its only track the full cross size, so cross_align works
        // against the whole box.
        if (!wrap) c = avail_cross;
        track_cross.push_back(c);
        sum_cross += c;
    }
    sum_cross += gap_cross * int(tracks.size() - 1);
    int cross_pos = 0;
    // Two tracks of 40 and 60 with a gap of 8 take 108; in a box of 200 that leaves 92, and
    // centring starts the first at 46. Tracks that overflow begin at the near edge.
    int cross_free = std::max(0, avail_cross - sum_cross);
    if (wrap) {
        if (track_align == UiAlign::Center) cross_pos = cross_free / 2;
        if (track_align == UiAlign::End) cross_pos = cross_free;
    }

    for (size_t ti = 0; ti < tracks.size(); ++ti) {
        auto& t = tracks[ti];
        int n = int(t.size());
        std::vector<int> sizes(static_cast<size_t>(n));
        int used = 0, grow_sum = 0;
        for (int i = 0; i < n; ++i) {
            auto& p = t[size_t(i)];
            sizes[size_t(i)] = p.pct_main ? avail_main * p.pct / 100 : main_of(p.hint, row);
            // Growing items start from 0 and not from their hint, so the weights alone decide how
            // the free space is divided. When the others already fill the track, they stay at 0.
            if (p.grow > 0) {
                sizes[size_t(i)] = 0;
                grow_sum += p.grow;
            }
            used += sizes[size_t(i)];
        }
        used += gap_main * std::max(0, n - 1);
        int free_main = avail_main - used;
        if (grow_sum > 0 && free_main > 0) {
            int left = free_main;
            for (int i = 0; i < n; ++i) {
                auto& p = t[size_t(i)];
                if (p.grow <= 0) continue;
                int share = free_main * p.grow / grow_sum;
                sizes[size_t(i)] = share;
                left -= share;
            }
            // Integer division drops pixels; the last growing item gets them, so the track is
            // filled exactly. 100 pixels over three equal weights become 33, 33 and 34.
            for (int i = n - 1; i >= 0 && left > 0; --i)
                if (t[size_t(i)].grow > 0) {
                    sizes[size_t(i)] += left;
                    left = 0;
                }
            free_main = 0;
        }
        // Items too large for the track give a negative rest; treating it as 0 lets them run past
        // the far end instead of starting before the near one.
        free_main = std::max(0, free_main);
        int pos = 0, extra_gap = 0;
        // Divides the free space on top of gap_main. With 100 free and 4 items, SpaceBetween adds
        // 33 between items, SpaceAround adds 25 and starts at 12, and SpaceEvenly adds 20 and
        // starts at 20. An empty track is possible, hence the guards on n.
        switch (main_align) {
        case UiAlign::Start:
            break;
        case UiAlign::End:
            pos = free_main;
            break;
        case UiAlign::Center:
            pos = free_main / 2;
            break;
        case UiAlign::SpaceBetween:
            extra_gap = n > 1 ? free_main / (n - 1) : 0;
            break;
        case UiAlign::SpaceAround:
            extra_gap = n > 0 ? free_main / n : 0;
            pos = extra_gap / 2;
            break;
        case UiAlign::SpaceEvenly:
            extra_gap = free_main / (n + 1);
            pos = extra_gap;
            break;
        }
        int tc = track_cross[ti];
        for (int i = 0; i < n; ++i) {
            auto& p = t[size_t(i)];
            // A wrapping flow sized its tracks from the items' shares of the whole box: a share is
            // of the box there too, not of the track again.
            int c = p.pct_cross ? (wrap ? avail_cross : tc) * p.pctc / 100 : cross_of(p.hint, row);
            QSizePolicy sp = p.item->widget() ? p.item->widget()->sizePolicy() : QSizePolicy();
            bool cross_expanding = row ? (sp.verticalPolicy() & QSizePolicy::ExpandFlag)
                                       : (sp.horizontalPolicy() & QSizePolicy::ExpandFlag);
            // An expanding size policy stretches the item over the track; an explicit percentage
            // takes precedence over it.
            if (cross_expanding && !p.pct_cross) c = tc;
            // No item gets larger than its track across the flow; a track of size 0 sets no limit.
            c = std::min(c, tc > 0 ? tc : c);
            int coff = 0;
            if (cross_align == UiAlign::Center) coff = (tc - c) / 2;
            if (cross_align == UiAlign::End) coff = tc - c;
            int m = sizes[size_t(i)];
            QRect g = row ? QRect(r.x() + pos, r.y() + cross_pos + coff, m, c)
                          : QRect(r.x() + cross_pos + coff, r.y() + pos, c, m);
            p.item->setGeometry(g);
            pos += m + gap_main + extra_gap;
        }
        cross_pos += tc + gap_cross;
    }
}

FlexLayout* ui_flex(QWidget* obj, UiFlow flow, UiAlign main_align, UiAlign cross_align, UiAlign track_align,
                    int gap) {
    auto* fl = dynamic_cast<FlexLayout*>(obj->layout());
    if (!fl) {
        // Qt refuses a second layout while a widget still has one, so a layout of another kind has
        // to go first.
        delete obj->layout();
        fl = new FlexLayout(obj);
        // Children created before the switch join in creation order.
        for (QObject* c : obj->children()) {
            auto* w = qobject_cast<QWidget*>(c);
            // Children that are windows of their own, such as dialogs, keep their own place on the
            // desktop and stay out.
            if (w && !w->isWindow()) fl->addWidget(w);
        }
    }
    // The padding moves from the widget to the layout. Left in both places it would count twice,
    // because Qt hands the layout the area inside the widget's margins and setGeometry then takes
    // off its own.
    QMargins m = obj->contentsMargins();
    fl->setContentsMargins(m);
    obj->setContentsMargins(0, 0, 0, 0);
    fl->flow = flow;
    fl->main_align = main_align;
    fl->cross_align = cross_align;
    fl->track_align = track_align;
    if (gap >= 0) fl->gap_main = fl->gap_cross = gap;
    fl->invalidate();
    return fl;
}

void ui_label_vcenter(QLabel* label) {
    if (label) label->setAlignment(Qt::AlignCenter);
}

void ui_set_kind(QWidget* obj, int kind) {
    if (obj) obj->setProperty("ui_kind", kind);
}

int ui_get_kind(const QWidget* obj) {
    return obj ? obj->property("ui_kind").toInt() : 0;
}

// The timer has no parent and disposes of itself. deleteLater runs only after control is back in
// the event loop, so fn, which lives in the timer's connection, stays valid while it runs. Nothing
// cancels the call, so fn must cope with objects that have gone in the meantime.
void ui_call_later(std::function<void()> fn, uint32_t delay_ms) {
    auto* t = new QTimer;
    t->setSingleShot(true);
    QObject::connect(t, &QTimer::timeout, t, [t, fn = std::move(fn)] {
        t->deleteLater();
        fn();
    });
    t->start(int(delay_ms));
}

namespace {

class ResizeStart : public QObject {
public:
    ResizeStart(QObject* parent, QTimer* t) : QObject(parent), timer_(t) {}
    bool eventFilter(QObject*, QEvent* e) override {
        // A running timer is not restarted: a burst of resizes leads to one timeout, counted from
        // the first of them.
        if (e->type() == QEvent::Resize && !timer_->isActive()) timer_->start();
        return false;
    }

private:
    QTimer* timer_;
};

} // namespace

void ui_start_on_resize(QWidget* watched, QTimer* timer) {
    watched->installEventFilter(new ResizeStart(watched, timer));
}

namespace {

class FillParent : public QObject {
public:
    explicit FillParent(QWidget* child) : QObject(child), child_(child) {
        child->parentWidget()->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        // Comparing with the current parent ignores resizes of a former one after the child has
        // been moved elsewhere.
        if (e->type() == QEvent::Resize && o == child_->parentWidget())
            child_->setGeometry(child_->parentWidget()->rect());
        return false;
    }

private:
    QWidget* child_;
};

} // namespace

// The child is fitted on the parent's next resize; until then it keeps the geometry the caller
// gave it.
void ui_fill_parent(QWidget* child) {
    if (child && child->parentWidget()) new FillParent(child);
}

// --- field tag map ---

namespace {
// Keys are bare addresses, compared but never dereferenced.
std::vector<std::pair<const void*, int>> g_tags;
} // namespace

void field_tag_set(const void* obj, int code) {
    for (auto& p : g_tags)
        if (p.first == obj) {
            p.second = code;
            return;
        }
    // The limit applies to new objects only; one already in the table can still change its code
    // when the table is full.
    if (int(g_tags.size()) >= FIELD_TAG_CAPACITY) {
        log_printf("bug: not enough space!\n");
        return;
    }
    g_tags.emplace_back(obj, code);
}

int field_tag_get(const void* obj) {
    for (size_t i = 0; i < g_tags.size(); ++i)
        if (g_tags[i].first == obj) {
            // Pages look up the same few objects over and over; keep the last one first.
            std::swap(g_tags[i], g_tags[0]);
            return g_tags[0].second;
        }
    return 0;
}

void field_tag_reset() {
    g_tags.clear();
}
