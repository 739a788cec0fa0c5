// Axis grid tables shared by the graphs: a value, an optional label and its pixel position.
#pragma once

#include <QString>
#include <vector>

struct GraphGridEntry {
    double value = 0;
    QString label; // empty = no label (at most 15 characters are kept)
    int pos = 0;   // pixel position, computed at layout
};
using GraphGrid = std::vector<GraphGridEntry>;

// Keeps at most 15 characters of every label.
inline void graph_grid_clip_labels(GraphGrid& g) {
    for (auto& e : g) e.label = e.label.left(15);
}
