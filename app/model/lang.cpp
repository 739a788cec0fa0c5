/*
 * Translates the program's Chinese source texts by looking them up in the table of the current
 * language. The Chinese text is itself the key, so a phrase that is not found can still be shown
 * as it stands. lang_init has to run first: it registers the language list and then selects the
 * configured language, and until then tr hands back its argument. The list, the current language
 * and the English flag live in one shared state that tr_reset clears. Tables and lists have no
 * stored length; each ends at a null entry.
 */
#include "app/model/lang.h"

#include "platform/posix/host_services.h"

#include <cstring>

// Rows whose English text is null have no translation: their keys already carry both languages
// ("导出场景成功!: EXPORT SCENE SUCCESS!"), so an operator reading English still sees the message
// rather than an empty toast.
const Phrase LANG_EN_PHRASES[] = {
    {"主页", "HOME"},
    {"分层%d", "LAYER%d"},
    {"推子层", "LAYER"},
    {"辅助输出", "AUX"},
    {"多媒体", "MEDIA"},
    {"系统设置", "SYSTEM"},
    {"进入", "ENTER"},
    {"静音", "MUTE"},
    {"监听", "SOLO"},
    {"开", "ON"},
    {"关", "OFF"},
    {"噪声门", "GATE"},
    {"阈值", "THRESHOLD"},
    {"限幅", "COMPRESSOR"},
    {"比例", "RATIO"},
    {"启动时间", "ATTACK"},
    {"释放时间", "RELEASE"},
    {"高通", "HP"},
    {"低通", "LP"},
    {"效果", "EFFECT"},
    {"参数1", "PARAM1"},
    {"参数2", "PARAM2"},
    {"选择效果", "SELECT"},
    {"主输出(左)", "MAIN(L)"},
    {"主输出(右)", "MAIN(R)"},
    {"辅助输出5", "AUX5"},
    {"取消", "CANCEL"},
    {"确认", "OK"},
    {"复位", "RESET"},
    {"直通", "BYPASS"},
    {"效果(用户%d)", "EFF(USER%d)"},
    {"效果%d", "EFF%d"},
    {"链接%d&%d", "LINK%d&%d"},
    {"链接会把本通道的设置复制到%s,\n包括+48V幻象电源. 确认链接?",
     "Linking copies this channel's settings to %s,\nphantom power (+48V) included. Link?"},
    {"噪声门／限幅", "GATE/COMP"},
    {"重命名/图标", "RENAME\nICON"},
    {"重命名", "RENAME"},
    {"全部取消", "CLEAR"},
    {"前置增益", "GAIN"},
    {"平衡", "PAN"},
    {"相位", "PHASE"},
    {"辅助输出%d", "AUX%d"},
    {"加载失败！", "Load fail!"},
    {"加载中...", "Loading..."},
    {"密码至少要8个字符!", "Password must be at least 8 characters!"},
    {"保存成功!\n重启设备后生效!", "Configuration saved!\nTake effect after reboot!"},
    {"有线网线", "LAN"},
    {"自动获得IP地址", "Obtain an IP address automatically"},
    {"IP地址:", "IP address:"},
    {"子网掩码:", "Subnet mask:"},
    {"默认网关:", "Gateway:"},
    {"DNS服务器:", "DNS:"},
    {"无线网络", "Wireless LAN"},
    {"WIFI名称:", "SSID:"},
    {"WIFI密码:", "Password:"},
    {"WIFI热点列表:", "SSID List:"},
    {"刷新", "Refresh"},
    {"密码:", "Password:"},
    {"警告:\n    如果你设置了错误的网络参数, 你将无法连接此设备.\n    "
     "但是你可以长按设备的复位键直至LED快速闪烁来重置网络配置.",
     "Warning:\n    If you set incorrect network parameters, you will not be able to connect to this "
     "device.\n    However, you can reset the network parameters to default by holding down the reset button "
     "on the device until the LED flashes rapidly."},
    {"我知道了!", "I got it!"},
    {"延时", "DELAY"},
    {"移频", "FBC"},
    {"关", "OFF"},
    {"输入", "INPUT"},
    {"辅助输出群组", "AUX VOL LINK"},
    {"耳机音量: %s", "Phone: %s"},
    {"后退", "BACK"},
    {"上一页", "Pg Up"},
    {"下一页", "Pg Dn"},
    {"U盘播放", "PLAYER"},
    {"录音", "RECORDER"},
    {"蓝牙", "BLUETOOTH"},
    {"USB声卡", "USB AUDIO"},
    {"光纤", "OPTICAL"},
    {"同轴", "COAX"},
    {"就绪", "READY"},
    {"开始录音", "START"},
    {"保存", "SAVE"},
    {"未连接", "DISCONNECTED"},
    {"多媒体播放器正在被其他客户端使用中.",
     "The multimedia player is currently being used by another client."},
    {"已连接", "CONNECTED"},
    {"密码不能大于8个字符.", "Password length must not exceed 8 characters."},
    {"密码不能包含空格.", "Password cannot contain spaces."},
    {"两次输入的密码不一致. 请重试.", "Passwords do not match. Please try again."},
    {"修改密码", "Change Password"},
    {"当前密码:", "Current Password:"},
    {"新密码:", "New Password:"},
    {"确认密码:", "Confirm Password:"},
    {"锁定", "Lock"},
    {"解锁", "Unlock"},
    {"正在恢复出厂设置.\n请稍候...(%u)", "Factory reset in progress...\nPlease wait for a few seconds.(%u)"},
    {"确认要恢复出厂设置?", "Restore Factory Settings?"},
    {"正在恢复出厂设置.\n请稍候.", "Factory reset in progress...\nPlease wait a moment."},
    {"复制完成！", "Copy finished!"},
    {"正在复制...", "Copying..."},
    {"输入通道", "Input"},
    {"源通道", "Source"},
    {"目标通道", "Target"},
    {"复制", "Copy"},
    {"输出通道", "Output"},
    {"编组%d", "Group%d"},
    {"效果通道", "Effect"},
    {"调用成功!", "Call success!"},
    {"调用失败!", "Call fail!"},
    {"保存成功!", "Save success!"},
    {"保存失败!", "Save fail!"},
    {"调用模式%d...", "Calling mode%d..."},
    {"保存到模式%d...", "Saving to mode%d..."},
    {"请选择一个场景模式!", "Please select a scene!"},
    {"导出场景成功!: EXPORT SCENE SUCCESS!", nullptr},
    {"导出场景失败!: EXPORT SCENE FAIL!:", nullptr},
    {"导入场景成功!: IMPORT SCENE SUCCESS!:", nullptr},
    {"导入场景失败!: IMPORT SCENE FAIL!:", nullptr},
    {"导入到场景%d...: IMPORT TO SCENE %d...:", nullptr},
    {"导入失败!: IMPORT FAIL!:", nullptr},
    {"不正确的场景模式文件!: WRONG SCENE FILE!:", nullptr},
    {"不正确的设备码!: WRONG DEVICE CODE!:", nullptr},
    {"从场景%d导出...: EXPORT FROM SCENE %d...:", nullptr},
    {"导入", "Import"},
    {"导出", "Export"},
    {"当前模式: %d", "Current mode: %d"},
    {"模式%d", "Mode%d"},
    {"修改名称", "Rename"},
    {"调用模式", "Call"},
    {"保存模式", "Save"},
    {"设备名称:", "Device Name:"},
    {"锁定:", "Lock:"},
    {"修改密码...", "Password..."},
    {"恢复出厂设置:", "Factory Reset:"},
    {"重置", "Reset"},
    {"UI版本:", "UI Version:"},
    {"固件版本:", "Firmware:"},
    {"设置", "Setting"},
    {"模式", "Mode"},
    {"静音编组", "Mute Group"},
    {"全选", "Select All"},
    {"取消全选", "Clear All"},
    {"网络", "Network"},
    {"语言", "Language"},
    {"系统", "System"},
    {"通道9/10", "CH9/10"},
    {"通道%d/%d", "CH%d/%d"},
    {"通道%d", "CH%d"},
    {"效果器%d", "FX%d"},
    {"主输出", "MAIN"},
    {"辅助输出5/6", "AUX5/6"},
    {"群组%d", "DCA%d"},
    {"巴特沃斯", "BUTTER\nWORTH"},
    {"贝塞尔", "BESSEL"},
    {"林克-瑞尔", "LINKWITZ\n-RILEY"},
    {"大厅混响", "REVERB HALL"},
    {"房间混响", "REVERB ROOM"},
    {"板式混响", "REVERB PLATE"},
    {"人声混响1", "REVERB VOCAL1"},
    {"人声混响2", "REVERB VOCAL2"},
    {"人声回声1", "VOCAL ECHO1"},
    {"人声回声2", "VOCAL ECHO2"},
    {"延时1", "DELAY1"},
    {"延时2", "DELAY2"},
    {"调制延迟", "MOD.DELAY"},
    {"门限混响", "REVERB GATE"},
    {"音高变化", "PITCH CHANGE"},
    {"合唱", "CHORUS"},
    {"移相", "PHASER"},
    {"镶边", "FLANGE"},
    {"颤音", "TREMOLO"},
    {"早期反射", "EARLY REF."},
    {"人声增强", "VOCAL DOUBLER"},
    {"交响乐", "SYMPHONIC"},
    {"失真", "DISTORTION"},
    {"节拍延时", "TAP DELAY"},
    {"混响预延时", "Rvb PreDly"},
    {"回声延时", "Echo Dly"},
    {"混响延时", "Rvb Dly"},
    {"斜率", "Slope"},
    {"频率", "Freq"},
    {"混响时间", "Rvb Durat."},
    {"回声次数", "Echo Repeat"},
    {"深度", "Depth"},
    {"混合比例", "Rvb Ratio"},
    {"正相", "0"},
    {"反相", "180"},
    {"未定义", "undef"},
    {"您的设备连接出现了问题.\n可能是浏览器使用了过期的缓存数据造成的."
     "\n你可以通过清除浏览器缓存然后重新连接设备来解决此问题.",
     "Your device is experiencing connection issues.\nThis may be due to outdated browser cache.\nYou can "
     "clear your browser cache and try reconnecting to resolve this problem."},
    {"修改密码成功!", "change password success!"},
    {"修改密码失败!", "change password fail!"},
    {"出厂设置已成功恢复! 设备将自动重新启动.",
     "Factory settings restored successfully!\nThe device will restart automatically."},
    {"调用场景%d. 是否继续?", "Call scene %d. Continue?"},
    {"保存场景%d. 是否继续?", "Save scene %d. Continue?"},
    // Ours: the device list's field for a mixer on another subnet.
    {"其他网络上调音台的IP地址", "IP address of a mixer on another network"},
    // Ours: scene jobs refused while another runs, import confirmation, password and reset ends, the
    // device name limit.
    {"场景操作进行中, 请稍候!", "A scene operation is running, please wait!"},
    {"导入到场景%d (%s). 是否继续?", "Import into scene %d (%s). Continue?"},
    {"新密码不能为空.", "The new password cannot be empty."},
    {"设备无应答!", "No answer from the device!"},
    {"恢复出厂设置失败!", "Factory reset failed!"},
    {"恢复出厂设置超时! 请重试.", "Factory reset timed out! Please try again."},
    {"名称不能超过32个字符.", "The name cannot be longer than 32 characters."},
    // Ours: the link indicator's tooltip and the link health panel.
    {"%d个值尚未确认", "%d values not yet confirmed"},
    {"其中%d个从未应答", "%d of them never answered"},
    {"链路状态", "LINK HEALTH"},
    {"往返时间:", "Round trip:"},
    {"中位 %u ms, 最差 %u ms", "median %u ms, worst %u ms"},
    {"数据包/秒:", "Datagrams/s:"},
    {"发送 %.1f, 接收 %.1f", "%.1f sent, %.1f received"},
    {"校验错误:", "CRC errors:"},
    {"帧错误:", "Framing errors:"},
    {"重发:", "Retries:"},
    {"写入失败后回读:", "Writes given up, re-read:"},
    {"未确认的读取:", "Reads unconfirmed:"},
    {"从未应答:", "Never answered:"},
    {"另有%d个", "and %d more"},
    {"距上一帧:", "Since the last frame:"},
    {"%.1f 秒", "%.1f s"},
    {"设备列表", "DEVICES"},
    // Ours: what a copy did, and why network settings were not sent or not saved.
    {"复制未完成: 调音台未确认 %1 个参数", "Copy incomplete: the mixer did not confirm %1 values"},
    {"%1 经立体声链接一并改变", "%1 changed too (stereo link)"},
    {"%1 与源通道链接, 未复制", "%1 is linked with the source: not copied"},
    {"IP地址无效!", "Invalid IP address!"},
    {"子网掩码无效!", "Invalid subnet mask!"},
    {"默认网关无效或不在子网内!", "Gateway invalid or outside the subnet!"},
    {"密码最多63个字符!", "Password must be at most 63 characters!"},
    {"密码只能含英文字母、数字和符号!", "Password may only hold English letters, digits and symbols!"},
    {"调音台未保存: %1", "Not saved by the mixer: %1"},
    {"调音台未应答, 设置可能未保存!", "The mixer did not answer: settings may not be saved!"},
    {"%1 含有换行, 未发送!", "%1 holds a line break: not sent!"},
    {"设置太长, 未发送!", "Settings too long: not sent!"},
    // Ours: show files prepared without the mixer, and sending them to it.
    {"打开文件", "Open file"},
    {"保存文件", "Save file"},
    {"另存为", "Save as"},
    {"发送到调音台", "Send to mixer"},
    {"未命名", "Untitled"},
    {"演出文件: %s", "Show file: %s"},
    {"不保存", "Don't save"},
    {"%s 有未保存的修改. 是否保存?", "%s has unsaved changes. Save them?"},
    {"文件已保存: %s", "File saved: %s"},
    {"保存文件失败! %s", "Saving the file failed! %s"},
    {"无法打开文件: %s", "Cannot open the file: %s"},
    {"与调音台不同: %d 个值, %d 个名称.\n发送到调音台?",
     "Differs from the mixer: %d values, %d names.\nSend to the mixer?"},
    {"与调音台相同, 无需发送.", "Same as the mixer: nothing to send."},
    {"尚未与调音台同步, 请稍候!", "Not yet synchronised with the mixer, please wait!"},
    {"正在发送到调音台... %d/%d", "Sending to the mixer... %d/%d"},
    {"调音台已确认 %d/%d 个值, %d/%d 个名称.", "The mixer confirmed %d of %d values, %d of %d names."},
    {"撤销: %s", "Undo: %s"},
    {"重做: %s", "Redo: %s"},
    {"没有可撤销的操作", "Nothing to undo"},
    {"没有可重做的操作", "Nothing to redo"},
    {"%d个值已在调音台上改变, 未撤销", "%d values were changed at the mixer since: left as they are"},
    {"%d个值已在调音台上改变, 未重做", "%d values were changed at the mixer since: left as they are"},
    {"撤销调用", "Undo recall"},
    {"调用前的设置已保存", "The settings before the recall are kept"},
    {"恢复快照", "Restore snapshot"},
    {"恢复未完成: 调音台未确认 %d 个参数", "Restore incomplete: the mixer did not confirm %d values"},
    {"已恢复调用前的设置", "The settings from before the recall are back"},
    {"正在读取调音台, 请稍候...", "Reading the mixer, please wait..."},
    {"正在恢复 %d/%d", "Restoring %d/%d"},
    {"没有可用的快照", "No snapshot to restore"},
    {"正在恢复, 请稍候", "Restoring, please wait"},
    {"撤销 (Ctrl+Z)", "Undo (Ctrl+Z)"},
    {"重做 (Ctrl+Shift+Z)", "Redo (Ctrl+Shift+Z)"},
    {"幻象电源", "+48V"},
    {"推子", "Fader"},
    {"总线%d发送", "Bus %d send"},
    {"效果%d发送", "FX%d send"},
    {"均衡", "EQ"},
    {"滤波器", "Filter"},
    {"图示均衡", "GEQ"},
    {"成员", "Members"},
    {"静音编组%d", "Mute group %d"},
    {"通道编组%d", "Channel group %d"},
    {"图标", "Icon"},
    {"立体声链接", "Stereo link"},
    {"参数%d", "Parameter %d"},
    {"名称", "Name"},
    {"链接", "Link"},
    {"取消链接", "Unlink"},
    {"全部选择", "Select all"},
    {nullptr, nullptr},
};

