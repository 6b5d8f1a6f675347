#include "platform/render/window.hpp"

#include "platform/render/sdl_image.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/core/log.hpp"
#include "platform/render/sdl_internal.hpp"
#include "platform/render/sdl_ttf.hpp"

namespace sf {
namespace {

constexpr int kMaxWindowSide = 16384;

void SetError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

Key KeyFromSdl(SDL_Keycode code) {
    if (code >= SDLK_a && code <= SDLK_z) {
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
    }
    if (code >= SDLK_0 && code <= SDLK_9) {
        return static_cast<Key>(static_cast<int>(Key::Num0) + (code - SDLK_0));
    }
    if (code >= SDLK_F1 && code <= SDLK_F12) {
        return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
    }
    switch (code) {
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_TAB: return Key::Tab;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_LSHIFT: return Key::LeftShift;
        case SDLK_RSHIFT: return Key::RightShift;
        case SDLK_LCTRL: return Key::LeftControl;
        case SDLK_RCTRL: return Key::RightControl;
        case SDLK_LALT: return Key::LeftAlt;
        case SDLK_RALT: return Key::RightAlt;
        case SDLK_UP: return Key::UpArrow;
        case SDLK_DOWN: return Key::DownArrow;
        case SDLK_LEFT: return Key::LeftArrow;
        case SDLK_RIGHT: return Key::RightArrow;
        case SDLK_AC_BACK: return Key::Back;
        default: return Key::Unknown;
    }
}

}  // namespace

struct Window::Impl {
    WindowOptions options;
    Uint32 subsystems = 0;
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<Gui> gui;
    bool vsync = false;
    Uint64 nextFrameAt = 0;  // performance-counter time the next paced frame may start

    struct Touch {
        SDL_TouchID device = 0;
        SDL_FingerID finger = 0;
        bool down = false;
    };
    std::array<Touch, kMaxTouches> touches{};

    // Whether the game is in front of its player: the app is not in a phone's background, and
    // on a desktop the window has the focus and is not minimised.
    bool appInBackground = false;
    bool focused = true, minimised = false;
    bool InFront() const { return !appInBackground && focused && !minimised; }

    ~Impl() {
        gui.reset();
        renderer.reset();  // textures, fonts and the SDL renderer go before their window
        if (window) SDL_DestroyWindow(window);
        if (surface) SDL_FreeSurface(surface);
        if (subsystems) SDL_QuitSubSystem(subsystems);
    }

    Renderer::Impl& r() { return renderer->impl(); }

    Vec2i WindowSize() {
        Vec2i size = r().OutputSize();
        if (window) SDL_GetWindowSize(window, &size.x, &size.y);
        return size;
    }

    int FindTouch(SDL_TouchID device, SDL_FingerID finger) const {
        for (int i = 0; i < kMaxTouches; ++i) {
            const Touch& t = touches[static_cast<std::size_t>(i)];
            if (t.down && t.device == device && t.finger == finger) return i;
        }
        return -1;
    }

