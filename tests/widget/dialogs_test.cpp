// Toast timing, message box captions, styling helpers and the text entry overlay.
#include "ui/framework/dialogs.h"

#include "platform/posix/host_services.h"
#include "platform/qt/edit_box.h"
#include "tests/widget/qt_test_app.h"
#include "ui/framework/text_entry.h"
#include "ui/framework/ui_util.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Gives each test its own 1280 by 800 widget registered as the UI screen. The overlay functions
// are called without a screen argument, so whatever they put on screen is parented through this
// registration.
class Overlay : public ::testing::Test {
protected:
    std::unique_ptr<QWidget> screen;
    void SetUp() override {
        // Qt needs its application object before the first QWidget is built, so this call comes
        // ahead of the screen.
        qt_test_app();
        screen = std::make_unique<QWidget>();
        screen->resize(1280, 800);
        ui_screen_set(screen.get());
    }
    void TearDown() override {
        // Both resets run while the screen is still alive: message boxes and the busy overlay are
        // its descendants and would be destroyed along with it. The registered pointer is cleared
        // last, so the next test can't pick up a deleted widget.
        dialogs_reset();
        text_entry_reset();
        screen.reset();
        ui_screen_set(nullptr);
    }
};

TEST_F(Overlay, ToastHidesAfterItsDurationFromTheLastShow) {
    // The tick moves only through advance(), which lets the checks below sit exactly one
    // millisecond either side of a deadline.
    FakeTick clock(5000);
    toast_show("saved", 0x07E0, 1000);
    EXPECT_TRUE(toast_visible());
    EXPECT_EQ(toast_label()->text(), "saved");
    clock.advance(50);
    toast_show("saved again", 0xF800, 1000); // restarts the time
    EXPECT_EQ(toast_label()->text(), "saved again");
    // The second show happened at tick 5050, so the toast is due at 6050. This step reaches 6049;
    // counting from the first show at 5000 would already have hidden it.
    clock.advance(999); // 1049 ms after the first
    toast_timer_pass();
    EXPECT_TRUE(toast_visible());
    clock.advance(1); // 1050 ms after the first, 1000 after the second
    toast_timer_pass();
    EXPECT_FALSE(toast_visible());

    // Even with duration 0 the show call leaves the toast visible. Hiding is the work of
    // toast_timer_pass().
    toast_show("now", 0xFFE0, 0);
    EXPECT_TRUE(toast_visible());
    toast_timer_pass(); // duration 0: gone at the next pass
    EXPECT_FALSE(toast_visible());
}

TEST_F(Overlay, ToastSurvivesTickWrapAndBlocksInputOnlyWhenAsked) {
    // The start value lies 256 ticks below the 32-bit wrap, so the advance of 0x100 + 400 ends at
    // tick 400. Elapsed time must still come out as 656, past the 500 ms duration.
    FakeTick clock(0xFFFFFF00u);
    QWidget* c = toast_show("wrap", 0xFFFF, 500, nullptr, false);
    EXPECT_TRUE(c->testAttribute(Qt::WA_TransparentForMouseEvents));
    clock.advance(0x100 + 400); // the counter wrapped; 656 ms passed
    toast_timer_pass();
    EXPECT_FALSE(toast_visible());
    toast_show("block", 0xFFFF, 500, nullptr, true);
    // The check goes through the pointer from the first show, so it relies on the second toast
    // reusing the same container and updating its mouse attribute.
    EXPECT_FALSE(c->testAttribute(Qt::WA_TransparentForMouseEvents));
    clock.advance(100);
    // This toast was shown at tick 400 and the pass runs at 500: 100 of its 500 ms have gone.
    toast_timer_pass();
    EXPECT_TRUE(toast_visible()) << "unsigned subtraction, no early hide";
}

