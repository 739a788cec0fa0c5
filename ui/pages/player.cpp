/*
 * Builds the media player page from Qt widgets and keeps it in step with the player model. Taps
 * call player_* functions, and the model answers through player_view().changed with a bit mask;
 * changed() then runs the matching show or list function, which reads player_state() afresh. A
 * single page is current at a time through g_page, and the widget pointers live in a PlayerPage
 * that the page object holds. Creation must finish the widgets and set g_page before the callback
 * is installed and player_attach() runs. The accessors at the end let callers outside read the
 * current page.
 */
#include "ui/pages/player.h"

#include "app/model/lang.h"
#include "app/protocol/media_player.h"
#include "app/protocol/panel.h"
#include "ui/framework/colors.h"
#include "ui/framework/dialogs.h"
#include "ui/framework/open_names.h"
#include "ui/framework/page.h"
#include "ui/framework/resources.h"
#include "ui/pages/home.h"
#include "ui/widgets/drop_down.h"
#include "ui/widgets/file_list.h"
#include "ui/widgets/spin_disc.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QTransform>
#include <QVBoxLayout>

#include <map>

namespace {

// Colours are packed RGB565 and go through color565() before Qt uses them. For example 0x07E0 has
// only its six middle bits set, which is pure green.
constexpr uint16_t PAGE_BG = 0x52F4, DARK_BG = 0x2104, BUTTON_BG = 0x3186, TITLE_BG = 0x5BD7,
                   BADGE_BG = 0x4208, TRANSPORT_BG = 0x0188, PRESSED_BG = 0x0396, PRESSED_TINT = 0x2DBE,
                   BACK_TINT = 0x051F, CONNECTED = 0x07E0;
constexpr int REFRESH_TICK_MS = 80;
constexpr int REFRESH_STEP = 150; // 0.1 degree units per tick

QString plain(const char* text) {
    // The literals in this source are UTF-8, Chinese text included, so they must be decoded as
    // such before they reach a label.
    return QString::fromUtf8(text);
}

QLabel* label(QWidget* parent, const QString& text, const QFont& font, QColor color = Qt::white) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText); // names from the stick are shown as they are
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

void set_color(QLabel* l, QColor c) {
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, c);
    l->setPalette(pal);
}

// Makes a plain filled rectangle with optional rounded corners, owned by its parent. A box may sit
// inside another box: both match the same object name, but a widget's own style sheet wins over an
// inherited one, so the inner box keeps its own colour and radius.
QWidget* box(QWidget* parent, uint16_t bg, int radius = 0) {
    auto* w = new QWidget(parent);
    w->setAutoFillBackground(false);
    w->setAttribute(Qt::WA_StyledBackground, true);
    QColor c = color565(bg);
    // By name, so the labels inside keep their own (transparent) look.
    w->setObjectName("player_box");
    w->setStyleSheet(QString("#player_box { background: rgb(%1,%2,%3); border-radius: %4px; }")
                         .arg(c.red())
                         .arg(c.green())
                         .arg(c.blue())
                         .arg(radius));
    return w;
}

// A button drawn from an image (and an optional caption below it), tinted or backed while pressed.
class MediaButton : public QWidget {
public:
    MediaButton(QWidget* parent, const char* image, std::function<void()> on_click)
        : QWidget(parent), on_click_(std::move(on_click)) {
        setImage(image);
    }
    void setImage(const char* image) {
        image_ = image;
        update();
    }
    const QString& image() const { return image_; }
    void setCaption(const QString& c) {
        caption_ = c;
        update();
    }
    // Switches on the filled background; without this call paintEvent draws just the image. It
    // requests no repaint itself, so it belongs to the setup before the button is first painted,
    // as does setPressedTint.
    void setBackground(uint16_t bg, uint16_t pressed_bg) {
        bg_ = color565(bg);
        pressed_bg_ = color565(pressed_bg);
        has_bg_ = true;
    }
    void setPressedTint(uint16_t tint) { tint_ = color565(tint); }
    // Angle in tenths of a degree, so 150 turns the image by 15 degrees. The background and the
    // caption do not turn.
    void setAngle(int tenths) {
        angle_ = tenths;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (has_bg_) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(pressed_ ? pressed_bg_ : bg_);
            p.drawRoundedRect(rect(), 6, 6);
        }
        // An unset tint_ is an invalid QColor, so a button without a tint draws its normal image
        // while pressed and relies on the pressed background for feedback.
        QPixmap pm = pressed_ && tint_.isValid() ? res_pixmap_tinted(res_path(image_), tint_, 255)
                                                 : res_pixmap(res_path(image_));
        // A caption takes 24 px from the height available to the image. In a button 100 px high
        // the image centre moves from y 50 to y 38, and the caption occupies y 72 to 96, leaving 4
        // px below it.
        const int caption_h = caption_.isEmpty() ? 0 : 24;
        QPointF centre(width() / 2.0, (height() - caption_h) / 2.0);
        p.save();
        // The origin moves to the image centre before the rotation, and the pixmap is then drawn
        // from minus half its size, so it spins in place. The pixmap size is in device pixels and
        // is divided by the pixel ratio to get the logical size the painter works in.
        p.translate(centre);
        p.rotate(angle_ / 10.0);
        p.drawPixmap(
            QPointF(-pm.width() / pm.devicePixelRatio() / 2, -pm.height() / pm.devicePixelRatio() / 2), pm);
        // Undoes the shift and the rotation, so that the caption below is placed in widget
        // coordinates and stays upright.
        p.restore();
        if (caption_h) {
            p.setPen(Qt::white);
            p.setFont(ui_font_16());
            p.drawText(QRect(0, height() - caption_h - 4, width(), caption_h), Qt::AlignCenter, caption_);
        }
    }
    void mousePressEvent(QMouseEvent*) override {
        pressed_ = true;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Qt keeps sending the mouse to the widget that was pressed, so the release arrives here
        // even when the finger has slid off. Checking the position lets the user cancel a press by
        // leaving the button.
        bool inside = pressed_ && rect().contains(e->position().toPoint());
        pressed_ = false;
        update();
        // The callback runs last, after pressed_ is cleared, because it may switch to another
        // page; nothing of this button is touched after it returns.
        if (inside && on_click_) on_click_();
    }

