#include "app/protocol/safety_snapshot.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "app/base/config.h"
#include "app/base/log.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/scene_codec.h"
#include "app/protocol/scene_disk.h"
#include "app/protocol/scene_job.h"
#include "app/protocol/undo_journal.h"
#include "platform/posix/atomic_file.h"
#include "platform/posix/host_services.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* SUFFIX = ".scn";
constexpr const char* IDENTITY_FILE = "mixer";
constexpr const char* ACTION_NAMES[] = {"recall", "import", "reset", "copy", "send"};

struct Restore {
    bool active = false;
    bool waiting = false;
    bool finished = false;
    std::unique_ptr<SceneContent> content;
    const char* label = "恢复快照";
    std::vector<ParamId> ids; // values written, waiting for their acknowledgement
    int names = 0;
    int given_up = 0;
};

struct Snapshots {
    std::string recall_path;
    bool rename_expected = false;
    Restore restore;
};
Snapshots g;

// A snapshot is only worth keeping when the mirror holds what the mixer holds: a full read that
// completed and has not been started again since. Pages keep reading meters, values and names
// of what they show, which does not make the mirror any less complete.
bool mirror_complete() {
    return dc_read_finished();
}

// The difference to a snapshot is taken once the read after a recall is complete, strip names
// included: they are asked for when the values are complete.
bool mirror_settled() {
    return dc_read_finished() && !dc_name_reads_any();
}

// Local time to the millisecond, never the same or earlier than the stamp before: names sort in
// the order the snapshots were taken even when two come within one millisecond.
std::string time_stamp() {
    static int64_t last_ms = 0;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    int64_t ms = int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    ms = std::max(ms, last_ms + 1);
    last_ms = ms;
    const time_t sec = time_t(ms / 1000);
    tm local{};
    localtime_r(&sec, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    char out[48];
    std::snprintf(out, sizeof out, "%s-%03d", buf, int(ms % 1000));
    return out;
}

// Our files only: a time stamp first, so the names sort by time.
bool is_snapshot_name(const std::string& name) {
    return name.size() > 20 && std::isdigit(static_cast<unsigned char>(name[0])) && name[8] == '-' &&
           name.ends_with(SUFFIX);
}

void keep_newest() {
    const std::vector<std::string> files = snapshot_list();
    std::error_code ec;
    for (size_t i = SNAPSHOT_KEEP; i < files.size(); ++i) fs::remove(files[i], ec);
}

void remove_all_snapshots() {
    std::error_code ec;
    for (const std::string& f : snapshot_list()) fs::remove(f, ec);
    g.recall_path.clear();
}

SceneContent mirror_content(SnapshotAction action) {
    SceneContent c;
    for (ParamId id = 0; id < PARAM_COUNT; ++id) c.values[id] = dc_get(id);
    for (size_t i = 0; i < SCENE_TEXT_COUNT; ++i) c.texts[i] = strip_name_get(int(i));
    c.name = std::string("before ") + ACTION_NAMES[size_t(action)];
    return c;
}

void restore_apply() {
    Restore& r = g.restore;
    r.waiting = false;
    UndoGroup step(r.label);
    for (ParamId id = 0; id < PARAM_COUNT; ++id) {
        if (!param_is_setting(id) || r.content->values[id] == dc_get(id)) continue;
        dc_store(id, r.content->values[id]);
        r.ids.push_back(id);
    }
    for (ParamId id : r.ids) dc_notify(id);
    for (size_t i = 0; i < SCENE_TEXT_COUNT; ++i) {
        if (r.content->texts[i] == strip_name_get(int(i))) continue;
        strip_name_set_notify(int(i), r.content->texts[i].c_str());
        ++r.names;
    }
    r.content.reset();
    log_printf("snapshot restore: %zu values, %d names\n", r.ids.size(), r.names);
}

std::string read_identity(const fs::path& file) {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text;
}

} // namespace

std::string snapshot_dir() {
    const fs::path settings(nativecfg_path());
    return (settings.parent_path() / "snapshots").string();
}

