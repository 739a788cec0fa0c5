// The bus compressor panel ("outcomp", id 14) in the output page's floating host.
#pragma once

class CompSection;
class QWidget;
class StepColumn;

// The panel's parts (tests, screenshots); nullptr / -1 before the panel exists.
CompSection* outcomp_section();
StepColumn* outcomp_steps();
QWidget* outcomp_close_button();
QWidget* outcomp_selected();
int outcomp_bus();
