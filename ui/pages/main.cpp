// The root page "main": fills the screen and owns one host holding "home".
#include "ui/pages/home.h"

#include "ui/framework/page.h"
#include "ui/framework/ui_util.h"

#include <QEvent>
#include <QPointer>

namespace {

// Guarded, so it reads as null once the host has been destroyed with the root page.
QPointer<PageHost> g_host;

int main_host_count(PageObj*) {
    return 1;
}
PageHost* main_host_at(PageObj*, int i) {
    return i == 0 ? g_host.data() : nullptr;
}

const PageInfo main_page_info = {
    .id = PAGE_MAIN,
    .name = "main",
    .host_count = main_host_count,
    .host_at = main_host_at,
};
PAGE_REGISTER(main_page_info);

// Keeps the root page the size of the screen.
class RootFill : public QObject {
public:
    // Being a child of the root, the filter is deleted with it, and Qt then takes it off the
    // screen by itself.
    RootFill(QWidget* screen, QWidget* root) : QObject(root), root_(root) {
        screen->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        // Qt has already updated the screen's geometry when it sends the event, so rect() gives
        // the new size. Returning false lets the screen handle the event as well.
        if (e->type() == QEvent::Resize) root_->setGeometry(static_cast<QWidget*>(o)->rect());
        return false;
    }

private:
    QWidget* root_;
};

} // namespace

PageObj* main_page_build(QWidget* screen, uint16_t first_page) {
    // Comes before the home page is added at the end, so the choice is known when that page is set
    // up.
    home_set_first_page(first_page);
    PageObj* root = page_obj_create(screen);
    root->setGeometry(screen->rect());
    new RootFill(screen, root);
    root->setAutoFillBackground(true);
    QPalette pal = root->palette();
    pal.setColor(QPalette::Window, Qt::black);
    root->setPalette(pal);
    page_obj_set_id(root, PAGE_MAIN);
    page_set_root(root);
    ui_flex(root, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 0);
    PageHost* host = page_host_create(root);
    ui_set_grow(host, 1);
    ui_set_size(host, UI_PCT(100), -1);
    ui_flex_add(host);
    // Also set before home is added, so main_host_at can already report the host by then.
    g_host = host;
    page_host_set_autoshow(host, true);
    root->show();
    page_host_add(host, PAGE_HOME);
    return root;
}

PageHost* main_page_host() {
    return g_host;
}
