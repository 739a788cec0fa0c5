// A page's floating sub-page host: a page host laid over its page (outside the page's layout),
// hidden until a sub-page is opened in it, and the dimmed backdrop with a framed panel that such
// sub-pages draw themselves on.
#pragma once

#include <cstdint>

class PageHost;
class PageObj;
class QWidget;

// Created hidden over `page`, following its size. Register it as the page's child host (the
// page's host_count / host_at) so that tree walks and notifications reach the sub-page.
PageHost* floating_host_create(QWidget* page);
// Makes `id` current (created on first use), shows and raises the host, and sends the sub-page
// show (when it was not shown already) and then open (a, b), both deep.
PageObj* floating_host_open(PageHost* host, uint16_t id, int a, int b);
// Hides the host; its current page receives hide (deep). Nothing when already hidden.
void floating_host_close(PageHost* host);
bool floating_host_is_open(const PageHost* host);

// Inside a sub-page: makes the page a backdrop that dims what is behind it (black at `dim_opa`)
// and returns a centred panel of w_pct x h_pct of the page, with padding 12, black background,
// radius 12 and a 2-px frame of frame_color (RGB565). h_pct 0: the panel's content height.
QWidget* subpage_panel_create(PageObj* page, int w_pct, int h_pct, uint16_t frame_color, int dim_opa);