private:
    QString image_, caption_;
    QColor bg_, pressed_bg_, tint_;
    bool has_bg_ = false, pressed_ = false;
    int angle_ = 0;
    std::function<void()> on_click_;
};

// The progress bar: 0..100, 8 px high.
class ProgressLine : public QWidget {
public:
    explicit ProgressLine(QWidget* parent) : QWidget(parent) { setFixedHeight(8); }
    // Out of range values are clamped, which keeps the filled part in paintEvent within the
    // widget.
    void setValue(int v) {
        value_ = std::clamp(v, 0, 100);
        update();
    }
    int value() const { return value_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color565(BUTTON_BG));
        p.drawRoundedRect(rect(), 4, 4);
        p.setBrush(color565(0x2DBE));
        // Integer arithmetic that multiplies before it divides: 250 px at value 33 gives 82 px.
        // Dividing first would give 0 for every value below 100.
        p.drawRoundedRect(QRect(0, 0, width() * value_ / 100, height()), 4, 4);
    }

private:
    int value_ = 0;
};

// The busy notice: covers the page, a tap leaves for the layer page.
class BusyNotice : public QWidget {
public:
    BusyNotice(QWidget* parent, std::function<void()> on_tap) : QWidget(parent), on_tap_(std::move(on_tap)) {
        parent->installEventFilter(this); // covers the page whatever its size
        setGeometry(parent->rect());
        auto* lay = new QVBoxLayout(this);
        text_ = label(this, {}, ui_font_22());
        text_->setAlignment(Qt::AlignCenter);
        lay->addWidget(text_);
    }
    // The global tr() is named explicitly, because inside a QWidget subclass a bare tr would find
    // QObject's own translation function instead.
    void retranslate() { text_->setText(plain(::tr("多媒体播放器正在被其他客户端使用中."))); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // The notice is not in the page's layout, so nothing else would resize it along with the
        // page. The filter only watches and returns false, so the page still handles its own
        // resize.
        if (o == parent() && e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color565(BUTTON_BG)); }
    // The empty body matters: QWidget's default handler ignores a press, which would pass it on to
    // the parent and leave this widget without the release. Accepting it here keeps the tap on the
    // notice and away from the page underneath.
    void mousePressEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {
        if (on_tap_) on_tap_();
    }

private:
    QLabel* text_;
    std::function<void()> on_tap_;
};

// The state of one page. The raw pointers refer to widgets owned by their Qt parents, so nothing
// is deleted here. selected_folder is a row in the library or -1 for none, and last_file_type
// starts at -1 so that the first show_track always writes the badge.
struct PlayerPage : PageState {
    // Detaches the page from the model, so no further notice is sent through this callback once
    // the state is gone.
    ~PlayerPage() override { player_view().changed = nullptr; }
    PlayerPageParts parts;
    ViewStack* panels = nullptr;
    std::map<int, QWidget*> panel_of;
    MediaButton *leave = nullptr, *page_up = nullptr, *page_down = nullptr, *repeat = nullptr,
                *refresh = nullptr, *play = nullptr, *bt_play = nullptr;
    BusyNotice* busy = nullptr;
    ProgressLine* progress = nullptr;
    QLabel* rec_button_text = nullptr;
    QTimer refresh_spin;
    int refresh_angle = 1;
    int selected_folder = -1;
    int last_file_type = -1;
};