    void Translate(const SDL_Event& e, std::vector<InputEvent>& out);
};

void Window::Impl::Translate(const SDL_Event& e, std::vector<InputEvent>& out) {
    using Type = InputEvent::Type;
    auto pointer = [&](Type type, int id, Vec2f p) {
        InputEvent ev;
        ev.type = type;
        ev.pointerId = id;
        ev.x = p.x;
        ev.y = p.y;
        out.push_back(ev);
    };
    auto simple = [&](Type type, Key key = Key::Unknown) {
        InputEvent ev;
        ev.type = type;
        ev.key = key;
        out.push_back(ev);
    };

    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: simple(Type::Quit); break;
        // A phone sends both background events, the second once the app is off the screen;
        // the runtime acts on the first.
        case SDL_APP_WILLENTERBACKGROUND:
            appInBackground = true;
            simple(Type::FocusLost);
            simple(Type::EnterBackground);
            break;
        case SDL_APP_DIDENTERBACKGROUND:
            appInBackground = true;
            simple(Type::EnterBackground);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            appInBackground = false;
            focused = true;
            minimised = false;
            simple(Type::EnterForeground);
            simple(Type::FocusGained);
            break;
        case SDL_APP_LOWMEMORY: simple(Type::LowMemory); break;
        case SDL_WINDOWEVENT: {
            // On a desktop, a window out of focus or minimised is the app in the background:
            // the game pauses as a phone's does.
            const bool wasInFront = InFront();
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focused = false;
                    simple(Type::FocusLost);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focused = true;
                    simple(Type::FocusGained);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN: minimised = true; break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN: minimised = false; break;
                default: break;
            }
            if (wasInFront != InFront()) simple(InFront() ? Type::EnterForeground : Type::EnterBackground);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            Key key = KeyFromSdl(e.key.keysym.sym);
            if (key == Key::Unknown) break;
            simple(e.type == SDL_KEYDOWN ? Type::KeyDown : Type::KeyUp, key);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // A touch also arrives as a made-up mouse click; the finger events report it.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            pointer(e.type == SDL_MOUSEBUTTONDOWN ? Type::PointerDown : Type::PointerUp, 0,
                    WindowPixelToDrawable(static_cast<float>(e.button.x),
                                          static_cast<float>(e.button.y), WindowSize(),
                                          r().OutputSize()));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            pointer(Type::PointerMove, 0,
                    WindowPixelToDrawable(static_cast<float>(e.motion.x),
                                          static_cast<float>(e.motion.y), WindowSize(),
                                          r().OutputSize()));
            break;
        case SDL_FINGERDOWN: {
            // Likewise a mouse can be reported as a made-up touch; the mouse events cover it.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            if (FindTouch(e.tfinger.touchId, e.tfinger.fingerId) >= 0) break;
            auto freeSlot = std::find_if(touches.begin(), touches.end(),
                                         [](const Touch& t) { return !t.down; });
            if (freeSlot == touches.end()) break;  // more fingers than we follow
            *freeSlot = Touch{e.tfinger.touchId, e.tfinger.fingerId, true};
            int slot = static_cast<int>(freeSlot - touches.begin());
            pointer(Type::PointerDown, 1 + slot,
                    TouchToDrawable(e.tfinger.x, e.tfinger.y, r().OutputSize()));
            break;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            int slot = FindTouch(e.tfinger.touchId, e.tfinger.fingerId);
            if (slot < 0) break;
            bool up = e.type == SDL_FINGERUP;
            if (up) touches[static_cast<std::size_t>(slot)].down = false;
            pointer(up ? Type::PointerUp : Type::PointerMove, 1 + slot,
                    TouchToDrawable(e.tfinger.x, e.tfinger.y, r().OutputSize()));
            break;
        }
        default: break;
    }
}

namespace {

// A video driver named on purpose, as tests name SDL's off-screen one.
bool VideoDriverChosen() {
    const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER);  // the hint, or SDL_VIDEODRIVER
    return chosen && *chosen;
}

// SDL's drivers that show nothing: SDL falls back on "offscreen" when it finds no display.
bool ShowsNothing(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool CheckSizes(const WindowOptions& options, std::string* error) {
    auto check = [&](int value, const char* name) {
        if (value >= 1 && value <= kMaxWindowSide) return true;
        SetError(error, std::string("cannot create the window: ") + name + " must be 1 to " +
                            std::to_string(kMaxWindowSide) + " (got " + std::to_string(value) +
                            ")");
        return false;
    };
    return check(options.width, "width") && check(options.height, "height") &&
           check(options.referenceWidth, "referenceWidth") &&
           check(options.referenceHeight, "referenceHeight");
}

// On a phone: the back key comes to the game as Key::Back instead of closing the app, and the
// event loop keeps running in the background, so the game hears that it went there (and
// pauses, stops its sound, stores progress) before it is put away; FrameLoop then draws nothing
// until it comes back. Both are read when SDL starts; a desktop ignores them. The game is laid
// out for a portrait screen; a phone keeps it upright.
void SetPhoneHints() {
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_ANDROID_BLOCK_ON_PAUSE, "0");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait");
}

