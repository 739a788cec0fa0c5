#include "ui/framework/return_ctx.h"

#include <map>

#include "app/protocol/panel.h"
#include "ui/framework/page.h"

namespace {

// Page ids of the two default destinations ("brief" is the overview, "layer" the fader layers).
constexpr uint16_t PAGE_ID_OVERVIEW = 3;
constexpr uint16_t PAGE_ID_LAYER = 4;
// The layer page's open argument that keeps its current layer.
constexpr int LAYER_KEEP = 254;

ReturnCtx g_current;
std::map<int, std::function<void(int)>> g_handlers;

void open_page(uint16_t id, int a, int b) {
    PageObj* root = page_root();
    if (!root) return;
    page_open(root, id);
    page_notify_open(page_find(root, id), a, b, false);
}

} // namespace

ReturnCtx return_ctx_current() {
    return g_current;
}

void return_ctx_open(ReturnCtx ctx, const std::function<void()>& open) {
    g_current = ctx;
    if (open) open();
    g_current = ReturnCtx{};
}

void return_ctx_go_back(ReturnCtx ctx) {
    auto it = g_handlers.find(ctx.code);
    if (ctx.code == RETURN_OVERVIEW)
        open_page(PAGE_ID_OVERVIEW, 0, 0);
    else if (it != g_handlers.end() && it->second)
        it->second(ctx.arg);
    else
        open_page(PAGE_ID_LAYER, 0, LAYER_KEEP);
    panel_refresh();
}

void return_ctx_set_handler(int code, std::function<void(int arg)> back) {
    g_handlers[code] = std::move(back);
}

void return_ctx_reset() {
    g_current = ReturnCtx{};
    g_handlers.clear();
}
