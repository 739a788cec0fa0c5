// Page "player" (id 9): the media unit's front end. The source drop-down and one panel per source
// (USB stick library and transport, recorder, Bluetooth, USB audio, optical, coaxial), the busy
// notice while another client holds the player. The logic lives in app/protocol/media_player.h;
// this page draws its state and forwards the operator's touches.
#pragma once

class DropDown;
class FileList;
class QLabel;
class QWidget;
class SpinDisc;

// The page's parts, for tests and screenshots; nullptr before the page is built.
struct PlayerPageParts {
    QWidget* page = nullptr;
    QWidget* busy = nullptr;
    QWidget* back = nullptr;
    DropDown* source = nullptr;
    QWidget* usb_panel = nullptr;
    QWidget* recorder_panel = nullptr;
    QWidget* bt_panel = nullptr;
    // USB stick panel
    QWidget *leave = nullptr, *page_up = nullptr, *page_down = nullptr, *repeat = nullptr, *refresh = nullptr;
    QLabel* title = nullptr;
    QWidget* scan_box = nullptr;
    QLabel *scan_found = nullptr, *scan_total = nullptr;
    FileList *folders = nullptr, *files = nullptr;
    SpinDisc* disc = nullptr;
    QLabel *song_number = nullptr, *song_count = nullptr, *badge = nullptr, *elapsed = nullptr,
           *total = nullptr;
    QWidget* progress = nullptr;
    QWidget *prev = nullptr, *play = nullptr, *next = nullptr;
    // recorder
    QLabel *rec_status = nullptr, *rec_time = nullptr;
    QWidget* rec_button = nullptr;
    // Bluetooth
    QLabel* bt_state = nullptr;
    QWidget *bt_prev = nullptr, *bt_play = nullptr, *bt_next = nullptr;
};
const PlayerPageParts* player_page_parts();
// The shown panel's source code (2, 5, 6, 9, 10, 0x20A); -1 before the page is built.
int player_page_panel_code();
int player_page_progress(); // 0..100
bool player_page_play_shows_pause();