// The page that notices and accessors work on; null before player_create and again after that page
// is destroyed, so each user checks it first.
PlayerPage* g_page = nullptr;

// Used by the back button and by a tap on the busy notice. The layer page is opened first, since
// page_find looks it up for the notification that follows. Without a root page nothing happens.
void go_back() {
    PageObj* root = page_root();
    if (!root) return;
    page_open(root, PAGE_LAYER);
    page_notify_open(page_find(root, PAGE_LAYER), 0, -2, false);
    panel_refresh();
}

FileList* visible_list(PlayerPage* s) {
    // isVisible() is also false while a parent is hidden, so with the page or its panel off screen
    // this yields the folder list.
    return s->parts.files->isVisible() ? s->parts.files : s->parts.folders;
}

// Returns to the top level without clearing the file list. Its rows and selected_folder stay, so
// follow() can bring the same folder back without filling it again.
void show_folders(PlayerPage* s) {
    s->parts.files->hide();
    s->parts.folders->setVisible(true);
    s->parts.title->setText("/");
    if (s->selected_folder >= 0) file_list_select(s->parts.folders, s->selected_folder);
}

QString file_row_text(int n, const std::string& name) {
    // The number goes in first and the name last, so a percent sign in a file name is not taken
    // for a placeholder: file 5 named "a%1" becomes "5.a%1".
    return QString("%1.%2").arg(n).arg(QString::fromStdString(name));
}

// Fills the file list from folder row i and shows it.
void open_folder(PlayerPage* s, int i) {
    const MediaLibrary& lib = player_state().library;
    // The row may come from a tap or from the model's follow position, and the library may have
    // changed since; a row outside it leaves the lists and the selection as they are.
    if (i < 0 || i >= int(lib.size())) return;
    s->selected_folder = i;
    file_list_select(s->parts.folders, i);
    FileList* files = s->parts.files;
    file_list_clear(files);
    const MediaFolder& f = lib[size_t(i)];
    for (size_t j = 0; j < f.files.size(); ++j) {
        int row = file_list_add(files, -1, file_row_text(int(j) + 1, f.files[j].name));
        // The row carries the file's id, which is what a tap sends to player_file_tap. The number
        // in the text is merely its position in this folder, counted from 1.
        file_list_row(files, row)->id = f.files[j].id;
        // Marks the file that is already playing and scrolls to it, so opening its folder shows
        // where playback is. In other folders no row is selected here.
        if (f.files[j].id == player_state().playing_id) {
            file_list_select(files, row);
            file_list_show(files, row);
        }
    }
    s->parts.title->setText(QString::fromStdString(f.name));
    s->parts.folders->hide();
    files->setVisible(true);
}

void set_folder_suffix(FileList* list, int i, size_t count) {
    // A missing row is skipped. The suffix is set on the row data alone, so a caller changing a
    // row that is already displayed must repaint the list, as file_added does.
    if (FileListRow* r = file_list_row(list, i)) r->suffix = QString("(%1)").arg(count);
}

// Starts both lists afresh. selected_folder is reset because old row numbers may no longer fit the
// new library, and show_folders then selects nothing. Folder rows are added in library order, so a
// row number is also the index open_folder uses.
void rebuild_library(PlayerPage* s) {
    FileList* folders = s->parts.folders;
    file_list_clear(folders);
    file_list_clear(s->parts.files);
    s->selected_folder = -1;
    const MediaLibrary& lib = player_state().library;
    for (size_t i = 0; i < lib.size(); ++i) {
        int row = file_list_add(folders, -1, QString::fromStdString(lib[i].name));
        set_folder_suffix(folders, row, lib[i].files.size());
    }
    show_folders(s);
}

// Handles one appended file per notice, always in the last folder of the library. At most one
// folder row is added, so the list must otherwise be up to date already.
void file_added(PlayerPage* s) {
    const MediaLibrary& lib = player_state().library;
    if (lib.empty()) return;
    FileList* folders = s->parts.folders;
    const int last = int(lib.size()) - 1;
    // Only a new folder makes the library longer than the list: with 3 rows and 4 folders a row is
    // added, with 4 and 4 just the count in the suffix changes.
    if (folders->count() < int(lib.size()))
        file_list_add(folders, -1, QString::fromStdString(lib.back().name));
    set_folder_suffix(folders, last, lib.back().files.size());
    folders->update();
    // The file list is extended only when it holds this same folder. The new row takes the next
    // number, so a list of 12 files gains one starting with "13.".
    if (s->selected_folder == last) {
        const MediaFile& f = lib.back().files.back();
        int row = file_list_add(s->parts.files, -1, file_row_text(s->parts.files->count() + 1, f.name));
        file_list_row(s->parts.files, row)->id = f.id;
    }
}

