#include "ui/framework/floating_host.h"

#include "ui/framework/page.h"
#include "ui/framework/ui_util.h"

PageHost* floating_host_create(QWidget* page) {
    PageHost* host = page_host_create(page);
    host->setProperty("ui_ignore_layout", true);
    ui_fill_parent(host);
    host->hide();
    return host;
}

PageObj* floating_host_open(PageHost* host, uint16_t id, int a, int b) {
    if (!host) return nullptr;
    const bool was_open = floating_host_is_open(host);
    PageObj* before = page_host_current(host);
    host->setGeometry(host->parentWidget() ? host->parentWidget()->rect() : host->geometry());
    host->show();
    host->raise();
    PageObj* page = page_host_show(host, id);
    // page_host_show sends show only on a change of page; a page coming back with its host is
    // shown again all the same.
    if (page == before && !was_open) page_notify_show(page, true);
    page_notify_open(page, a, b, true);
    return page;
}

void floating_host_close(PageHost* host) {
    if (!floating_host_is_open(host)) return;
    host->hide();
    if (PageObj* page = page_host_current(host)) page_notify_hide(page, true);
}

bool floating_host_is_open(const PageHost* host) {
    return host && !host->isHidden();
}

QWidget* subpage_panel_create(PageObj* page, int w_pct, int h_pct, uint16_t frame_color, int dim_opa) {
    // The page itself is the backdrop: a UiBox child filling it carries the dim colour.
    UiBox* backdrop = ui_obj_create(page);
    backdrop->setProperty("ui_ignore_layout", true);
    backdrop->setGeometry(page->rect());
    ui_fill_parent(backdrop);
    backdrop->bg = QColor(0, 0, 0, dim_opa);
    ui_flex(backdrop, UiFlow::Column, UiAlign::Center, UiAlign::Center, UiAlign::Center, 0);
    UiBox* panel = ui_obj_create(backdrop);
    ui_box_style(panel, UI_PCT(w_pct), h_pct > 0 ? UI_PCT(h_pct) : UI_SIZE_CONTENT, 12, 255, 0x0000, 12, 2);
    ui_set_border(panel, 2, frame_color);
    // A tap on the backdrop around the panel must not reach the page below.
    backdrop->setAttribute(Qt::WA_NoMousePropagation);
    return panel;
}
