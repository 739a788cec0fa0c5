// The dynamics panel of an input ("in_charts", id 11): the noise gate and the compressor of the
// channel the input page shows, on their graphs and tiles, in the input page's floating host over
// a dimmed page.
#pragma once

class DynGraph;
class GateGraph;
class ParamTile;
class QWidget;
class StepColumn;
class ToggleSwitch;

// The panel's parts (tests, screenshots); nullptr before the panel exists.
ToggleSwitch* in_charts_switch(bool compressor);
GateGraph* in_charts_gate_graph();
DynGraph* in_charts_dyn_graph();
// 0 gate threshold, 1 compressor threshold, 2 ratio, 3 attack, 4 release.
ParamTile* in_charts_tile(int i);
StepColumn* in_charts_steps();
QWidget* in_charts_close_button();
QWidget* in_charts_selected();
int in_charts_channel(); // -1 before the panel exists
