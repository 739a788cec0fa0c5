// The DCA page ("dca", id 8): the members of one DCA group as toggle buttons grouped by kind
// (inputs, aux buses, effects), the one-kind lock, and "全部取消" that empties the group.
#pragma once

class QWidget;

// The group the page shows (0 before the page exists).
int dca_page_group();
// The button of (kind, index); nullptr when the page has none for it.
QWidget* dca_page_button(int kind, int index);
QWidget* dca_page_clear_button();
QWidget* dca_page_back_button();
QWidget* dca_page_title();
// How often the buttons were redrawn from the member words (tests: once per burst).
int dca_page_refreshes();
