// The shipped content copied into memory and mounted where no folder exists loads the same level
// scene, object for object, as the content folder on disk: every content file (scenes, prefabs,
// levels, value assets, sounds, images) goes through the game's one reader, as it would from a
// phone's APK.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "flow/pref_keys.hpp"
#include "platform/content/files.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/random.hpp"
#include "platform/render/window.hpp"
#include "platform/scene/audio_source.hpp"
#include "platform/scene/drawing.hpp"
#include "platform/scene/screen.hpp"
#include "platform/scene/ui.hpp"
#include "support/game_fixture.hpp"

namespace sf::test {
namespace {

const char* kMemoryRoot = "/springfoot-apk/assets/content";

// Everything a player could see of a loaded scene, one line per object.
std::vector<std::string> Describe(World& world) {
    std::vector<std::string> lines;
    for (const auto& o : world.objects()) {
        if (!o->IsAlive()) continue;
        std::ostringstream line;
        const Vector3 p = o->transform().position();
        line << o->contentId() << " '" << o->name() << "' " << o->activeSelf() << " tag " << o->tag() << " at "
             << p.x << "," << p.y << "," << p.z;
        for (const auto& c : o->components()) {
            line << " [" << c->TypeName();
            if (auto* t = dynamic_cast<Text*>(c.get())) line << " '" << t->GetText() << "'";
            if (auto* i = dynamic_cast<Image*>(c.get()))
                line << " " << i->sprite << " " << i->SpriteSize().x << "x" << i->SpriteSize().y;
            if (auto* a = dynamic_cast<AudioSource*>(c.get())) line << " " << (a->clip() ? a->clip()->Name() : "-");
            line << "]";
        }
        lines.push_back(line.str());
    }
    return lines;
}

struct Loaded {
    std::vector<std::string> scene;
    std::string frame;  // the PNG of the frame drawn
    std::vector<std::string> errors;
    int buildIndex = -1;
};

Loaded LoadLevel(const std::string& folder, int savedLevel) {
    Loaded out;
    Log::SetTerminalEnabled(false);
    Log::SetSink([&](LogLevel l, std::string_view t) {
        if (l == LogLevel::Error) out.errors.emplace_back(t);
    });
    {
        GameFixture f;
        Random::Seed(1);
        std::string error;
        WindowOptions options;
        options.headless = true;
        options.width = 270;
        options.height = 480;
        std::unique_ptr<Window> window = Window::Create(options, &error);
        EXPECT_NE(window, nullptr) << error;
        DrawingSystem* drawing = f.rt.FindSystem<DrawingSystem>();
        EXPECT_TRUE(f.rt.OpenContent(folder, &error)) << error;
        if (window && drawing) drawing->AttachWindow(window.get());
        f.store.Set(PrefKeys::LEVEL, savedLevel);
        EXPECT_TRUE(f.rt.LoadScene(0, &error)) << error;
        f.Frames(3);  // the start-up scene opens the level scene at the end of its first frame
        out.buildIndex = f.rt.ActiveBuildIndex();
        out.scene = Describe(f.rt.world());
        const std::filesystem::path png = std::filesystem::temp_directory_path() /
            ("springfoot-memory-frame-" + std::to_string(::getpid()) + ".png");  // runs side by side must not share it
        if (window && window->SaveScreenshot(png, &error)) files::Read(png, out.frame, &error);
        std::filesystem::remove(png);
        if (drawing) drawing->AttachWindow(nullptr);
    }
    Log::SetSink({});
    Log::SetTerminalEnabled(true);
    return out;
}

TEST(ContentFromMemory, LoadsTheSameLevelAsTheFolderOnDisk) {
    auto apk = std::make_shared<files::MemoryFolder>();
    std::string error;
    ASSERT_TRUE(apk->AddFolderFromDisk(SF_CONTENT_DIR, &error)) << error;
    files::Mount(kMemoryRoot, apk);
    ASSERT_FALSE(std::filesystem::exists(kMemoryRoot));

    for (int level : {0, 3}) {
        SCOPED_TRACE("saved level " + std::to_string(level));
        const Loaded disk = LoadLevel(SF_CONTENT_DIR, level);
        const std::uint64_t readsBefore = apk->Reads();
        const Loaded memory = LoadLevel(kMemoryRoot, level);
        EXPECT_EQ(memory.buildIndex, level + 1);
        EXPECT_EQ(memory.buildIndex, disk.buildIndex);
        EXPECT_TRUE(disk.errors.empty()) << disk.errors.front();
        EXPECT_TRUE(memory.errors.empty()) << memory.errors.front();
        // Project, build, the two scenes, their prefabs, levels, assets and sounds came from memory.
        EXPECT_GT(apk->Reads() - readsBefore, 20u);
        ASSERT_EQ(memory.scene.size(), disk.scene.size());
        for (std::size_t i = 0; i < disk.scene.size(); ++i) EXPECT_EQ(memory.scene[i], disk.scene[i]);
        // And it looks the same: the art and the font came from memory too.
        EXPECT_FALSE(disk.frame.empty());
        EXPECT_TRUE(memory.frame == disk.frame) << "the frames drawn differ";
    }
    files::Unmount(kMemoryRoot);
}

}  // namespace
}  // namespace sf::test