void follow(PlayerPage* s) {
    const PlayerState& st = player_state();
    // A negative folder means there is no position to follow, and the user's place in the lists is
    // left alone.
    if (st.follow_folder < 0) return;
    // Refills the list only when it holds another folder or is empty. While tracks advance within
    // one folder, just the selection below moves.
    if (st.follow_folder != s->selected_folder || s->parts.files->count() == 0)
        open_folder(s, st.follow_folder);
    if (!s->parts.files->isVisible()) {
        s->parts.folders->hide();
        s->parts.files->setVisible(true);
    }
    file_list_select(s->parts.files, st.follow_file);
    file_list_show(s->parts.files, st.follow_file);
}

QString clock_text(int minutes, int seconds) {
    return QString::asprintf("%02d:%02d", minutes, seconds);
}

void show_track(PlayerPage* s) {
    const PlayerState& st = player_state();
    const bool recorder = media_state().source == SOURCE_RECORDER;
    // With the recorder as source, minutes and seconds are the recording time, which show_record
    // displays; the track numbers and the elapsed time of the stick panel keep their last values.
    if (!recorder) {
        s->parts.song_number->setText(QString::number(st.song_number));
        s->parts.song_count->setText(QString::number(st.song_count));
        s->parts.scan_total->setText(QString::number(st.song_count));
        s->parts.elapsed->setText(clock_text(st.minutes, st.seconds));
    }
    if (st.file_type != s->last_file_type) {
        // file_type indexes this table directly, so it must stay within 0 to 5; a new type needs
        // an entry here. Type 0 gives an empty badge.
        static const char* const types[] = {"", "MP3", "WAV", "WMA", "APE", "FLAC"};
        s->parts.badge->setText(types[st.file_type]);
        s->last_file_type = st.file_type;
    }
    const char* repeat =
        st.repeat_one ? "res/media/png_icon_repeat_one.png" : "res/media/png_icon_repeat_all.png";
    // Sets the image only when the mode changed, which spares a repaint on the frequent track
    // notices.
    if (s->repeat->image() != repeat) s->repeat->setImage(repeat);
}

void show_scan(PlayerPage* s) {
    const bool running = media_scan_running();
    s->parts.scan_box->setVisible(running);
    s->parts.scan_found->setText(QString::number(player_state().scan_found));
    // The timer is started only if idle, because QTimer::start() on a running timer restarts its
    // interval. Scan notices arriving faster than the 80 ms tick would otherwise keep the icon
    // from ever turning.
    if (running && !s->refresh_spin.isActive()) {
        s->refresh_spin.start();
    } else if (!running && s->refresh_spin.isActive()) {
        s->refresh_spin.stop();
        // Puts the icon back to its resting angle of 0.1 degree, the same one it was built with,
        // wherever the spin stopped.
        s->refresh_angle = 1;
        s->refresh->setAngle(s->refresh_angle);
    }
}

void show_record(PlayerPage* s) {
    const PlayerState& st = player_state();
    s->rec_button_text->setText(plain(tr(st.recording ? "保存" : "开始录音")));
    s->parts.rec_time->setText(st.recording ? clock_text(st.minutes, st.seconds) : QString("00:00"));
}

void show_bt(PlayerPage* s) {
    const PlayerState& st = player_state();
    s->parts.bt_state->setText(plain(tr(st.bt_connected ? "已连接" : "未连接")));
    set_color(s->parts.bt_state, st.bt_connected ? color565(CONNECTED) : QColor(Qt::white));
    s->bt_play->setImage(st.bt_playing ? "res/media/png_icon_pause.png" : "res/media/png_icon_play.png");
}

void show_playing(PlayerPage* s) {
    const bool playing = player_state().playing;
    s->play->setImage(playing ? "res/media/png_icon_pause.png" : "res/media/png_icon_play.png");
    // The disc is told only about a real change, so a repeated notice with the same state does not
    // start or stop it again.
    if (playing != s->parts.disc->playing())
        playing ? spin_disc_play(s->parts.disc) : spin_disc_stop(s->parts.disc);
}

void show_source(PlayerPage* s) {
    const int code = player_state().shown_code;
    auto it = s->panel_of.find(code);
    // A source code without a panel of its own falls back to the stick panel, so the stack always
    // has something to show.
    view_stack_show(s->panels, it != s->panel_of.end() ? it->second : s->parts.usb_panel);
    const int row = player_source_row(code);
    // A code that has no row in the drop-down leaves the previous choice displayed.
    if (row >= 0) s->parts.source->setSelected(row);
}

void show_owner(PlayerPage* s) {
    s->busy->setVisible(player_state().busy);
    // Raised above its siblings, since it has to cover the whole page and take the taps meant for
    // the controls.
    if (player_state().busy) s->busy->raise();
}

