/*
 * Holds one checked scene between the choice of a file and the operator's answer; g_content and
 * g_scene are set and cleared together, and a null g_content means nothing is held.
 */
#include "app/protocol/scene_import.h"

#include <memory>

#include "app/protocol/datacenter.h"

namespace {

int g_scene = 0;
std::unique_ptr<SceneContent> g_content; // 5941 values: kept off the stack

} // namespace

SceneFileInfo scene_import_hold(int scene, const SceneDiskRead& file) {
    scene_import_drop();
    auto content = std::make_unique<SceneContent>();
    const SceneFileInfo info = scene_import_prepare(file, content.get());
    if (info.error != SceneFileError::None || scene < 1 || scene > DC_MODE_COUNT) return info;
    g_scene = scene;
    g_content = std::move(content);
    return info;
}

int scene_import_held() {
    return g_content ? g_scene : 0;
}

bool scene_import_offer_ready() {
    return g_content && !scene_job_busy();
}

bool scene_import_confirm() {
    // Starting the job copies the content into the transfer buffers, so it can be dropped right
    // after.
    if (!g_content || !scene_job_import(g_scene, *g_content)) return false;
    scene_import_drop();
    return true;
}

void scene_import_drop() {
    g_content.reset();
    g_scene = 0;
}
