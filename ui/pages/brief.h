// The overview page ("brief", id 3): every strip of the console at once as mini strips in three
// rows; a mini fader writes its strip's level, a tap opens the strip's own page. The console
// starts on it.
#pragma once

class MiniStrip;
class ScrollRow;

// The page's parts (tests, benchmarks); nullptr / 0 before the page exists.
MiniStrip* overview_strip(int strip); // by strip number 0..63
ScrollRow* overview_row(int row);     // 0..2
int overview_link_marks_shown();
