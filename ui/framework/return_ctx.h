// Where a strip page's Back goes. A caller that opens a strip page for a particular origin opens
// it inside return_ctx_open; the page copies the context when it is shown and opened, and Back
// hands its copy to return_ctx_go_back.
#pragma once

#include <functional>

// Origins that change where Back goes; every other code goes back to the layer page.
inline constexpr int RETURN_DEFAULT = 0;
inline constexpr int RETURN_FX_INFO = 2;     // an effect page's channel info panel (arg: effect index)
inline constexpr int RETURN_OUTPUT_INFO = 3; // an output page's channel info panel (arg: bus index)
inline constexpr int RETURN_OVERVIEW = 8;    // the overview page

struct ReturnCtx {
    int code = RETURN_DEFAULT;
    int arg = -1;
};

// The context set for the strip page being opened now; (0, -1) otherwise.
ReturnCtx return_ctx_current();
// Runs open (which opens a strip page) with the context set, and resets it afterwards.
void return_ctx_open(ReturnCtx ctx, const std::function<void()>& open);
// Back from a strip page opened with ctx: the overview, the page whose info panel opened it (by
// the handler that page registered for its code), or else the layer page; then the panel refresh.
void return_ctx_go_back(ReturnCtx ctx);
// A page that opens strip pages from its own panels says how to go back to it.
void return_ctx_set_handler(int code, std::function<void(int arg)> back);
// Forgets the context and the handlers (tests).
void return_ctx_reset();
