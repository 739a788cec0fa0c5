// The language page "set_lang" (id 19): English or simplified Chinese, stored in the settings file
// for the next start; the running console keeps its language and says so.
#pragma once

class QWidget;

// The two choices (0 English, 1 简体中文) and the restart notice (tests, pictures).
QWidget* set_lang_choice(int i);
QWidget* set_lang_notice();
