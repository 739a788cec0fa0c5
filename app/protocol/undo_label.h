// What the operator reads about a journal step: the strip (its user name, else its default name)
// and the parameter, in the current language ("CH3 静音", "A2 EQ频段3").
#pragma once

#include <string>

#include "app/model/param_ids.h"

std::string undo_param_label(ParamId id);
// An action on a strip ("复位" of the EQ on CH3); strip -1 gives the action alone.
std::string undo_action_label(const char* action, int strip);
// The strip's name as the console shows it: the user's name when set, else the default name.
std::string undo_strip_label(int strip);