// Several bits may be set in one call, and the order of the tests counts. The library is rebuilt
// before follow() runs, because follow() selects rows in the lists that the rebuild has just
// cleared and filled. After a rebuild, file_added finds the folder counts equal and adds no second
// row.
void changed(unsigned what) {
    PlayerPage* s = g_page;
    if (!s) return;
    if (what & PLAYER_CHG_LIBRARY) rebuild_library(s);
    if (what & PLAYER_CHG_FILE_ADDED) file_added(s);
    if (what & PLAYER_CHG_FOLLOW) follow(s);
    if (what & PLAYER_CHG_TRACK) show_track(s);
    if (what & PLAYER_CHG_PROGRESS) {
        s->progress->setValue(player_state().progress);
        s->parts.total->setText(clock_text(player_state().total_minutes, player_state().total_seconds));
        s->parts.elapsed->setText(clock_text(player_state().minutes, player_state().seconds));
    }
    if (what & PLAYER_CHG_SCAN) show_scan(s);
    if (what & PLAYER_CHG_OWNER) show_owner(s);
    if (what & PLAYER_CHG_RECORD) show_record(s);
    if (what & PLAYER_CHG_BT) show_bt(s);
    if (what & PLAYER_CHG_PLAYING) show_playing(s);
    if (what & PLAYER_CHG_SOURCE) show_source(s);
}

// --- building ---

MediaButton* side_button(QWidget* parent, const char* image, std::function<void()> fn) {
    auto* b = new MediaButton(parent, image, std::move(fn));
    b->setBackground(BUTTON_BG, PRESSED_BG);
    return b;
}

QWidget* build_library(PlayerPage* s, QWidget* parent) {
    auto* col = new QWidget(parent);
    auto* lay = new QVBoxLayout(col);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    QWidget* bar = box(col, TITLE_BG, 6);
    bar->setFixedHeight(58);
    auto* bar_lay = new QHBoxLayout(bar);
    bar_lay->setContentsMargins(8, 2, 2, 2);
    s->parts.title = label(bar, "/", ui_font_20());
    bar_lay->addWidget(s->parts.title, 1);
    QWidget* counter = box(bar, BUTTON_BG, 4);
    counter->setFixedWidth(64);
    auto* counter_lay = new QVBoxLayout(counter);
    counter_lay->setContentsMargins(2, 0, 2, 0);
    counter_lay->setSpacing(0);
    s->parts.scan_found = label(counter, "0", ui_font_14());
    s->parts.scan_total = label(counter, "0", ui_font_14());
    auto* line = box(counter, 0xFFFF);
    line->setFixedSize(32, 1);
    // Stacks the counter like a fraction: files found so far, a thin line, then the total. The box
    // stays hidden until show_scan sees a scan running.
    for (QWidget* w :
         {static_cast<QWidget*>(s->parts.scan_found), line, static_cast<QWidget*>(s->parts.scan_total)})
        counter_lay->addWidget(w, 0, Qt::AlignHCenter);
    s->parts.scan_box = counter;
    counter->hide();
    bar_lay->addWidget(counter);
    s->refresh = side_button(bar, "res/media/png_icon_refresh.png", [] { player_refresh(); });
    s->refresh->setFixedWidth(54);
    s->refresh->setAngle(s->refresh_angle);
    s->parts.refresh = s->refresh;
    bar_lay->addWidget(s->refresh);
    lay->addWidget(bar);

    QWidget* area = box(col, DARK_BG);
    auto* area_lay = new QVBoxLayout(area);
    area_lay->setContentsMargins(4, 4, 4, 4);
    // Both lists share one layout and just one of them is shown at a time; a hidden widget takes
    // no space, so the visible one fills the area.
    s->parts.folders = file_list_create(area);
    s->parts.files = file_list_create(area);
    for (FileList* l : {s->parts.folders, s->parts.files}) {
        l->setFont(ui_font_20());
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(pal);
        file_list_set_row_height(l, 44);
        QObject::connect(l, &FileList::touched, l, [] { player_browse(); });
        area_lay->addWidget(l);
    }
    s->parts.files->hide();
    // The callback keeps the raw state pointer, which is valid as long as the page holds its
    // state. A tap on a folder only changes the view, while a tap on a file goes to the player.
    file_list_set_callback(s->parts.folders, [s](FileList*, int i, FileListRow*) { open_folder(s, i); });
    file_list_set_callback(s->parts.files,
                           [](FileList*, int, FileListRow* row) { player_file_tap(row->id); });
    lay->addWidget(area, 1);
    return col;
}

