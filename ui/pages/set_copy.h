// The copy settings page ("set_copy", id 16): every setting of one input onto other inputs, or of
// one aux bus onto other aux buses, with the result of each copy.
#pragma once

class Button;
class ChoicePopup;
class QLabel;

// The page's parts by section (STRIP_INPUT or STRIP_BUS); nullptr before the page exists.
Button* copy_page_source(int kind); // the drop-down showing the source
ChoicePopup* copy_page_source_list(int kind);
Button* copy_page_copy_button(int kind);
Button* copy_page_target(int kind, int index);
QLabel* copy_page_status(int kind);
