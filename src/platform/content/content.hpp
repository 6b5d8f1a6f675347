#pragma once
// The content folder: project settings, the build's scene list, scenes, prefabs and value
// assets, all JSON written by hand (see docs/content-format.md). Bad content is refused with a
// message that names the file, the object and the field; a refused scene never half-loads.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/reflect.hpp"
#include "platform/core/layers.hpp"
#include "platform/core/math.hpp"

namespace sf {

class World;
class GameObject;

struct ProjectSettings {
    std::array<std::string, kLayerCount> layerNames{};
    // Bit b of collisionMasks[a] set: layers a and b collide.
    std::array<std::uint32_t, kLayerCount> collisionMasks{};
    std::vector<std::string> tags;
    Vector3 gravity{0, -9.81f, 0};
    float fixedStep = 0.02f;
    float maximumDeltaTime = 1.f / 3.f;
    int referenceWidth = 1080;
    int referenceHeight = 1920;
    std::string font;  // path relative to the content folder; empty: the system's DejaVu

    int LayerIndex(std::string_view name) const;  // -1 when unknown
    std::uint32_t LayerMask(std::initializer_list<std::string_view> names) const;
    bool HasTag(std::string_view tag) const;
};

// What refused content: nothing, the content itself, or a file it names (art, a font, a sound)
// that is missing or cannot be read.
enum class ContentFault : std::uint8_t { None, Content, File };

class ContentLibrary {
public:
    ContentLibrary();
    ~ContentLibrary();

    // Reads project.json and build.json and checks every scene of the build exists.
    bool Open(const std::filesystem::path& folder, std::string* error);
    const std::filesystem::path& folder() const { return folder_; }
    const ProjectSettings& project() const { return project_; }

    int SceneCount() const { return static_cast<int>(buildScenes_.size()); }
    const std::string& ScenePath(int buildIndex) const { return buildScenes_.at(buildIndex); }

    // Makes the objects of a scene file without making them live: on success `out` holds
    // every object, ready for World::Adopt. On failure nothing is left behind.
    bool BuildScene(const std::string& relativePath, World& world,
                    std::vector<std::unique_ptr<GameObject>>& out, std::string* error);
    // Copies an object made from content (its current pose, content values, components and
    // children). References inside the copied subtree point at the copies.
    bool BuildCopy(GameObject& original, World& world, std::vector<std::unique_ptr<GameObject>>& out,
                   std::string* error);

    // What refused the last Open, BuildScene or BuildCopy that failed (None after one that
    // succeeded).
    ContentFault lastFault() const { return lastFault_; }

    // Forgets the files read so far (scenes, prefabs, level maps, tilesets): the next scene built
    // reads them from disk again. Value assets keep their values.
    void ForgetFiles();

    // A value asset by name (content/assets/NAME.json), loaded once and shared.
    Asset* GetAsset(const std::string& name, std::string* error);
    // The file of a path relative to the folder. Paths read from content were checked with
    // PathProblem when the file was read (fields registered with Path()); code may name any file.
    std::filesystem::path Resolve(const std::string& relativePath) const { return folder_ / relativePath; }
    // Why content may not name this path, or empty when it may: a content path is relative to
    // the content folder, written with '/', and has no ".." part, so it never leaves the folder.
    static std::string PathProblem(std::string_view relativePath);

    struct Impl;

private:
    friend class LoadContext;
    // project.json into project_, step by step; throws what it finds wrong.
    void ReadProject(const std::filesystem::path& folder);

    std::unique_ptr<Impl> impl_;
    std::filesystem::path folder_;
    ProjectSettings project_;
    std::vector<std::string> buildScenes_;
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> assets_;
    ContentFault lastFault_ = ContentFault::None;
};

}  // namespace sf