// No video driver at all: the software renderer draws into a surface in memory.
bool OpenOffScreenFrame(Window::Impl& impl, Renderer::Impl& r, std::string* error) {
    const WindowOptions& options = impl.options;
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        SetError(error, std::string("cannot start SDL events: ") + SDL_GetError());
        return false;
    }
    impl.subsystems = SDL_INIT_EVENTS;
    impl.surface = SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32,
                                                  SDL_PIXELFORMAT_RGBA32);
    if (!impl.surface) {
        SetError(error, std::string("cannot create the off-screen frame: ") + SDL_GetError());
        return false;
    }
    r.surface = impl.surface;
    r.sdl = SDL_CreateSoftwareRenderer(impl.surface);
    if (!r.sdl) {
        SetError(error, std::string("cannot create the software renderer: ") + SDL_GetError());
        return false;
    }
    return true;
}

// A window taller (or wider) than the desktop is shrunk to fit, keeping its portrait shape.
Vec2i FitToDisplay(int width, int height) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        double fit = std::min({1.0, 0.92 * usable.h / height, 0.92 * usable.w / width});
        width = std::max(1, static_cast<int>(width * fit));
        height = std::max(1, static_cast<int>(height * fit));
    }
    return {width, height};
}

// An accelerated renderer when one works, else software.
bool CreateWindowRenderer(Window::Impl& impl, Renderer::Impl& r, std::string* error) {
    Uint32 vsync = impl.options.vsyncCount > 0 ? SDL_RENDERER_PRESENTVSYNC : 0;
    r.sdl = SDL_CreateRenderer(impl.window, -1,
                               SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | vsync);
    if (!r.sdl) {
        Log::Warning(std::string("no accelerated renderer (") + SDL_GetError() +
                     "); drawing in software");
        r.sdl = SDL_CreateRenderer(impl.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r.sdl) {
        SetError(error, std::string("cannot create a renderer for the window: ") + SDL_GetError());
        return false;
    }
    r.window = impl.window;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r.sdl, &info) == 0) {
        impl.vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    return true;
}

bool OpenWindow(Window::Impl& impl, Renderer::Impl& r, std::string* error) {
    const WindowOptions& options = impl.options;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        SetError(error, std::string("cannot open a window: no usable display (SDL: ") +
                            SDL_GetError() + "); run headless to draw off-screen");
        return false;
    }
    impl.subsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (ShowsNothing(driver) && !VideoDriverChosen()) {
        SetError(error, std::string("cannot open a window: there is no display (SDL found only its '") +
                            driver + "' driver, which shows nothing); run headless to draw off-screen");
        return false;
    }
    const Vec2i size = FitToDisplay(options.width, options.height);
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
    impl.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
    if (!impl.window) {
        SetError(error, std::string("cannot open a window: ") + SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(impl.window, std::min(size.x, 90), std::min(size.y, 160));
    return CreateWindowRenderer(impl, r, error);
}

// Frames are drawn into a texture of their own (read back for screenshots), with blending.
void PrepareFrames(Renderer::Impl& r) {
    std::string targetError;
    if (!r.EnsureFrameTarget(&targetError)) {
        Log::Warning(targetError + "; drawing straight to the window (screenshots may be blank)");
    }
    SDL_SetRenderDrawBlendMode(r.sdl, SDL_BLENDMODE_BLEND);
}

}  // namespace

bool Window::FindDisplay(std::string* error) {
#if defined(__linux__) && !defined(__ANDROID__)
    if (VideoDriverChosen()) return true;
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (set("DISPLAY") || set("WAYLAND_DISPLAY")) return true;
    // A Wayland compositor answers on its default socket even when WAYLAND_DISPLAY is not set.
    if (set("XDG_RUNTIME_DIR")) {
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "wayland-0", ec))
            return true;
    }
    SetError(error, "there is no display (DISPLAY and WAYLAND_DISPLAY are not set)");
    return false;
#else
    (void)error;
    return true;
#endif
}

std::unique_ptr<Window> Window::Create(const WindowOptions& options, std::string* error) {
    if (!CheckSizes(options, error)) return nullptr;
    SetPhoneHints();
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    auto rimpl = std::make_unique<Renderer::Impl>();
    rimpl->artCache = ArtCache(options.artCacheFolder);
    // Every window draws text: the font library loads on a thread of its own while it opens.
    if (!options.headless) rimpl->fontLibraryAhead = std::thread([] { sdl_ttf::Load(); });
    const bool opened = options.headless ? OpenOffScreenFrame(*impl, *rimpl, error)
                                         : OpenWindow(*impl, *rimpl, error);
    if (!opened) return nullptr;
    PrepareFrames(*rimpl);
    impl->renderer = std::make_unique<Renderer>(std::move(rimpl));
    impl->gui = CreateGui(impl->window, impl->renderer->impl(), options.guiFontPixels, error);
    if (!impl->gui) return nullptr;
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Window::~Window() = default;

void Window::PollEvents(std::vector<InputEvent>& out) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        GuiProcessEvent(*impl_->gui, e);
        impl_->Translate(e, out);
    }
}