std::string snapshot_take(SnapshotAction action, int scene) {
    // A recall without its snapshot must not offer to undo an earlier recall in its place.
    if (action == SnapshotAction::Recall) g.recall_path.clear();
    if (!mirror_complete()) return {};
    std::error_code ec;
    const fs::path dir = snapshot_dir();
    fs::create_directories(dir, ec);
    const fs::path path = dir / (time_stamp() + "-" + ACTION_NAMES[size_t(action)] + SUFFIX);
    const std::string text =
        scene_file_build(mirror_content(action), scene, cfg::DEVICE_TYPE, cfg::DEVICE_MODEL);
    if (!scene_disk_write(path.string(), text)) {
        log_printf("snapshot %s: not written\n", path.string().c_str());
        return {};
    }
    keep_newest();
    if (action == SnapshotAction::Recall) g.recall_path = path.string();
    return path.string();
}

std::vector<std::string> snapshot_list() {
    std::vector<std::string> out;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(snapshot_dir(), ec))
        if (e.is_regular_file(ec) && is_snapshot_name(e.path().filename().string()))
            out.push_back(e.path().string());
    std::sort(out.begin(), out.end(), std::greater<>());
    return out;
}

const std::string& snapshot_recall_path() {
    return g.recall_path;
}

RestoreStart snapshot_restore_start(const std::string& path) {
    Restore& r = g.restore;
    if ((r.active && !r.finished) || scene_job_busy()) return RestoreStart::Busy;
    if (path.empty()) return RestoreStart::NoSnapshot;
    auto content = std::make_unique<SceneContent>();
    const SceneDiskRead file = scene_disk_read(path);
    if (file.status != SceneDiskStatus::Ok ||
        scene_file_parse(file.text, cfg::DEVICE_TYPE, cfg::DEVICE_MODEL, content.get()).error !=
            SceneFileError::None)
        return RestoreStart::NoSnapshot;
    r = Restore{};
    r.active = true;
    r.content = std::move(content);
    r.label = path == g.recall_path ? "撤销调用" : "恢复快照";
    // Right after a recall the console reads the whole mixer again; the difference is only known
    // once that read is complete.
    if (!mirror_settled()) {
        r.waiting = true;
        return RestoreStart::Waiting;
    }
    restore_apply();
    return RestoreStart::Started;
}

RestoreStart snapshot_undo_recall() {
    return snapshot_restore_start(g.recall_path);
}

RestoreProgress snapshot_restore_poll() {
    Restore& r = g.restore;
    RestoreProgress p;
    if (!r.active) return p;
    if (r.waiting && mirror_settled()) restore_apply();
    p.waiting = r.waiting;
    p.total = int(r.ids.size()) + r.names;
    p.done = r.names +
             int(std::count_if(r.ids.begin(), r.ids.end(), [](ParamId id) { return !dc_send_pending(id); }));
    if (!r.waiting && !r.finished && p.done == p.total) {
        r.finished = true;
        r.given_up = int(std::count_if(r.ids.begin(), r.ids.end(), dc_write_given_up));
    }
    p.finished = r.finished;
    p.active = !r.finished;
    p.given_up = r.given_up;
    return p;
}

void snapshot_mixer_seen(const std::string& name, uint32_t address) {
    std::error_code ec;
    const fs::path dir = snapshot_dir();
    const fs::path file = dir / IDENTITY_FILE;
    const std::string identity = name + "\n" + std::to_string(address) + "\n";
    const std::string stored = read_identity(file);
    const bool renamed = g.rename_expected && stored.ends_with("\n" + std::to_string(address) + "\n");
    g.rename_expected = false;
    if (stored == identity) return;
    if (!stored.empty() && !renamed) {
        log_printf("another mixer: undo steps and snapshots cleared\n");
        undo_clear();
        remove_all_snapshots();
    }
    fs::create_directories(dir, ec);
    // Written aside and renamed over: a half-written identity would read as another mixer at the
    // next start and clear the journal and every snapshot.
    if (!atomic_file_write(file.string(), identity)) log_printf("snapshot: cannot write %s\n", file.c_str());
}

void snapshot_mixer_rename_expected() {
    g.rename_expected = true;
}

void snapshot_reset() {
    g = Snapshots{};
}