QWidget* build_now_playing(PlayerPage* s, QWidget* parent) {
    QWidget* col = box(parent, DARK_BG);
    auto* lay = new QVBoxLayout(col);
    lay->setContentsMargins(12, 12, 12, 0);
    auto* top = new QHBoxLayout;
    s->parts.disc = spin_disc_create(col);
    s->parts.disc->setFixedSize(96, 96);
    top->addWidget(s->parts.disc);
    auto* numbers = new QVBoxLayout;
    s->parts.song_number = label(col, "0", ui_font_24());
    s->parts.song_count = label(col, "0", ui_font_24());
    auto* line = box(col, 0xFFFF);
    line->setFixedSize(44, 1);
    s->parts.badge = label(col, "MP3", ui_font_14());
    s->parts.badge->setAlignment(Qt::AlignCenter);
    // The 14 px radius in the style sheet is half of this 28 px height, which gives the badge
    // fully round ends; change the two together.
    s->parts.badge->setFixedSize(56, 28);
    const QColor badge = color565(BADGE_BG);
    s->parts.badge->setStyleSheet(QString("background: rgb(%1,%2,%3); border-radius: 14px; color: white;")
                                      .arg(badge.red())
                                      .arg(badge.green())
                                      .arg(badge.blue()));
    for (QWidget* w : {static_cast<QWidget*>(s->parts.song_number), line,
                       static_cast<QWidget*>(s->parts.song_count), static_cast<QWidget*>(s->parts.badge)})
        numbers->addWidget(w, 0, Qt::AlignHCenter);
    top->addLayout(numbers, 1);
    lay->addLayout(top, 1);
    auto* times = new QHBoxLayout;
    s->parts.elapsed = label(col, "00:00", ui_font_18());
    s->parts.total = label(col, "00:00", ui_font_18());
    s->parts.total->setAlignment(Qt::AlignRight);
    times->addWidget(s->parts.elapsed, 1);
    times->addWidget(s->parts.total, 1);
    lay->addLayout(times);
    s->progress = new ProgressLine(col);
    s->parts.progress = s->progress;
    lay->addWidget(s->progress);
    QWidget* transport = box(col, TRANSPORT_BG);
    auto* t_lay = new QHBoxLayout(transport);
    // The helper captures locals by reference, which is fine because it is called only while this
    // function runs. The equal stretch gives the three buttons the same width.
    auto transport_button = [&](const char* image, std::function<void()> fn) {
        auto* b = new MediaButton(transport, image, std::move(fn));
        b->setPressedTint(PRESSED_TINT);
        t_lay->addWidget(b, 1);
        return b;
    };
    s->parts.prev = transport_button("res/media/png_icon_prev_song.png", [] { player_prev(); });
    s->play = transport_button("res/media/png_icon_play.png", [] { player_play_pause(); });
    s->parts.play = s->play;
    s->parts.next = transport_button("res/media/png_icon_next_song.png", [] { player_next(); });
    lay->addWidget(transport, 1);
    return col;
}

QWidget* build_usb_panel(PlayerPage* s, QWidget* parent) {
    auto* panel = new QWidget(parent);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    // The leave and paging buttons call player_browse() before they change the list, just as a
    // direct touch on either list does, so every way of browsing reaches the player alike.
    s->leave = side_button(panel, "res/media/png_icon_leave_folder.png", [s] {
        player_browse();
        show_folders(s);
    });
    s->page_up = side_button(panel, "res/media/png_icon_pageup.png", [s] {
        player_browse();
        file_list_page_up(visible_list(s));
    });
    s->page_down = side_button(panel, "res/media/png_icon_pagedown.png", [s] {
        player_browse();
        file_list_page_down(visible_list(s));
    });
    s->repeat = side_button(panel, "res/media/png_icon_repeat_all.png", [] { player_repeat(); });
    for (MediaButton* b : {s->leave, s->page_up, s->page_down, s->repeat}) left->addWidget(b, 1);
    s->parts.leave = s->leave;
    s->parts.page_up = s->page_up;
    s->parts.page_down = s->page_down;
    s->parts.repeat = s->repeat;
    // The stretch factors add up to 100, so they read as percentages of the width left after the
    // spacing: buttons 12, library 51, now playing 37.
    row->addLayout(left, 12);
    row->addWidget(build_library(s, panel), 51);
    row->addWidget(build_now_playing(s, panel), 37);
    return panel;
}

// Returns the outer panel, which goes into the stack, and hands back the layout of the fixed 480
// by 320 box through inner. Callers reach the box itself with parentWidget() on that layout and
// must use it as the parent of their widgets.
QWidget* centred_box(QWidget* parent, QVBoxLayout** inner) {
    auto* panel = new QWidget(parent);
    auto* outer = new QVBoxLayout(panel);
    QWidget* b = box(panel, DARK_BG, 8);
    b->setFixedSize(480, 320);
    *inner = new QVBoxLayout(b);
    (*inner)->setAlignment(Qt::AlignCenter);
    outer->addWidget(b, 0, Qt::AlignCenter);
    return panel;
}

