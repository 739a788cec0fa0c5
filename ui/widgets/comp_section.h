// The compressor of a channel as the dynamics panels show it: a header with the on/off switch, the
// transfer graph whose handle drags threshold and ratio, and the four tiles (threshold, ratio,
// attack, release) that join the panel's editing kit. Inputs and buses use it on their own fields.
#pragma once

#include "app/model/param_ids.h"
#include "ui/framework/edit_kit.h"

#include <array>
#include <cstdint>
#include <optional>

class DynGraph;
class ParamBinder;
class ParamTile;
class QLabel;
class QWidget;
class ToggleSwitch;

// Fields of one owner's compressor.
struct CompFields {
    uint8_t on, threshold, ratio, attack, release;
};
inline constexpr CompFields COMP_FIELDS_INPUT = {39, 43, 40, 41, 42};
inline constexpr CompFields COMP_FIELDS_BUS = {78, 82, 79, 80, 81};

// Tile order of the section.
enum CompTile { COMP_THRESHOLD, COMP_RATIO, COMP_ATTACK, COMP_RELEASE, COMP_TILE_COUNT };

class CompSection {
public:
    // Builds into `column` (a column box): the header, the graph (grows) and the tiles in rows of
    // tiles_per_row. Writes go through `binder`, which the owning page keeps.
    CompSection(QWidget* column, ParamBinder* binder, CompFields fields, int tiles_per_row);

    // The channel whose fields it shows and writes (owner kind, index); rebinds on the page's
    // binder, which the page clears before.
    void bind(int owner, int index);
    // What a tile of this section edits; nullopt for anything else. Up on the ratio is the gentler
    // ratio: one entry down the ratio table.
    std::optional<EditTarget> resolve(QWidget* w) const;
    void add_to(EditKit& kit);
    void retranslate();

    ToggleSwitch* on_switch() const { return on_; }
    DynGraph* graph() const { return graph_; }
    ParamTile* tile(int i) const { return i >= 0 && i < COMP_TILE_COUNT ? tiles_[size_t(i)] : nullptr; }
    ParamId id(uint8_t field) const;

private:
    void connect_gestures(QWidget* column);

    ParamBinder* binder_;
    CompFields fields_;
    int owner_ = 0, index_ = -1;
    QLabel* header_ = nullptr;
    ToggleSwitch* on_ = nullptr;
    DynGraph* graph_ = nullptr;
    std::array<ParamTile*, COMP_TILE_COUNT> tiles_{};
};
