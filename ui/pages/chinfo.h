// The channel info panel ("chinfo", id 12): a card for every input and effect return of the fader
// layers with its send to one destination (an output bus or an effect unit), its meters, and a tap
// that opens the source's page. The output page and the effects page each keep their own copy in
// their floating host; each copy is reached through its owner's host.
#pragma once

#include <cstdint>

class ChinfoCard;
class PageObj;
class QWidget;

inline constexpr uint16_t PAGE_CHINFO = 12;
inline constexpr uint16_t CHINFO_INPUT_COLOR = 0x8430;
inline constexpr uint16_t CHINFO_FX_COLOR = 0xF567;

// A copy's parts (tests, screenshots); page is the copy shown in an owner's host.
int chinfo_card_count(PageObj* page);
ChinfoCard* chinfo_card(PageObj* page, int i);
// The source of card i: (kind << 8) | index; -1 outside the cards.
int chinfo_card_source(PageObj* page, int i);
QWidget* chinfo_back_button(PageObj* page);
// The destination a copy shows: (kind << 8) | index; -1 before it was opened.
int chinfo_owner(PageObj* page);