QWidget* build_recorder_panel(PlayerPage* s, QWidget* parent) {
    QVBoxLayout* lay = nullptr;
    QWidget* panel = centred_box(parent, &lay);
    QWidget* b = lay->parentWidget();
    s->parts.rec_status = label(b, plain(tr("就绪")), ui_font_22());
    s->parts.rec_time = label(b, "00:00", ui_font_30());
    auto* button = side_button(b, "", [] { player_record(); });
    button->setFixedSize(200, 64);
    auto* text = label(button, plain(tr("开始录音")), ui_font_20());
    text->setAlignment(Qt::AlignCenter);
    auto* button_lay = new QVBoxLayout(button);
    button_lay->addWidget(text);
    // The label covers the button's face, so it lets mouse events through to the button that
    // handles the click.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    s->rec_button_text = text;
    s->parts.rec_button = button;
    for (QWidget* w : {static_cast<QWidget*>(s->parts.rec_status), static_cast<QWidget*>(s->parts.rec_time),
                       static_cast<QWidget*>(button)})
        lay->addWidget(w, 0, Qt::AlignHCenter);
    return panel;
}

QWidget* build_bt_panel(PlayerPage* s, QWidget* parent) {
    QVBoxLayout* lay = nullptr;
    QWidget* panel = centred_box(parent, &lay);
    QWidget* b = lay->parentWidget();
    s->parts.bt_state = label(b, plain(tr("未连接")), ui_font_22());
    auto* image = new QLabel(b);
    image->setPixmap(res_pixmap(res_path("res/media/img_bluetooth.png")));
    auto* row = new QHBoxLayout;
    row->setSpacing(24);
    auto bt_button = [&](const char* img, std::function<void()> fn) {
        auto* btn = new MediaButton(b, img, std::move(fn));
        btn->setPressedTint(PRESSED_TINT);
        btn->setFixedSize(64, 64);
        row->addWidget(btn);
        return btn;
    };
    s->parts.bt_prev = bt_button("res/media/png_icon_prev_song.png", [] { player_prev(); });
    s->bt_play = bt_button("res/media/png_icon_play.png", [] { player_bt_play_pause(); });
    s->parts.bt_play = s->bt_play;
    s->parts.bt_next = bt_button("res/media/png_icon_next_song.png", [] { player_next(); });
    lay->addWidget(s->parts.bt_state, 0, Qt::AlignHCenter);
    lay->addWidget(image, 0, Qt::AlignHCenter);
    lay->addLayout(row);
    return panel;
}

// A null image gives an empty box, as used for the USB audio source.
QWidget* image_panel(QWidget* parent, const char* image) {
    QVBoxLayout* lay = nullptr;
    QWidget* panel = centred_box(parent, &lay);
    if (image) {
        auto* l = new QLabel(lay->parentWidget());
        l->setPixmap(res_pixmap(res_path(image)));
        lay->addWidget(l, 0, Qt::AlignCenter);
    }
    return panel;
}

// Runs when the page is created and again each time it is shown, so a language changed in between
// is picked up.
void retranslate(PlayerPage* s) {
    s->leave->setCaption(plain(tr("后退")));
    s->page_up->setCaption(plain(tr("上一页")));
    s->page_down->setCaption(plain(tr("下一页")));
    static const std::map<int, const char*> names = {
        {SOURCE_STICK, "U盘播放"},     {SOURCE_RECORDER, "录音"}, {SOURCE_BLUETOOTH, "蓝牙"},
        {SOURCE_USB_AUDIO, "USB声卡"}, {SOURCE_SPDIF, "同轴"},    {SOURCE_OPTICAL, "光纤"}};
    QStringList options;
    for (int r = 0; r < PLAYER_SOURCE_ROWS; ++r) {
        auto it = names.find(player_source_code(r));
        // Options are listed in row order, the same rows player_select_row receives, so the
        // position decides the source and not the text. A code missing from the table still gets
        // an entry, which keeps the later rows in place.
        options << plain(tr(it != names.end() ? it->second : "undef"));
    }
    // The selected row is read before the options are replaced and set again afterwards, so that
    // new wording does not change the choice.
    const int selected = s->parts.source->selected();
    s->parts.source->setOptions(options);
    s->parts.source->setSelected(selected);
    s->busy->retranslate();
}

