/*
 * Collects a run's failures, tests output files, judges whether progress reached its file, and
 * tells the player about failed scene loads and unsaved progress. PlayerNotices builds one canvas
 * with two hidden panels that outlive scene changes. Scene events fill or hide the error panel,
 * while LateFrame asks ReportProgress each frame until it first finds a problem, then shows the
 * note and times it out. Both messages pass through Wrap and then Panel::Show, which draws a
 * limited number of lines. Panels reach their objects through Ref and test them at each use.
 */
#include "run_report.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/scene/ui.hpp"
#include "platform/storage/key_value_store.hpp"

namespace sf {

// Appends at the back, because ExitCode reads the front: after adding code 3 and then code 5, it
// gives 3.
void RunFailures::Add(int exitCode, std::string message) { failures_.push_back({exitCode, std::move(message)}); }

std::vector<std::string> RunFailures::Messages() const {
    std::vector<std::string> out;
    for (const Failure& f : failures_) out.push_back(f.message);
    return out;
}

bool PrepareOutputFile(const std::filesystem::path& file, const char* flag, std::string* error) {
    // Opening is the whole test. Nothing is written, and the stream closes when the function
    // returns.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) return true;
    // Copied at once, since building the message below may change errno. Zero leaves the reason
    // out of the text.
    const int why = errno;
    if (error)
        *error = std::string(flag) + ": cannot write " + file.string() + (why ? std::string(": ") + std::strerror(why) : "");
    return false;
}

ProgressReport ReportProgress(const KeyValueStore& store) {
    ProgressReport r;
    r.lost = store.UnsavedChanges() > 0;
    // A store without a file never counts as saved, yet lost stays false while it has no unsaved
    // changes, so the two flags are not opposites.
    r.saved = store.Persistent() && !r.lost;
    if (!r.saved) {
        r.problem = store.SaveProblem();
        if (r.problem.empty()) r.problem = "saved progress is kept in memory only";
    }
    return r;
}

namespace {

// Panel lines are short: a long message is broken at spaces into lines of about this many
// characters, so it fits a portrait window.
constexpr std::size_t kLineWidth = 50;
constexpr double kNoteSeconds = 10;

// Greedy fill: each word joins the current line if it fits, else it starts the next. Empty text
// gives no lines. A run of spaces yields empty words, so extra spaces stay inside a line but are
// dropped at its start.
std::vector<std::string> Wrap(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        // A word of 120 characters gives two full lines of 50, and the last 20 go on as an
        // ordinary word that later words can join.
        while (word.size() > kLineWidth) {  // a long path on its own lines
            if (!line.empty()) lines.push_back(std::move(line));
            line.clear();
            lines.push_back(word.substr(0, kLineWidth));
            word.erase(0, kLineWidth);
        }
        // The 1 is the joining space: a line of 45 takes a word of 4 (50 in all), while a word of
        // 5 would make 51 and moves down.
        if (!line.empty() && line.size() + 1 + word.size() > kLineWidth) {
            lines.push_back(std::move(line));
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
        at = end + 1;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

}  // namespace

// A dark panel of text lines on a canvas above everything, made by code on an object that
// survives scene loads. The error panel sits in the middle of the screen and takes the touches
// under it; the note sits at the top and lets them through.
struct PlayerNotices::Panel {
    Ref<GameObject> object;
    Ref<RectTransform> rect;
    std::vector<Ref<Text>> lines;

    static constexpr int kMaxLines = 8;
    static constexpr float kLineHeight = 46;
    static constexpr float kMargin = 28;

    Panel(World& world, GameObject& canvas, bool top, Color background) {
        GameObject* panel = world.CreateObject(top ? "ProgressNote" : "ErrorPanel");
        panel->transform().SetParent(&canvas.transform(), false);
        RectTransform* r = panel->AddComponent<RectTransform>();
        const float y = top ? 1.f : 0.5f;
        r->anchorMin = {0, y, 0};
        r->anchorMax = {1, y, 0};
        r->pivot = {0.5f, y, 0};
        r->anchoredPosition = {0, top ? -kMargin : 0, 0};
        Image* back = panel->AddComponent<Image>();
        back->color = background;
        back->raycastTarget = !top;
        // The lines are all made here, once; Show indexes up to kMaxLines and relies on the vector
        // having that many entries.
        for (int i = 0; i < kMaxLines; ++i) {
            GameObject* line = world.CreateObject("Line");
            line->transform().SetParent(&panel->transform(), false);
            RectTransform* lr = line->AddComponent<RectTransform>();
            lr->anchorMin = {0, 1, 0};
            lr->anchorMax = {1, 1, 0};
            lr->pivot = {0.5f, 1, 0};
            lr->anchoredPosition = {0, -kMargin - kLineHeight * static_cast<float>(i), 0};
            lr->sizeDelta = {-2 * kMargin, kLineHeight, 0};
            Text* t = line->AddComponent<Text>();
            t->fontSize = 34;
            t->alignment = TextAnchor::Left;
            lines.push_back(t);
        }
        object = panel;
        rect = r;
        panel->SetActive(false);
    }

    // Shows the lines (the first in `headline`, the rest in `body`), at most kMaxLines.
    void Show(const std::vector<std::string>& text, Color headline, Color body) {
        GameObject* panel = object.Get();
        RectTransform* r = rect.Get();
        if (!panel || !r) return;
        const int shown = static_cast<int>(std::min<std::size_t>(text.size(), kMaxLines));
        // The height follows the number of lines: three give 2 * 28 + 3 * 46 = 194.
        r->sizeDelta = {-2 * kMargin, 2 * kMargin + kLineHeight * static_cast<float>(shown), 0};
        for (int i = 0; i < kMaxLines; ++i) {
            Text* t = lines[i].Get();
            if (!t) continue;
            // Lines past the end are blanked, or words of an earlier, longer message would stay.
            // Shown skips the blank ones.
            t->SetText(i < shown ? text[i] : "");
            t->color = i == 0 ? headline : body;
        }
        panel->SetActive(true);
        r->Layout();
        for (auto& line : lines)
            if (Text* t = line.Get())
                if (auto* lr = t->gameObject().GetComponent<RectTransform>()) lr->Layout();
    }
    void Hide() {
        if (GameObject* panel = object.Get()) panel->SetActive(false);
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> text;
        const GameObject* panel = object.Get();
        if (!panel || !panel->activeInHierarchy()) return text;
        for (const auto& line : lines)
            if (const Text* t = line.Get(); t && !t->GetText().empty()) text.push_back(t->GetText());
        return text;
    }
};

PlayerNotices::PlayerNotices(Runtime& rt, const KeyValueStore& store) : rt_(rt), store_(store) {
    GameObject* holder = rt.world().CreateObject("PlayerNotices");
    holder->MarkSurvivesSceneLoad();
    Canvas* canvas = holder->AddComponent<Canvas>();
    canvas->sortOrder = 10000;
    error_ = std::make_unique<Panel>(rt.world(), *holder, false, Color{0.1f, 0.08f, 0.12f, 0.92f});
    note_ = std::make_unique<Panel>(rt.world(), *holder, true, Color{0.1f, 0.08f, 0.12f, 0.85f});
}

// Defined here, where Panel is complete, because unique_ptr cannot delete a type that the header
// only declares.
PlayerNotices::~PlayerNotices() = default;

// The newest failure is the one shown. A player is told what mends broken content; a designer
// (developer mode, where F5 reads the files again) what the fault is and how to try again.
void PlayerNotices::SceneLoadFailed(const std::string& error) {
    const bool designer = rt_.developerMode();
    std::vector<std::string> text = {designer ? "This scene cannot be read; the game plays on as it was:"
                                              : "The game cannot open the next scene:"};
    for (std::string& line : Wrap(error)) text.push_back(std::move(line));
    // Keeps the last place for the advice: at most the headline and six wrapped lines remain, and
    // the advice makes eight, so Show cuts nothing off.
    if (text.size() >= Panel::kMaxLines) text.resize(Panel::kMaxLines - 1);
    text.push_back(designer ? "Mend the file named above, save it and press F5."
                            : "Reinstalling the game's content should mend it.");
    error_->Show(text, Color{1, 0.45f, 0.4f, 1}, Color::White());
}

std::vector<std::string> PlayerNotices::ErrorShown() const { return error_->Shown(); }

// A scene that opens mends whatever failed before it.
void PlayerNotices::SceneLoaded() { error_->Hide(); }

void PlayerNotices::LateFrame(float) {
    // This must come before the toldProgress_ return: that flag is already set while the note
    // shows, so after it the note would never be hidden. Zero means no note is being timed.
    if (noteUntil_ > 0 && rt_.clock().unscaledTime >= noteUntil_) {
        note_->Hide();
        noteUntil_ = 0;
    }
    if (toldProgress_) return;
    const ProgressReport progress = ReportProgress(store_);
    if (progress.saved) return;
    toldProgress_ = true;
    std::vector<std::string> text = {"Your progress cannot be saved."};
    for (std::string& line : Wrap(progress.problem + ".")) text.push_back(std::move(line));
    note_->Show(text, Color{1, 0.85f, 0.35f, 1}, Color::White());
    noteUntil_ = rt_.clock().unscaledTime + kNoteSeconds;
}

}  // namespace sf
