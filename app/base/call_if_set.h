// Optional callbacks (hooks, environment tables, client callbacks) are called only when set.
#pragma once

#include <utility>

template <typename F, typename... Args>
void call_if_set(const F& fn, Args&&... args) {
    if (fn) fn(std::forward<Args>(args)...);
}
