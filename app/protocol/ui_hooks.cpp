#include "app/protocol/ui_hooks.h"

namespace {
UiHooks g_hooks;
}

UiHooks& ui_hooks() { return g_hooks; }

void ui_hooks_reset() { g_hooks = UiHooks{}; }
