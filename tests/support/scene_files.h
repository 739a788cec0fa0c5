// Scene files on disk for tests: good ones written as the console writes them, and the table of
// damaged and foreign ones every reader must refuse, each with the error it is refused for.
#pragma once

#include <string>
#include <vector>

#include "app/protocol/scene_codec.h"

// A private folder under the test temp folder, removed with everything in it when destroyed.
class SceneFileDir {
public:
    explicit SceneFileDir(const std::string& tag);
    ~SceneFileDir();
    SceneFileDir(const SceneFileDir&) = delete;
    SceneFileDir& operator=(const SceneFileDir&) = delete;

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // The scene as the console's export writes it (scrambled), exported from scene `num`.
    std::string write(const std::string& name, const SceneContent& c, int num = 3) const;
    // The bytes as they are.
    std::string write_raw(const std::string& name, const std::string& bytes) const;

private:
    std::string dir_;
};

struct DamagedSceneFile {
    const char* name;  // what is wrong, for failure messages
    std::string path;  // in the folder; "missing file" names a file that does not exist
    const char* error; // scene_file_error_name of the reason
};
// Built from a good file of `base`.
std::vector<DamagedSceneFile> damaged_scene_files(const SceneFileDir& dir, const SceneContent& base);

// Every parameter at its default, the strip names empty, the scene name given.
SceneContent default_scene(const std::string& name);