namespace {

// Chinese source texts come back unchanged; the one row keeps the table non-empty so that "zh-cn"
// never falls back to the English table.
const Phrase ZH_PHRASES[] = {
    {"主页", "主页"},
    {nullptr, nullptr},
};

// The code is compared exactly with the configured one, so its spelling here has to match the
// stored setting, case included.
const Language LANG_EN = {"en", LANG_EN_PHRASES};
// Nearly every lookup in this language runs past the single row and ends with tr returning the
// source text itself.
const Language LANG_ZH = {"zh-cn", ZH_PHRASES};

// The defaults describe the state before tr_init: no list, no language, and texts passing through
// untranslated.
struct LangState {
    // Points at the caller's array, which is not copied and so must outlive its use here. Its
    // first entry is both the initial language and the one whose table can stand in for a missing
    // one.
    const Language* const* list = nullptr;
    // One of the entries of the list, or null before tr_init.
    const Language* current = nullptr;
    // Kept apart from `current`: lang_init alone sets it from the setting, and a later
    // tr_set_language does not touch it.
    bool english = false;
};
// Its initial values are constants, so it is ready before any dynamic initialiser runs.
LangState g_lang;

} // namespace

// Order matters: tr_init selects the first entry, so English is in force until another code is
// matched. The null at the end stops the search in tr_set_language and must stay last.
const Language* const LANGUAGES[] = {&LANG_EN, &LANG_ZH, nullptr};

