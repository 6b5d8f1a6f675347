#pragma once
// A content folder that a test writes for itself (file name -> text), with a small project and
// a build list of the test's choosing; removed when the test ends.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace sf::test {

class TempContent {
public:
    // `scenes` is the build list (scene file per build index); `files` the scene texts.
    TempContent(const std::vector<std::string>& scenes, const std::map<std::string, std::string>& files) {
        static int n = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("springfoot-flow-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::remove_all(root_);
        std::string build = R"({"scenes": [)";
        for (std::size_t i = 0; i < scenes.size(); ++i) build += (i ? ", \"" : "\"") + scenes[i] + "\"";
        build += "]}";
        std::map<std::string, std::string> all = {
            {"project.json", R"({"layers": ["Default", "", "", "", "", "UI"], "tags": []})"},
            {"build.json", build},
        };
        for (auto& [k, v] : files) all[k] = v;
        for (auto& [name, text] : all) {
            std::filesystem::create_directories((root_ / name).parent_path());
            std::ofstream(root_ / name) << text;
        }
    }
    ~TempContent() { std::filesystem::remove_all(root_); }
    TempContent(const TempContent&) = delete;
    const std::filesystem::path& path() const { return root_; }

private:
    std::filesystem::path root_;
};

// The start-up scene: a save store and a loader with the given settings.
inline std::string StartUpScene(bool loadInOneScene, int levelsCount) {
    return R"({"objects": [
      {"id": "saveData", "components": [{"type": "SaveData"}]},
      {"id": "loader", "components": [{"type": "LevelLoader", "loadInOneScene": )" +
           std::string(loadInOneScene ? "true" : "false") + R"(, "levelsCount": )" + std::to_string(levelsCount) +
           "}]}]}";
}

}  // namespace sf::test