void Window::WaitForEvents(int milliseconds) { SDL_WaitEventTimeout(nullptr, milliseconds); }

bool Window::OnScreen() const { return !impl_->appInBackground && !impl_->minimised; }

bool Window::IsHeadless() const { return impl_->window == nullptr; }

int Window::Width() const { return impl_->r().OutputSize().x; }

int Window::Height() const { return impl_->r().OutputSize().y; }

float Window::ReferenceScale() const {
    Vec2i size = impl_->r().OutputSize();
    return std::min(static_cast<float>(size.x) / static_cast<float>(impl_->options.referenceWidth),
                    static_cast<float>(size.y) / static_cast<float>(impl_->options.referenceHeight));
}

void Window::SetVSyncCount(int count) {
    Impl& m = *impl_;
    if (!m.window) return;
    bool want = count > 0;
    if (SDL_RenderSetVSync(m.r().sdl, want ? 1 : 0) == 0) {
        m.vsync = want;
    } else {
        if (want) Log::Warning(std::string("vsync is not available: ") + SDL_GetError());
        m.vsync = false;
    }
}

bool Window::VSyncActive() const { return impl_->vsync; }

void Window::PaceFrame(int targetFps) {
    Impl& m = *impl_;
    if (!m.window || targetFps <= 0) return;
    if (m.vsync) {
        SDL_DisplayMode mode;
        int refresh = 60;
        if (SDL_GetWindowDisplayMode(m.window, &mode) == 0 && mode.refresh_rate > 0) {
            refresh = mode.refresh_rate;
        }
        if (targetFps >= refresh) {
            m.nextFrameAt = 0;  // the display already holds the rate
            return;
        }
    }
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 period = frequency / static_cast<Uint64>(targetFps);
    Uint64 now = SDL_GetPerformanceCounter();
    if (m.nextFrameAt == 0 || now > m.nextFrameAt + period) {
        // First paced frame, or far behind (a hitch): start the rhythm again from now.
        m.nextFrameAt = now + period;
        return;
    }
    while (now < m.nextFrameAt) {
        Uint64 remainingUs = (m.nextFrameAt - now) * 1000000 / frequency;
        if (remainingUs > 2000) {
            // Sleep most of the wait; the last stretch is yielded away for accuracy.
            std::this_thread::sleep_for(std::chrono::microseconds(remainingUs - 1000));
        } else {
            std::this_thread::yield();
        }
        now = SDL_GetPerformanceCounter();
    }
    m.nextFrameAt += period;
}

Renderer& Window::renderer() { return *impl_->renderer; }

Gui& Window::gui() { return *impl_->gui; }

bool Window::SaveScreenshot(const std::filesystem::path& png, std::string* error) {
    const std::string what = "cannot save screenshot '" + png.string() + "': ";
    if (png.empty()) {
        SetError(error, "cannot save screenshot: no file name given");
        return false;
    }
    if (impl_->r().inFrame) {
        SetError(error, what + "a frame is being drawn; save it after Renderer::EndFrame");
        return false;
    }
    std::string reason;
    SDL_Surface* frame = impl_->r().CopyFinishedFrame(&reason);
    if (!frame) {
        SetError(error, what + reason);
        return false;
    }
    std::error_code ec;
    std::filesystem::path parent = png.parent_path();
    if (!parent.empty() && !std::filesystem::exists(parent, ec)) {
        std::filesystem::create_directories(parent, ec);
        if (ec) {
            SDL_FreeSurface(frame);
            SetError(error, what + "cannot create folder '" + parent.string() + "' (" +
                                ec.message() + ")");
            return false;
        }
    }
    bool ok = sdl_image::SavePng(frame, png.string().c_str()) == 0;
    SDL_FreeSurface(frame);
    if (!ok) SetError(error, what + SDL_GetError());
    return ok;
}

}  // namespace sf
