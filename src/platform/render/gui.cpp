#include "platform/render/gui.hpp"

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cmath>

#include "platform/render/sdl_internal.hpp"

namespace sf {
namespace {

constexpr float kPadding = 2.f;
constexpr float kHeadlessFrameSeconds = 1.f / 60.f;

// Makes a context current for the length of a call and puts the previous one back.
class ContextScope {
public:
    explicit ContextScope(ImGuiContext* ctx) : previous_(ImGui::GetCurrentContext()) {
        ImGui::SetCurrentContext(ctx);
    }
    ~ContextScope() { ImGui::SetCurrentContext(previous_); }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    ImGuiContext* previous_;
};

}  // namespace

struct Gui::Impl {
    ImGuiContext* context = nullptr;
    SDL_Window* window = nullptr;  // null when headless: no SDL platform back-end
    Renderer::Impl* renderer = nullptr;
    bool platformBackend = false;
    bool rendererBackend = false;
    bool inFrame = false;
    // Whether the overlay has shown a line yet. Until it has, its frames cost nothing: the
    // font atlas is not built nor its texture made, and it hears no events (which it would
    // only queue up). From its first line on, it runs every frame.
    bool shown = false;
    float cursorY = kPadding;  // where the next overlay line goes

    ~Impl() {
        if (!context) return;
        ImGuiContext* previous = ImGui::GetCurrentContext();
        ImGui::SetCurrentContext(context);
        if (inFrame) ImGui::EndFrame();
        if (rendererBackend) ImGui_ImplSDLRenderer_Shutdown();
        if (platformBackend) ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext(context);
        ImGui::SetCurrentContext(previous == context ? nullptr : previous);
    }
};

std::unique_ptr<Gui> CreateGui(SDL_Window* sdlWindow, Renderer::Impl& renderer, float fontPixels,
                               std::string* error) {
    IMGUI_CHECKVERSION();
    auto impl = std::make_unique<Gui::Impl>();
    impl->window = sdlWindow;
    impl->renderer = &renderer;
    impl->context = ImGui::CreateContext();
    ContextScope scope(impl->context);

    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the overlay keeps no settings file
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();

    // The overlay lays out in window units: screen units in a window, pixels headless.
    int unitsHigh = renderer.frameSize.y;
    if (sdlWindow) SDL_GetWindowSize(sdlWindow, nullptr, &unitsHigh);
    float size = fontPixels > 0.f ? fontPixels
                                  : std::max(13.f, std::round(18.f * unitsHigh / 960.f));
    std::filesystem::path font = Renderer::FindDefaultFont();
    if (font.empty() || !io.Fonts->AddFontFromFileTTF(font.string().c_str(), size)) {
        ImFontConfig config;
        config.SizePixels = size;
        io.Fonts->AddFontDefault(&config);
    }

    if (sdlWindow) {
        if (!ImGui_ImplSDL2_InitForSDLRenderer(sdlWindow)) {
            if (error) *error = "cannot start the overlay: the SDL back-end did not initialise";
            return nullptr;
        }
        impl->platformBackend = true;
    }
    if (!ImGui_ImplSDLRenderer_Init(renderer.sdl)) {
        if (error) *error = "cannot start the overlay: the SDL renderer back-end did not initialise";
        return nullptr;
    }
    impl->rendererBackend = true;
    return std::make_unique<Gui>(std::move(impl));
}

void GuiProcessEvent(Gui& gui, const SDL_Event& event) {
    Gui::Impl& m = gui.impl();
    if (!m.platformBackend || !m.shown) return;
    ContextScope scope(m.context);
    ImGui_ImplSDL2_ProcessEvent(&event);
}

Gui::Gui(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Gui::~Gui() = default;

void Gui::NewFrame() {
    Impl& m = *impl_;
    if (!m.shown) {
        m.cursorY = kPadding;  // its first line begins the frame
        return;
    }
    BeginFrame();
}

void Gui::BeginFrame() {
    Impl& m = *impl_;
    m.shown = true;
    ImGui::SetCurrentContext(m.context);
    if (m.inFrame) ImGui::EndFrame();  // the last frame was never rendered: drop it
    ImGui_ImplSDLRenderer_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    if (m.platformBackend) {
        ImGui_ImplSDL2_NewFrame();
    } else {
        io.DisplaySize = ImVec2(static_cast<float>(m.renderer->frameSize.x),
                                static_cast<float>(m.renderer->frameSize.y));
        io.DisplayFramebufferScale = ImVec2(1.f, 1.f);
        io.DeltaTime = kHeadlessFrameSeconds;
    }
    ImGui::NewFrame();
    m.inFrame = true;
    m.cursorY = kPadding;
}

void Gui::Text(std::string_view text, Color colour) {
    Impl& m = *impl_;
    if (!m.inFrame) BeginFrame();
    ImGui::SetCurrentContext(m.context);
    const char* begin = text.data();
    const char* end = begin + text.size();
    // Drawn straight onto the foreground list: no window, so no background, no first-frame
    // sizing pass, and the overlay never takes the pointer from the game.
    ImGui::GetForegroundDrawList()->AddText(ImVec2(kPadding, m.cursorY),
                                            ImGui::ColorConvertFloat4ToU32(
                                                ImVec4(colour.r, colour.g, colour.b, colour.a)),
                                            begin, end);
    float lines = 1.f;
    for (char c : text) lines += c == '\n' ? 1.f : 0.f;
    m.cursorY += lines * ImGui::GetTextLineHeight();
}

void Gui::Render() {
    Impl& m = *impl_;
    if (!m.inFrame) return;
    ImGui::SetCurrentContext(m.context);
    ImGui::Render();
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    m.inFrame = false;
}

bool Gui::WantsPointer() const {
    ContextScope scope(impl_->context);
    return ImGui::GetIO().WantCaptureMouse;
}

}  // namespace sf
