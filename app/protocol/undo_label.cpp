/*
 * Turns a parameter id or an action into the words the operator reads, in the language current at
 * the time of the call. undo_param_label works out two halves from the id's ParamAttr, the owner
 * and the field, and join puts them together. undo_action_label does the same with a strip and an
 * action text the caller supplies. Nothing is kept between calls.
 */
#include "app/protocol/undo_label.h"

#include <cstdio>

#include "app/model/lang.h"
#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/strip_state.h"

namespace {

// Fields first..last of an owner read as `text`; with numbered, "%d" takes field - first + 1.
struct FieldRange {
    uint8_t owner;
    uint8_t first, last;
    const char* text;
    bool numbered;
};

// Ranges include both ends and the first match wins. Input field 15 falls in 13..30 and reads as
// send 3 (15 - 13 + 1). Fields in the gaps, such as input 37 and 38, have no text here and get the
// numbered fallback in undo_param_label.
constexpr FieldRange FIELDS[] = {
    {OWNER_INPUT, 1, 1, "幻象电源", false},       {OWNER_INPUT, 2, 7, "噪声门", false},
    {OWNER_INPUT, 8, 8, "前置增益", false},       {OWNER_INPUT, 9, 9, "相位", false},
    {OWNER_INPUT, 10, 10, "静音", false},         {OWNER_INPUT, 11, 11, "平衡", false},
    {OWNER_INPUT, 12, 12, "推子", false},         {OWNER_INPUT, 13, 30, "总线%d发送", true},
    {OWNER_INPUT, 31, 32, "监听", false},         {OWNER_INPUT, 33, 36, "效果%d发送", true},
    {OWNER_INPUT, 39, 45, "限幅", false},         {OWNER_INPUT, 46, 47, "均衡", false},
    {OWNER_INPUT, 48, 51, "滤波器", false},       {OWNER_INPUT, 52, 71, "均衡", false},
    {OWNER_BUS, 72, 72, "推子", false},           {OWNER_BUS, 74, 74, "静音", false},
    {OWNER_BUS, 84, 85, "监听", false},           {OWNER_BUS, 89, 92, "滤波器", false},
    {OWNER_BUS, 93, 120, "均衡", false},          {OWNER_BUS, 121, 180, "图示均衡", false},
    {OWNER_FX, 181, 181, "推子", false},          {OWNER_FX, 182, 182, "静音", false},
    {OWNER_FX, 183, 200, "总线%d发送", true},     {OWNER_FX, 201, 202, "监听", false},
    {OWNER_FX, 203, 228, "均衡", false},          {OWNER_FX, 229, 234, "效果", false},
    {OWNER_DCA, 236, 236, "推子", false},         {OWNER_DCA, 237, 237, "静音", false},
    {OWNER_DCA, 238, 238, "监听", false},         {OWNER_DCA, 239, 243, "成员", false},
    {OWNER_MUTE_GROUP, 244, 244, "开", false},    {OWNER_MUTE_GROUP, 245, 248, "成员", false},
    {OWNER_CHANNEL_GROUP, 249, 249, "开", false}, {OWNER_CHANNEL_GROUP, 250, 251, "成员", false},
};

// The translated text is itself the printf format, so each translation has to keep exactly one %d.
// Text beyond 63 bytes is cut.
std::string numbered(const char* source, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, tr(source), n);
    return buf;
}

std::string field_text(const ParamAttr& a) {
    for (const FieldRange& r : FIELDS) {
        if (r.owner != a.owner || a.field < r.first || a.field > r.last) continue;
        return r.numbered ? numbered(r.text, a.field - r.first + 1) : std::string(tr(r.text));
    }
    return {};
}

// What the value belongs to: a strip, a group, or nothing (global settings).
std::string owner_text(const ParamAttr& a) {
    switch (a.owner) {
    case OWNER_INPUT:
    case OWNER_FX:
    case OWNER_BUS:
    case OWNER_DCA:
        return undo_strip_label(strip_number(a.owner, a.index));
    case OWNER_MUTE_GROUP:
        // Indexes count from 0 and the display from 1, so index 0 reads as group 1.
        return numbered("静音编组%d", a.index + 1);
    case OWNER_CHANNEL_GROUP:
        return numbered("通道编组%d", a.index + 1);
    default:
        return {};
    }
}

std::string join(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + " " + b;
}

} // namespace

std::string undo_strip_label(int strip) {
    // An unknown strip gives empty text, which join then leaves out together with the space.
    uint8_t kind = 0, index = 0;
    if (!strip_lookup(strip, &kind, &index)) return {};
    return strip_display_name(kind, index);
}

std::string undo_param_label(ParamId id) {
    // Icon ids map straight to a strip, so they are answered before the attribute lookup and never
    // reach FIELDS.
    if (const int strip = strip_of_icon_param(id); strip >= 0)
        return join(undo_strip_label(strip), tr("图标"));
    if (id == PARAM_INPUT_LINKS || id == PARAM_BUS_LINKS) return tr("立体声链接");
    const ParamAttr a = param_attr(id);
    std::string field = field_text(a);
    // An id outside the ranges in FIELDS still gets a label, made from its number.
    if (field.empty()) field = numbered("参数%d", id);
    return join(owner_text(a), field);
}

std::string undo_action_label(const char* action, int strip) {
    return join(strip >= 0 ? undo_strip_label(strip) : std::string(), tr(action));
}
