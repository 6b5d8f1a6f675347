#include "platform/render/gui.hpp"

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.hpp"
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
    float fontPixels = 0;
    bool inFrame = false;
    // Whether the overlay has shown a line yet. Until it has, it costs nothing: Dear ImGui and
    // its back-ends are not started, no font is read nor its atlas built, and it hears no
    // events (which it would only queue up). From its first line on, it runs every frame.
    bool shown = false;
    bool failed = false;  // could not start: it stays off

    float cursorY = kPadding;  // where the next overlay line goes

    // Starts Dear ImGui and its back-ends, once; false when they cannot start.
    bool Start();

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
    (void)error;  // the overlay starts when it first shows a line; it cannot fail here
    auto impl = std::make_unique<Gui::Impl>();
    impl->window = sdlWindow;
    impl->renderer = &renderer;
    impl->fontPixels = fontPixels;
    return std::make_unique<Gui>(std::move(impl));
}

bool Gui::Impl::Start() {
    if (context || failed) return context != nullptr;
    IMGUI_CHECKVERSION();
    context = ImGui::CreateContext();
    ContextScope scope(context);

    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the overlay keeps no settings file
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();

    // The overlay lays out in window units: screen units in a window, pixels headless.
    int unitsHigh = renderer->frameSize.y;
    if (window) SDL_GetWindowSize(window, nullptr, &unitsHigh);
    float size = fontPixels > 0.f ? fontPixels : std::max(13.f, std::round(18.f * unitsHigh / 960.f));
    std::filesystem::path font = Renderer::FindDefaultFont();
    if (font.empty() || !io.Fonts->AddFontFromFileTTF(font.string().c_str(), size)) {
        ImFontConfig config;
        config.SizePixels = size;
        io.Fonts->AddFontDefault(&config);
    }

    if (window) {
        if (!ImGui_ImplSDL2_InitForSDLRenderer(window)) {
            Log::Warning("cannot start the overlay: the SDL back-end did not initialise");
            failed = true;
            return false;
        }
        platformBackend = true;
    }
    if (!ImGui_ImplSDLRenderer_Init(renderer->sdl)) {
        Log::Warning("cannot start the overlay: the SDL renderer back-end did not initialise");
        failed = true;
        return false;
    }
    rendererBackend = true;
    return true;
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

bool Gui::BeginFrame() {
    Impl& m = *impl_;
    if (!m.Start()) return false;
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
    return true;
}

void Gui::Text(std::string_view text, Color colour) {
    Impl& m = *impl_;
    if (!m.inFrame && !BeginFrame()) return;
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
    if (!impl_->context) return false;
    ContextScope scope(impl_->context);
    return ImGui::GetIO().WantCaptureMouse;
}

}  // namespace sf
