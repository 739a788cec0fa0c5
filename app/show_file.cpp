/*
 * Keeps the one open show in g_show and moves it between the datacenter and a held copy, depending
 * on whether a mixer address is set. Opening and creating both end in start, which picks the
 * place. Saving, the modified check and detaching all read the show through show_content, so they
 * work the same in either place. show_detach has to run while the datacenter still holds the show,
 * and show_attach only acts once device_ip is 0.
 */
#include "app/show_file.h"

#include <memory>

#include "app/base/config.h"
#include "app/protocol/dc_show.h"
#include "app/protocol/defaults.h"
#include "app/protocol/scene_disk.h"
#include "app/protocol/scene_load.h"
#include "app/protocol/show_send.h"
#include "app/protocol/transport.h"

namespace {

// While `where` is not None, saved is set; held is set exactly while `where` is Held. The
// functions below dereference both on the strength of this.
struct Show {
    ShowWhere where = ShowWhere::None;
    std::string path;
    int num = 0; // the file's scene number, written back unchanged
    // The file as opened or last saved; the show itself while it is held.
    std::unique_ptr<SceneContent> saved, held;
};
Show g_show;

bool same_show(const SceneContent& a, const SceneContent& b) {
    if (a.name != b.name || a.texts != b.texts) return false;
    for (ParamId id = 0; id < PARAM_COUNT; ++id)
        if (param_is_setting(id) && a.values[id] != b.values[id]) return false;
    return true;
}

void start(const SceneContent& c, const std::string& path, int num) {
    g_show.path = path;
    g_show.num = num;
    g_show.saved = std::make_unique<SceneContent>(c);
    if (device_ip == 0) {
        g_show.where = ShowWhere::Datacenter;
        g_show.held.reset();
        dc_show_load(c);
    } else {
        g_show.where = ShowWhere::Held;
        g_show.held = std::make_unique<SceneContent>(c);
    }
}

} // namespace

void show_reset() {
    g_show = Show{};
}

ShowWhere show_where() {
    return g_show.where;
}

const std::string& show_path() {
    return g_show.path;
}

std::string show_file_name() {
    const size_t slash = g_show.path.find_last_of('/');
    return slash == std::string::npos ? g_show.path : g_show.path.substr(slash + 1);
}

SceneContent show_content() {
    if (g_show.where == ShowWhere::None) return SceneContent{};
    if (g_show.where == ShowWhere::Held) return *g_show.held;
    // Starting from the saved copy keeps the scene name and the words that are not settings; only
    // settings and strip names are taken live.
    SceneContent c = *g_show.saved;
    SceneContent live;
    dc_show_take(&live);
    for (ParamId id = 0; id < PARAM_COUNT; ++id)
        if (param_is_setting(id)) c.values[id] = live.values[id];
    c.texts = live.texts;
    return c;
}

bool show_modified() {
    if (g_show.where == ShowWhere::None) return false;
    return !same_show(show_content(), *g_show.saved);
}

SceneFileInfo show_open(const std::string& path) {
    auto c = std::make_unique<SceneContent>();
    SceneFileInfo info = scene_file_load(path, c.get());
    // g_show is not touched until the file has loaded without error.
    if (info.error == SceneFileError::None) start(*c, path, info.num);
    return info;
}

void show_new() {
    auto c = std::make_unique<SceneContent>();
    defaults_fill(c->values.data(), c->values.size());
    // start decides the place here too: with a mixer address set, the new show is held.
    start(*c, "", 0);
}

bool show_save_as(const std::string& path, std::string* error) {
    if (g_show.where == ShowWhere::None) {
        if (error) *error = "no show is open";
        return false;
    }
    if (path.empty()) {
        if (error) *error = "no file name";
        return false;
    }
    // Taken once, so the content written and the new reference for show_modified are the same. A
    // failed write returns before path or saved change.
    const SceneContent c = show_content();
    if (!scene_disk_write(path, scene_file_build(c, g_show.num, cfg::DEVICE_TYPE, cfg::DEVICE_MODEL))) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    g_show.path = path;
    *g_show.saved = c;
    return true;
}

bool show_save(std::string* error) {
    return show_save_as(g_show.path, error);
}

void show_detach() {
    if (g_show.where != ShowWhere::Datacenter) return;
    // The content is taken before `where` changes, because show_content chooses its source by
    // `where`.
    g_show.held = std::make_unique<SceneContent>(show_content());
    g_show.where = ShowWhere::Held;
}

void show_attach() {
    if (g_show.where != ShowWhere::Held || device_ip != 0) return;
    dc_show_load(*g_show.held);
    g_show.held.reset();
    g_show.where = ShowWhere::Datacenter;
}