// The extra one is the null row that ends the table. Adding or removing a phrase therefore means
// changing LANG_EN_PHRASE_COUNT as well, or the build stops here. The count is of rows, not of
// different keys: "关" stands in the table twice and counts twice.
static_assert(sizeof LANG_EN_PHRASES / sizeof LANG_EN_PHRASES[0] == LANG_EN_PHRASE_COUNT + 1,
              "the English table must hold every phrase");

// Refuses a null or empty list with -1 and leaves the earlier state as it was. On success the
// first language becomes current, even if another one was selected before.
int tr_init(const Language* const* languages) {
    if (!languages || !languages[0]) return -1;
    g_lang.list = languages;
    g_lang.current = languages[0];
    return 0;
}

// Needs a list from tr_init. An unknown code returns -1 and the current language stays, so a
// failed switch never leaves the program without one.
int tr_set_language(const char* code) {
    if (!g_lang.list || !code) return -1;
    for (const Language* const* l = g_lang.list; *l; ++l) {
        // An entry without a code is skipped, since strcmp must not be given a null pointer. The
        // match is exact: "zh" does not select "zh-cn".
        if ((*l)->code && std::strcmp((*l)->code, code) == 0) {
            g_lang.current = *l;
            return 0;
        }
    }
    return -1;
}

