/*
 * Builds a header with a switch, a curve graph and four parameter tiles inside a given column, and
 * ties them to one set of parameters. Values flow in through the binder's callbacks, which refresh
 * the switch, graph and tiles. Operator gestures on the switch and graph flow out through the
 * binder's write(). bind() supplies the owner and index that every parameter id is built from, and
 * gestures do nothing while the index is negative.
 */
#include "ui/widgets/comp_section.h"

#include "app/model/lang.h"
#include "app/model/param_attr.h"
#include "app/model/param_format.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/param_live.h"
#include "ui/framework/colors.h"
#include "ui/framework/param_binder.h"
#include "ui/framework/ui_util.h"
#include "ui/widgets/dyn_graph.h"
#include "ui/widgets/param_tile.h"
#include "ui/widgets/toggle_switch.h"

#include <QLabel>

namespace {

struct TileDef {
    const char* title;
    const char* start;
};
// The order must match tile_field(): position i gives the title here and the parameter there. The
// second text is what a tile shows until a bound value arrives.
constexpr std::array<TileDef, COMP_TILE_COUNT> TILES = {{
    {"阈值", "0dB"},
    {"比例", "1:1.0"},
    {"启动时间", "10ms"},
    {"释放时间", "100ms"},
}};

QString qtr(const char* text) {
    return QString::fromUtf8(tr(text));
}

// Does not check i; callers keep it within 0..COMP_TILE_COUNT-1.
uint8_t tile_field(const CompFields& f, int i) {
    const uint8_t fields[COMP_TILE_COUNT] = {f.threshold, f.ratio, f.attack, f.release};
    return fields[i];
}

} // namespace

CompSection::CompSection(QWidget* column, ParamBinder* binder, CompFields fields, int tiles_per_row)
    : binder_(binder), fields_(fields) {
    UiBox* head = ui_obj_create(column);
    ui_box_style(head, UI_PCT(100), 40, 0, 0, 0, 0, 0);
    ui_flex(head, UiFlow::Row, UiAlign::SpaceBetween, UiAlign::Center, UiAlign::Start, 8);
    header_ = new QLabel(qtr("限幅"), head);
    header_->setStyleSheet("QLabel { color: #ffffff; }");
    ui_flex_add(header_);
    on_ = new ToggleSwitch(head);
    ui_flex_add(on_);

    graph_ = new DynGraph(column, dyn_compressor_x_grid(), dyn_compressor_y_grid());
    graph_->setCurveColor(color565(0xFFE0));
    // The grid reaches +10 dB; a dragged threshold stops at the compressor's own 0 dB.
    graph_->setThresholdMax(0);
    ui_set_size(graph_, UI_PCT(100), -1);
    ui_set_grow(graph_, 1);
    ui_flex_add(graph_);

    UiBox* row = nullptr;
    const int per_row = tiles_per_row > 0 ? tiles_per_row : COMP_TILE_COUNT;
    for (int i = 0; i < COMP_TILE_COUNT; ++i) {
        // Opens a new row every per_row tiles: with two per row, tiles 0 and 2 start rows and each
        // tile gets 96 / 2 = 48 percent of the width.
        if (i % per_row == 0) {
            row = ui_obj_create(column);
            ui_box_style(row, UI_PCT(100), 88, 0, 0, 0, 0, 0);
            ui_flex(row, UiFlow::Row, UiAlign::SpaceEvenly, UiAlign::Center, UiAlign::Start, 8);
        }
        auto* t = new ParamTile(row);
        t->setTitle(qtr(TILES[size_t(i)].title));
        t->setValue(QString::fromUtf8(TILES[size_t(i)].start));
        t->setMinimumWidth(80);
        ui_set_size(t, UI_PCT(96 / per_row), 80);
        field_tag_set(t, tile_field(fields_, i));
        ui_flex_add(t);
        tiles_[size_t(i)] = t;
    }
    connect_gestures(column);
}

ParamId CompSection::id(uint8_t field) const {
    return param_id(owner_, index_, field);
}

void CompSection::bind(int owner, int index) {
    // Set before anything else, because id() reads both. The gesture handlers call id() at the
    // moment of the event, so they follow the latest owner and index.
    owner_ = owner;
    index_ = index;
    ParamBinder& b = *binder_;
    b.bind(id(fields_.on), [this](uint16_t v) {
        on_->setChecked(v != 0);
        graph_->setInteractive(v != 0);
    });
    for (int i = 0; i < COMP_TILE_COUNT; ++i) {
        const ParamId pid = id(tile_field(fields_, i));
        ParamTile* t = tiles_[size_t(i)];
        // Threshold and ratio get a second binding further down for the graph, so their tiles keep
        // following the value during a drag while the graph skips it.
        b.bind(pid, [t, pid](uint16_t) {
            t->setValue(QString::fromStdString(format_param(pid)));
            t->setLevel(param_percent_of(pid));
        });
    }
    // A value arriving while the operator drags the handle would pull it from under the finger.
    const ParamId th = id(fields_.threshold), ratio = id(fields_.ratio);
    b.bind(th, [this, th](uint16_t) {
        if (!graph_->dragging()) graph_->setThreshold(param_display_value(th));
    });
    b.bind(ratio, [this, ratio](uint16_t) {
        if (!graph_->dragging()) graph_->setRatio(param_display_value(ratio));
    });
}

// The column is the context object, so Qt drops these connections when it is destroyed. The
// lambdas hold this, so the section must live as long as the column can still deliver signals.
void CompSection::connect_gestures(QWidget* column) {
    QObject::connect(on_, &ToggleSwitch::clicked, column, [this] {
        if (index_ < 0) return;
        const ParamId pid = id(fields_.on);
        // Toggles the stored value rather than the switch's own state: 0 becomes 1, anything else
        // becomes 0.
        binder_->write(pid, dc_get(pid) == 0 ? 1 : 0);
    });
    // Threshold first, then ratio; a drag reports every pixel, so only changed words are sent.
    QObject::connect(graph_, &DynGraph::valueChanged, column, [this] {
        if (index_ < 0) return;
        const ParamId th = id(fields_.threshold), ratio = id(fields_.ratio);
        const auto write = [this](ParamId pid, int raw) {
            if (dc_get(pid) != uint16_t(raw)) binder_->write(pid, uint16_t(raw));
        };
        write(th, display_to_raw_clamped(UNIT_THRESHOLD, graph_->threshold()));
        write(ratio, display_to_raw_clamped(UNIT_RATIO, graph_->ratio()));
    });
}

// Maps a tapped widget to the parameter it edits. Gives nothing for a widget that is not one of
// the tiles, or while the index is negative; the ratio tile alone sets the third member.
std::optional<EditTarget> CompSection::resolve(QWidget* w) const {
    for (int i = 0; i < COMP_TILE_COUNT; ++i) {
        if (w != tiles_[size_t(i)] || index_ < 0) continue;
        const uint8_t field = tile_field(fields_, i);
        return EditTarget{id(field), 0, field == fields_.ratio, true};
    }
    return std::nullopt;
}

void CompSection::add_to(EditKit& kit) {
    for (ParamTile* t : tiles_) kit.add(t);
}

// Replaces the heading and tile titles only; the values shown stay as they are.
void CompSection::retranslate() {
    header_->setText(qtr("限幅"));
    for (int i = 0; i < COMP_TILE_COUNT; ++i) tiles_[size_t(i)]->setTitle(qtr(TILES[size_t(i)].title));
}
