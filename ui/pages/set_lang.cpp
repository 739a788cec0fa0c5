/*
 * Offers two languages as a radio pair and writes the picked one to the settings file, leaving the
 * running language alone. Each showing of the page reads the file again and checks the matching
 * button, so the marks follow what is stored. A pick goes through chosen, which either saves it
 * and brings up the restart notice or, when saving fails, puts the marks back and shows a red
 * toast. Callbacks and accessors find the page's state through g_page.
 */
#include "ui/pages/set_lang.h"

#include "app/model/lang.h"
#include "platform/posix/host_services.h"
#include "ui/framework/colors.h"
#include "ui/framework/dialogs.h"
#include "ui/framework/open_names.h"
#include "ui/framework/page.h"
#include "ui/framework/ui_util.h"
#include "ui/pages/setting.h"
#include "ui/widgets/button.h"

#include <QLabel>
#include <QPointer>

#include <array>
#include <cstring>

namespace {

struct Choice {
    const char* code; // LANG value
    const char* text; // shown as written in every language
};
constexpr std::array<Choice, 2> CHOICES = {{{"en", "English"}, {"zh-cn", "简体中文"}}};

// The state has to delete the radio group itself; the buttons and the notice are created on the
// page.
struct LangState : PageState {
    std::array<Button*, CHOICES.size()> choices{};
    QLabel* notice = nullptr;
    RadioGroup* group = nullptr;
    ~LangState() override { radio_group_delete(group); }
};

QPointer<PageObj> g_page;

LangState* state() {
    return g_page ? page_state<LangState>(g_page) : nullptr;
}

void place_notice(LangState* s) {
    QWidget* last = s->choices.back();
    const QPoint below = last->mapTo(g_page, QPoint(0, last->height()));
    // The size has to be settled before the move, since centring uses it: on a page 1000 wide, a
    // notice 400 wide starts at 300. It goes 8 below the last button.
    s->notice->adjustSize();
    s->notice->move((g_page->width() - s->notice->width()) / 2, below.y() + 8);
}

// The choice in force is what the settings file holds: both unchecked for a value it does not know.
void select_stored(LangState* s) {
    char lang[16] = {};
    nativecfg_get_lang(lang, sizeof lang);
    radio_group_select(s->group, nullptr);
    for (size_t i = 0; i < CHOICES.size(); ++i)
        if (std::strcmp(lang, CHOICES[i].code) == 0) radio_group_select(s->group, s->choices[i]);
}

void chosen(RadioGroup*, QWidget* w) {
    LangState* s = state();
    // Without a page state the loop does not start, so a null s is not used.
    for (size_t i = 0; s && i < CHOICES.size(); ++i) {
        if (s->choices[i] != w) continue;
        // Only a stored choice takes effect at the next start: one that could not be written says
        // so, and the choice in force stays checked.
        if (!nativecfg_set_lang(CHOICES[i].code)) {
            // A notice left from an earlier successful pick would contradict the failure, so it
            // goes.
            s->notice->hide();
            select_stored(s);
            toast_show(tr("保存失败!"), COLOR565_RED, 2000);
            return;
        }
        setting_page_retranslate(); // still the running language: the texts stay as they are
        // Worked out at each pick, because the notice stands outside the layout and would not
        // follow buttons that have moved since.
        place_notice(s);
        s->notice->show();
        s->notice->raise();
    }
}

void set_lang_create(PageObj* page, uint16_t) {
    auto st = std::make_unique<LangState>();
    LangState* s = st.get();
    page->set_state(std::move(st));
    g_page = page;
    ui_flex(page, UiFlow::Column, UiAlign::Center, UiAlign::Center, UiAlign::Center, 16);
    for (size_t i = 0; i < CHOICES.size(); ++i) {
        Button* b = button_create(page);
        ui_flex_add(b);
        ui_set_size(b, 240, 56);
        b->setCheckable(true);
        b->setColors(ui_color(0x4A49), palette_main(PALETTE_BLUE));
        s->choices[i] = b;
    }
    // The group takes QWidget pointers, and an array of Button pointers does not convert to that,
    // so they are copied over one by one.
    QWidget* members[CHOICES.size()];
    for (size_t i = 0; i < CHOICES.size(); ++i) members[i] = s->choices[i];
    s->group = radio_group_create(members, int(CHOICES.size()));
    radio_group_set_cb(s->group, chosen);
    s->notice = new QLabel(
        QString::fromUtf8("\n请重启软件以使更改生效. \nPlease restart the software for the changes to "
                          "take effect.\n"),
        page);
    s->notice->setTextFormat(Qt::PlainText);
    s->notice->setAlignment(Qt::AlignCenter);
    ui_label_color(s->notice, COLOR565_RED);
    s->notice->setProperty("ui_ignore_layout", true);
    s->notice->hide();
}

void set_lang_show(PageObj* page) {
    LangState* s = page_state<LangState>(page);
    if (!s) return;
    for (size_t i = 0; i < CHOICES.size(); ++i) s->choices[i]->setText(QString::fromUtf8(CHOICES[i].text));
    select_stored(s);
}

const PageInfo set_lang_page_info = {
    .id = PAGE_SET_LANG,
    .name = "set_lang",
    .create = set_lang_create,
    .on_show = set_lang_show,
};
PAGE_REGISTER(set_lang_page_info);

const OpenName language_open_name = {"language", -1, -1, [](int) { setting_page_open(4); }};
OPEN_NAME_REGISTER(language_open_name);

} // namespace

QWidget* set_lang_choice(int i) {
    LangState* s = state();
    return s && i >= 0 && size_t(i) < CHOICES.size() ? s->choices[size_t(i)] : nullptr;
}

QWidget* set_lang_notice() {
    LangState* s = state();
    return s ? s->notice : nullptr;
}
