// The mute groups page ("set_mute_group", id 17): the members of mute groups 1..3 as strip buttons,
// and each group's mute switch.
#pragma once

class Button;

// The page's parts; nullptr / -1 before the page exists.
Button* mute_page_group_button(int group); // "1".."3"
Button* mute_page_mute_button(int group);  // "静音" of group 0..2
Button* mute_page_strip_button(int kind, int index);
Button* mute_page_select_all();
Button* mute_page_clear_all();
int mute_page_current_group();
int mute_page_refreshes(); // redraws of the checked states so far