void player_create(PageObj* page, uint16_t) {
    auto state = std::make_unique<PlayerPage>();
    PlayerPage* s = state.get();
    // The page takes ownership before any widget is built; s remains a plain pointer into that
    // state and the lambdas below rely on it.
    page->set_state(std::move(state));
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, color565(PAGE_BG));
    page->setPalette(pal);
    s->parts.page = page;

    auto* lay = new QVBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    auto* header = new QHBoxLayout;
    auto* back = new MediaButton(page, "res/common/img_back.png", go_back);
    back->setPressedTint(BACK_TINT);
    back->setFixedSize(160, 64);
    s->parts.back = back;
    header->addWidget(back);
    s->parts.source = new DropDown(page);
    s->parts.source->setFixedSize(200, 48);
    s->parts.source->setFont(ui_font_18());
    QObject::connect(s->parts.source, &DropDown::chosen, page, [](int row) { player_select_row(row); });
    header->addWidget(s->parts.source);
    header->addStretch(1);
    lay->addLayout(header);

    s->panels = view_stack_create(page);
    s->parts.usb_panel = build_usb_panel(s, s->panels);
    s->parts.recorder_panel = build_recorder_panel(s, s->panels);
    s->parts.bt_panel = build_bt_panel(s, s->panels);
    const std::pair<int, QWidget*> panels[] = {
        {SOURCE_STICK, s->parts.usb_panel},
        {SOURCE_RECORDER, s->parts.recorder_panel},
        {SOURCE_BLUETOOTH, s->parts.bt_panel},
        {SOURCE_USB_AUDIO, image_panel(s->panels, nullptr)},
        {SOURCE_OPTICAL, image_panel(s->panels, "res/media/img_optical.png")},
        {SOURCE_SPDIF, image_panel(s->panels, "res/media/img_coaxial.png")},
    };
    for (const auto& [code, w] : panels) {
        // The stick panel is the one left showing at first, until show_source picks another.
        if (code != SOURCE_STICK) w->hide();
        view_stack_add(s->panels, w);
        s->panel_of[code] = w;
    }
    lay->addWidget(s->panels, 1);

    s->busy = new BusyNotice(page, go_back);
    s->busy->hide();
    s->parts.busy = s->busy;
    s->refresh_spin.setInterval(REFRESH_TICK_MS);
    QObject::connect(&s->refresh_spin, &QTimer::timeout, page, [s] {
        // Wraps at a full turn: from 1 the angle goes 151, 301 and on to 3451, then back to 1.
        // That is 24 ticks of 80 ms, or 1.92 seconds per turn.
        s->refresh_angle = (s->refresh_angle + REFRESH_STEP) % 3600;
        s->refresh->setAngle(s->refresh_angle);
    });
    retranslate(s);
    // Set before the callback and player_attach(), since changed() drops every notice while g_page
    // is null and the first ones would be lost.
    g_page = s;
    QObject::connect(page, &QObject::destroyed, [s] {
        // The comparison keeps an old page that is destroyed late from clearing a newer page's
        // pointer. s is only compared and not followed, because the state may already be freed at
        // this point.
        if (g_page == s) g_page = nullptr;
    });
    player_view().changed = changed;
    player_attach();
}

void player_on_show(PageObj*) {
    PlayerPage* s = g_page;
    if (!s) return;
    retranslate(s);
    toast_hide();
    player_show();
    // Comes after player_show(), so the notice reflects the owner state as it stands after that
    // call, even if no owner notice was sent.
    show_owner(s);
}

void player_on_hide(PageObj*) {
    // The drop-down is closed along with the page so that its list does not stay open over the
    // next one.
    if (g_page) g_page->parts.source->close();
    player_hide();
}

void player_on_open(PageObj*, int, int code) {
    player_open(code);
}

void page_param(PageObj*, uint16_t id, uint16_t, bool) {
    player_on_param(ParamId(id));
}

const PageInfo player_page_info = {
    .id = PAGE_PLAYER,
    .name = "player",
    .create = player_create,
    .on_hide = player_on_hide,
    .on_show = player_on_show,
    .on_open = player_on_open,
    .on_param = page_param,
};
PAGE_REGISTER(player_page_info);

// As the navigation bar opens it.
const OpenName player_open_name = {"player", -1, -1, [](int) {
                                       PageObj* root = page_root();
                                       if (!root) return;
                                       page_open(root, PAGE_PLAYER);
                                       // page_find comes after page_open so that the page is there
                                       // to be notified. The zero before the last argument reaches
                                       // player_on_open as the code passed to player_open.
                                       page_notify_open(page_find(root, PAGE_PLAYER), 0, 0, false);
                                   }};
OPEN_NAME_REGISTER(player_open_name);

} // namespace

// The pointer refers into the page's state, so callers should fetch it again rather than keep it
// past the life of the page.
const PlayerPageParts* player_page_parts() {
    return g_page ? &g_page->parts : nullptr;
}

// Searches the map backwards, from the panel in view to its source code. After the fallback in
// show_source this gives the stick's code, not the unknown one the model holds; -1 means no page
// or no matching panel.
int player_page_panel_code() {
    if (!g_page) return -1;
    QWidget* cur = view_stack_current(g_page->panels);
    for (const auto& [code, w] : g_page->panel_of)
        if (w == cur) return code;
    return -1;
}

int player_page_progress() {
    return g_page ? g_page->progress->value() : 0;
}

bool player_page_play_shows_pause() {
    // The icon's file name is the only record of what the button shows, so renaming the pause
    // image must keep the "pause.png" ending.
    return g_page && g_page->play->image().endsWith("pause.png");
}