// The result is either a text from the table or the argument itself, never a new string. The
// caller frees nothing, but must keep its own text alive as long as it uses the result.
// Placeholders are left for the caller to fill: "分层%d" comes back as "LAYER%d".
const char* tr(const char* text) {
    // Lets a null text come back as null, and makes calls before tr_init or after tr_reset
    // harmless.
    if (!g_lang.current || !text) return text;
    const Phrase* table = g_lang.current->phrases;
    // A language without a table borrows that of the first language. The test is on the pointer,
    // so a table holding nothing but its end row would still count as the language's own. The
    // first language has nothing to borrow from, and its texts then stay as they are.
    if (!table && g_lang.current != g_lang.list[0]) table = g_lang.list[0]->phrases;
    if (!table) return text;
    // Searches from the top, and the first usable row wins. If a key appears twice, a different
    // text in the later row would never be shown. The whole key has to match, line breaks, spaces
    // and punctuation included, so changing a source text means changing its key here too.
    for (const Phrase* p = table; p->key; ++p) {
        // A row with a null text is passed over and the search goes on. With no other row for that
        // key, the key itself is returned below.
        if (p->text && std::strcmp(p->key, text) == 0) return p->text;
    }
    return text;
}

// Gives the code of the language tr uses now, or null before tr_init.
const char* tr_language() {
    return g_lang.current ? g_lang.current->code : nullptr;
}

void lang_init() {
    // Must come before tr_set_language, which fails without a list. It also makes English the
    // language to fall back on.
    tr_init(LANGUAGES);
    // The setting is read into 12 bytes: longer values are cut and then match no language.
    char lang[12] = {};
    // The zeroed buffer is a valid string even if nothing is written to it. "zh-cn" needs 6 bytes
    // with its end, so both known codes fit.
    nativecfg_get_lang(lang, sizeof lang);
    // The result can be ignored: a setting such as "fr" matches nothing and leaves the first
    // language in place.
    tr_set_language(lang);
    g_lang.english = std::strcmp(lang, "en") == 0;
}

// Reports what lang_init read from the setting, for callers that carry both texts themselves, as
// the shortcut table does with its two captions.
bool ui_is_english() {
    return g_lang.english;
}

// Puts back the starting state, flag included. Afterwards tr returns its argument and
// tr_set_language fails until tr_init or lang_init runs again.
void tr_reset() {
    g_lang = LangState{};
}