TEST_F(Overlay, MessageBoxButtonsStopAtTheFirstEmptyOrNullCaption) {
    struct Row {
        const char* name;
        // Caption lists carry no length. A null pointer ends them, so every row needs one, even
        // the row without buttons.
        std::vector<const char*> captions;
        int buttons;
    };
    const Row rows[] = {
        {"two", {"OK", "Cancel", nullptr}, 2},
        {"empty second", {"OK", "", "Cancel", nullptr}, 1},
        {"none", {nullptr}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The callback holds a reference to this vector, so it has to outlive the box. Both belong
        // to the same loop pass, and the box is closed before the pass ends.
        std::vector<std::pair<QWidget*, int>> clicks;
        QWidget* box = msgbox_create(
            nullptr, "Really?", r.captions.data(),
            [&](QWidget*, QWidget* b, int v) {
                clicks.push_back({b, v});
            },
            42);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(msgbox_button_count(box), r.buttons);
        // The loop stops at the expected count, so the terminating null is never compared as a
        // string.
        for (int i = 0; i < r.buttons; ++i)
            EXPECT_EQ(static_cast<QPushButton*>(msgbox_button(box, i))->text(), r.captions[size_t(i)]);
        if (r.buttons > 0) {
            static_cast<QPushButton*>(msgbox_button(box, 0))->click();
            // A fatal assertion, because the next lines index clicks[0] and would read past the
            // end of an empty vector.
            ASSERT_EQ(clicks.size(), 1u);
            EXPECT_EQ(clicks[0].first, msgbox_button(box, 0));
            EXPECT_EQ(clicks[0].second, 42);
            // The parent is what gets hidden or shown around the box, so it is checked instead of
            // the box itself.
            EXPECT_FALSE(box->parentWidget()->isHidden()) << "the box stays until the callback closes it";
        }
        msgbox_close(box);
        // Closing schedules the deletion for later and no event loop runs here. Without flushing
        // the deferred deletes by hand, the buttons would still be found by the check after the
        // loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(screen->findChildren<QPushButton*>().isEmpty()) << "closing deletes the box";
}

TEST_F(Overlay, MessageBoxGlowsWhiteAroundItsBody) {
    const char* const captions[] = {"OK", nullptr};
    // A black backdrop makes the white glow measurable as a plain rise in brightness.
    QPalette pal = screen->palette();
    pal.setColor(QPalette::Window, Qt::black); // the console's screen
    screen->setPalette(pal);
    screen->setAutoFillBackground(true);
    QWidget* box = msgbox_create(nullptr, "Save the scene?", captions, nullptr, 0);
    ASSERT_NE(box, nullptr);
    screen->show();
    // Lets the pending show and layout events run, so that the picture and the geometry read below
    // describe the same final state.
    QCoreApplication::processEvents();
    QImage shot = screen->grab().toImage();
    // This rectangle is relative to the box's parent but is used to index pixels of the whole
    // screen. That works only while the parent starts at the screen's top left corner.
    const QRect r = box->geometry();
    const int mid_y = r.center().y();
    auto lum = [&](int x, int y) { return qGray(shot.pixel(x, y)); };
    // Three samples on one row: 12 pixels outside the box for the backdrop, 7 inside for the glow,
    // 12 inside for the body. The box's geometry therefore includes the glow, and the body's edge
    // must fall between 7 and 12 pixels in.
    const int backdrop = lum(r.left() - 12, mid_y);
    EXPECT_NE(QColor(shot.pixel(r.left() + 7, mid_y)), ui_color(0x630C)) << "the body is inset by the glow";
    EXPECT_GT(lum(r.left() + 7, mid_y), backdrop + 40) << "white glow just outside the body";
    EXPECT_EQ(QColor(shot.pixel(r.left() + 12, mid_y)), ui_color(0x630C)) << "body colour inside the glow";
    QWidget* ok = msgbox_button(box, 0);
    ASSERT_NE(ok, nullptr);
    // The button's corner is mapped to the box's parent because r is in those coordinates too.
    EXPECT_TRUE(r.contains(QRect(ok->mapTo(box->parentWidget(), QPoint(0, 0)), ok->size())));
    msgbox_close(box);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(Overlay, BusyOverlayStartsHiddenAndCoversTheScreen) {
    busy_overlay_init();
    // Held by reference, so the later show, resize and hide calls are seen through b without
    // fetching it again.
    BusyOverlay& b = busy_overlay();
    ASSERT_NE(b.backdrop, nullptr);
    EXPECT_TRUE(b.backdrop->isHidden());
    EXPECT_EQ(b.backdrop->geometry(), screen->rect());
    busy_overlay_init(); // once only
    // The overlay owns the one label on this screen, so a second initialisation that built another
    // overlay would raise the count to 2.
    EXPECT_EQ(screen->findChildren<QLabel*>().size(), 1);
    busy_overlay_show("Recalling scene...");
    EXPECT_FALSE(b.backdrop->isHidden());
    EXPECT_EQ(b.label->text(), "Recalling scene...");
    // Qt stacks siblings in child list order and raise() moves a widget to the end, so the last
    // child is the topmost one.
    EXPECT_EQ(screen->children().last(), b.backdrop) << "raised above the pages";
    screen->show(); // hidden widgets get their resize events only when shown
    screen->resize(1000, 600);
    EXPECT_EQ(b.backdrop->geometry(), QRect(0, 0, 1000, 600)) << "follows the screen";
    busy_overlay_hide();
    EXPECT_TRUE(b.backdrop->isHidden());
}

TEST_F(Overlay, BoxStyleNegativeSizeMeansGrow) {
    UiBox* parent = ui_obj_create(screen.get());
    parent->resize(400, 100);
    // The gap of 0 keeps the sum simple: the grower gets exactly the 400 wide row less the fixed
    // box.
    ui_flex(parent, UiFlow::Row, UiAlign::Start, UiAlign::Start, UiAlign::Start, 0);
    UiBox* fixed = ui_obj_create(parent);
    ui_box_style(fixed, 100, 50, 4, 255, 0xF800, 3, 1);
    UiBox* grow = ui_obj_create(parent);
    ui_box_style(grow, -1, 50, 0, 0, 0, -1, 0);
    EXPECT_EQ(grow->property("ui_grow").toInt(), 1);
    EXPECT_EQ(grow->minimumWidth(), 0) << "no width was set";
    EXPECT_EQ(fixed->contentsMargins(), QMargins(4, 4, 4, 4));
    // 0xF800 is RGB565 with all five red bits set; widened to eight bits, 31 becomes 0xFF.
    EXPECT_EQ(fixed->bg, QColor(0xFF, 0, 0));
    EXPECT_EQ(fixed->radius, 3);
    parent->layout()->activate();
    // The parent is never shown, so Qt would not lay it out by itself. The layout is activated and
    // given its rectangle by hand before any size is read.
    parent->layout()->setGeometry(parent->rect());
    EXPECT_EQ(fixed->width(), 100);
    EXPECT_EQ(grow->geometry(), QRect(100, 0, 300, 50)) << "the grower takes the rest of the row";
}

// A wrapping row of items sized as shares of the box: two rows of 46 % each take 46 % of the box's
// height, not 46 % of a 46 % track.
TEST_F(Overlay, WrappingRowTakesItsSharesOfTheWholeBox) {
    UiBox* parent = ui_obj_create(screen.get());
    parent->resize(400, 200);
    ui_flex(parent, UiFlow::RowWrap, UiAlign::Start, UiAlign::Start, UiAlign::Start, 8);
    std::vector<UiBox*> items;
    for (int i = 0; i < 4; ++i) {
        items.push_back(ui_obj_create(parent));
        // 45 % of 400 is 180 and 46 % of 200 is 92. Two items and the gap take 368 of the width, a
        // third would need 556, so items 2 and 3 wrap to a second row.
        ui_set_size(items.back(), UI_PCT(45), UI_PCT(46));
    }
    parent->layout()->activate();
    parent->layout()->setGeometry(parent->rect());
    for (UiBox* b : items) EXPECT_EQ(b->size(), QSize(180, 92));
    EXPECT_EQ(items[2]->y(), 92 + 8) << "the second row starts below the first and its gap";
}

TEST(FieldTag, ReplaceLookupAndFullTable) {
    // The table is shared by the whole program and keyed by address. It is emptied before and
    // after the test so that no entry for these stack objects outlives them.
    field_tag_reset();
    // One object more than the table holds. The array is left uninitialised because its addresses
    // serve as keys and its contents are not read.
    int objs[FIELD_TAG_CAPACITY + 1];
    field_tag_set(&objs[0], 5);
    field_tag_set(&objs[1], 6);
    field_tag_set(&objs[0], 7); // replaces
    EXPECT_EQ(field_tag_get(&objs[0]), 7);
    EXPECT_EQ(field_tag_get(&objs[1]), 6);
    // An unknown object reads as 0, so a stored tag of 0 can't be told from no tag.
    EXPECT_EQ(field_tag_get(&objs[2]), 0);
    // Objects 0 and 1 hold two places already, since the repeated set replaced a pair instead of
    // adding one. Starting at 2 fills the table exactly.
    for (int i = 2; i < FIELD_TAG_CAPACITY; ++i) field_tag_set(&objs[i], i);
    field_tag_set(&objs[FIELD_TAG_CAPACITY], 1); // no room: dropped
    EXPECT_EQ(field_tag_get(&objs[FIELD_TAG_CAPACITY]), 0);
    EXPECT_EQ(field_tag_get(&objs[FIELD_TAG_CAPACITY - 1]), FIELD_TAG_CAPACITY - 1);
    EXPECT_EQ(field_tag_get(&objs[0]), 7) << "the swap to the front loses no pair";
    field_tag_reset();
}

TEST(UiKind, StoredPerObject) {
    qt_test_app();
    QWidget a, b;
    EXPECT_EQ(ui_get_kind(&a), 0);
    ui_set_kind(&a, 3);
    EXPECT_EQ(ui_get_kind(&a), 3);
    EXPECT_EQ(ui_get_kind(&b), 0);
}

// --- text entry ---

struct Delivered {
    // Counts deliveries, which tells an empty text that was delivered from no delivery at all.
    int calls = 0;
    std::string text;
    uint16_t tag = 0;
    uint8_t kind = 0;
    QWidget* target = nullptr;
};

class TextEntry : public Overlay {
protected:
    Delivered got;
    QWidget* field = nullptr;
    void SetUp() override {
        Overlay::SetUp();
        // The screen owns the field, so the base fixture's teardown deletes it.
        field = new QWidget(screen.get());
        field->setGeometry(100, 200, 300, 40);
    }
    // Opens an entry on the field with tag 77 and no requester. The callback copies its arguments
    // into got, so the tests can look at them after the entry has closed.
    void open(uint16_t flags, const char* initial = "") {
        text_entry_open(
            [this](QWidget* t, uint16_t tag, uint8_t kind, void*, const char* text) {
                ++got.calls;
                got.text = text;
                got.tag = tag;
                got.kind = kind;
                got.target = t;
            },
            nullptr, field, 77, flags, nullptr, initial);
    }
    HostEdit* edit() { return host_edit(); }
    // Sends the key straight to the edit box, so no window needs focus. The text has to be passed
    // along with the key code because a line edit inserts the event's text.
    void key(int k, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, k, mods, text);
        QApplication::sendEvent(edit(), &e);
    }
    void tap_catcher() {
        QWidget* c = text_entry_catcher();
        // A point near the catcher's corner, away from the field, stands for a tap beside the edit
        // box. The release reports no button held, as a real one does.
        QPointF p(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, p, c->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, p, c->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(c, &press);
        QApplication::sendEvent(c, &release);
    }
};

TEST_F(TextEntry, EditBoxLiesOverTheTargetWithTheTextSelected) {
    open(0, "CH1");
    ASSERT_NE(edit(), nullptr);
    EXPECT_TRUE(text_entry_active());
    EXPECT_EQ(edit()->geometry().topLeft(), QPoint(100, 200));
    EXPECT_EQ(edit()->width(), 300);
    EXPECT_EQ(edit()->text(), "CH1");
    // With the old text selected, the first typed character replaces it.
    EXPECT_EQ(edit()->selectedText(), "CH1");
    EXPECT_FALSE(text_entry_catcher()->isHidden());
}

TEST_F(TextEntry, EnterCommitsWithCarriageReturnsRemoved) {
    open(0x0005);
    edit()->setText(QString::fromUtf8("A\r\nB"));
    key(Qt::Key_Return);
    EXPECT_EQ(got.calls, 1);
    EXPECT_EQ(got.text, "A\nB");
    EXPECT_EQ(got.tag, 77);
    EXPECT_EQ(got.kind, 5) << "low byte of the flags";
    EXPECT_EQ(got.target, field);
    EXPECT_FALSE(text_entry_active());
    EXPECT_TRUE(edit()->isHidden());
    EXPECT_TRUE(text_entry_catcher()->isHidden());
}

TEST_F(TextEntry, SecretShowsDotsAndLeavesNothingBehind) {
    for (bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "cancelled");
        // Clears what the previous pass recorded, so the cancelled pass can expect a count of 0.
        got = Delivered{};
        open(TEXT_ENTRY_SECRET, "");
        EXPECT_EQ(edit()->echoMode(), QLineEdit::Password);
        key(Qt::Key_S, "s");
        key(Qt::Key_3, "3");
        EXPECT_EQ(edit()->displayText().size(), 2);
        EXPECT_FALSE(edit()->displayText().contains(QLatin1Char('s'))) << "dots, not the characters";
        if (commit)
            key(Qt::Key_Return);
        else
            key(Qt::Key_Escape);
        EXPECT_EQ(got.calls, commit ? 1 : 0);
        if (commit) {
            EXPECT_EQ(got.text, "s3");
        }
        EXPECT_EQ(edit()->text(), "") << "the secret is wiped from the box";
        // An undo history would let the wiped characters be brought back.
        EXPECT_FALSE(edit()->isUndoAvailable());
        // The next, ordinary entry shows its text again.
        open(0, "CH1");
        EXPECT_EQ(edit()->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(edit()->displayText(), "CH1");
        text_entry_cancel();
    }
}

TEST_F(TextEntry, LongEntriesTakeAWifiKeyNamesStayShort) {
    const QString key63(63, QLatin1Char('k'));
    open(TEXT_ENTRY_LONG | TEXT_ENTRY_SECRET, "");
    edit()->insert(key63);
    key(Qt::Key_Return);
    EXPECT_EQ(got.text, key63.toStdString()) << "a WPA key of 63 characters";
    // The next ordinary entry is a name again: 31 bytes at most.
    open(0, "");
    edit()->insert(key63);
    // These characters are one byte each in UTF-8, so 31 characters are 31 bytes. It also shows
    // that the long limit does not carry over to the next entry.
    EXPECT_EQ(edit()->text().size(), 31);
    text_entry_cancel();
}

TEST_F(TextEntry, CancelForClosesOnlyTheRequestersOwnEntry) {
    // The addresses act as requester identities; the values play no part.
    int mine = 0, other = 0;
    text_entry_open([](QWidget*, uint16_t, uint8_t, void*, const char*) {}, nullptr, field, 0, 0, &other,
                    "x");
    text_entry_cancel_for(&mine);
    EXPECT_TRUE(text_entry_active());
    text_entry_cancel_for(&other);
    EXPECT_FALSE(text_entry_active());
}

TEST_F(TextEntry, EmptyTextIsDeliveredOnlyWhenAllowed) {
    open(0);
    edit()->clear();
    text_entry_commit();
    // Committing an empty box without the flag calls nobody, so the requester gets no notice of
    // it.
    EXPECT_EQ(got.calls, 0);
    open(TEXT_ENTRY_ALLOW_EMPTY);
    edit()->clear();
    text_entry_commit();
    EXPECT_EQ(got.calls, 1);
    EXPECT_EQ(got.text, "");
}

TEST_F(TextEntry, EndingByEscapeOrTap) {
    struct Row {
        const char* name;
        uint16_t flags;
        bool by_tap;
        int delivered;
    };
    // The first row sets the tap flag and still expects nothing, because Escape cancels whatever
    // the flags say.
    const Row rows[] = {
        {"escape cancels", TEXT_ENTRY_TAP_COMMITS, false, 0},
        {"tap without bit 15 discards", 0, true, 0},
        {"tap with bit 15 commits", TEXT_ENTRY_TAP_COMMITS, true, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        got = Delivered{};
        open(r.flags, "old");
        edit()->setText("typed");
        if (r.by_tap)
            tap_catcher();
        else
            key(Qt::Key_Escape);
        EXPECT_EQ(got.calls, r.delivered);
        if (r.delivered) {
            EXPECT_EQ(got.text, "typed");
        }
        EXPECT_FALSE(text_entry_active());
        // A commit after the entry has ended must do nothing, or a requester could receive the
        // same text twice.
        text_entry_commit(); // nothing left to deliver
        EXPECT_EQ(got.calls, r.delivered);
    }
}

// The box holds what a name holds on the mixer: 31 bytes of UTF-8, never half a character,
// whether the text is typed, pasted or composed by an input method.
TEST_F(TextEntry, TextStopsAt31BytesOnWholeCharacters) {
    open(0);
    edit()->setText(QString(30, 'x'));
    edit()->end(false);
    key(Qt::Key_Y, "y");
    EXPECT_EQ(edit()->text().size(), 31);
    key(Qt::Key_Z, "z");
    key(Qt::Key_Period, ".");
    EXPECT_EQ(edit()->text(), QString(30, 'x') + "y") << "no 32nd byte, '.' included";
    // A full box must still accept deletion: two steps take 31 down to 29 and make room for the
    // next key.
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    EXPECT_EQ(edit()->text().size(), 29);
    key(Qt::Key_A, "a");
    EXPECT_TRUE(edit()->text().endsWith("a"));
    EXPECT_EQ(edit()->contextMenuPolicy(), Qt::NoContextMenu);

    // A pasted name keeps its first ten characters (30 bytes); the eleventh would need 33.
    edit()->clear();
    // Eleven characters of three bytes each, 33 bytes in all.
    edit()->insert(QString::fromUtf8("主持人主持人主持人主持"));
    EXPECT_EQ(edit()->text(), QString::fromUtf8("主持人主持人主持人主"));
    // Typed into the middle of a full box: the typed character gives way, the text stays.
    edit()->setText(QString(31, 'b'));
    edit()->setCursorPosition(3);
    key(Qt::Key_C, "c");
    EXPECT_EQ(edit()->text(), QString(31, 'b'));
    // An input method's commit is held to the same limit.
    edit()->setText(QString(28, 'd'));
    edit()->end(false);
    QInputMethodEvent ime;
    // Two characters of three bytes each on top of 28: the first fits exactly at 31, the second
    // would make 34 and is dropped.
    ime.setCommitString(QString::fromUtf8("音乐"));
    QCoreApplication::sendEvent(edit(), &ime);
    EXPECT_EQ(edit()->text(), QString(28, 'd') + QString::fromUtf8("音"));
    char buf[64];
    // The returned length counts UTF-8 bytes, 31, although the box shows 29 characters.
    EXPECT_EQ(host_edit_get_text(buf, sizeof buf), 31u);
}

TEST(TextEntryClean, CarriageReturnsAndLength) {
    EXPECT_EQ(text_entry_clean("A\r\nB"), "A\nB");
    EXPECT_EQ(text_entry_clean("\r\r"), "");
    // The cleaned text is capped at 255 bytes, a separate and larger limit than the edit box's 31
    // for names.
    EXPECT_EQ(text_entry_clean(std::string(300, 'a')).size(), 255u);
    // 127 two-byte characters and one more: never cut inside a character.
    std::string wide;
    // 128 characters of two bytes make 256. A cut at 255 would split the last one, so the result
    // backs up to 254.
    for (int i = 0; i < 128; ++i) wide += "\xC3\xA9";
    std::string cut = text_entry_clean(wide);
    EXPECT_EQ(cut.size(), 254u);
}

TEST_F(TextEntry, EditIconCallsItsRequester) {
    int calls = 0;
    uint16_t a = 0, b = 0;
    text_entry_show_icon(
        [&](QWidget* parent, uint16_t x, uint16_t y, void*) {
            ++calls;
            a = x;
            b = y;
            EXPECT_EQ(parent, field);
        },
        nullptr, field, 3, 9, nullptr, true);
    QWidget* icon = text_entry_icon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->geometry().right(), field->geometry().right());
    EXPECT_EQ(icon->y(), field->y());
    // Mouse positions are local to the icon, so its centre is half its own size.
    QPointF p(icon->width() / 2.0, icon->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, p, icon->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, p, icon->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(icon, &press);
    QApplication::sendEvent(icon, &release);
    // Press and release together count as one tap, so the requester is called once.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 9);
    text_entry_hide_icon();
    // Hiding keeps the widget alive, which is why the pointer can still be read here.
    EXPECT_TRUE(icon->isHidden());
}

} // namespace
