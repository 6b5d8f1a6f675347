#pragma once
// Players that look ahead, for the level meter, the route finder and the difficulty tests. They
// use the game's determinism: a round is a plan (the input of every frame after the start tap),
// and playing a plan's first frames in a fresh run always reaches the same moment, so a player can
// go back to any moment of its round and try what comes next.
//
// - The skilled player searches: from where its round stands, it tries a few short inputs and
//   seeded random continuations, looks two seconds ahead, keeps the first half second of the one
//   that got farthest along the level's path (the way the designer means through it, see
//   PathMeter), goes back when it finds itself lost, and goes on until a try wins. Its tries are
//   the rounds it played.
// - The greedy player heads straight for the finish: every third of a second it tries a few
//   short inputs, looks one second ahead, and keeps the one that ends nearest the finish as the
//   crow flies.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "flow/end_game.hpp"
#include "flow/level_manager.hpp"
#include "support/machine_play.hpp"

namespace sf::test {

// The input of one frame: keys held and a bar tapped.
enum PlanInput : std::uint8_t { kHoldA = 1, kHoldD = 2, kTapBoost = 4, kTapLift = 8 };
// A round's input frame by frame, from the second frame after the start tap on.
using Plan = std::vector<std::uint8_t>;

// Sends a plan's frames as key presses and bar taps: a key goes down when the plan starts holding
// it and up when it stops; a tap is pressed for one frame (taps on consecutive frames merge).
class PlanSender {
public:
    void Send(LevelRun& run, std::uint8_t input) {
        if (tapping_) {
            run.TapUp(tapping_);
            tapping_ = nullptr;
        } else if (input & kTapBoost) {
            tapping_ = "boostBar";
        } else if (input & kTapLift) {
            tapping_ = "liftBar";
        }
        if (tapping_ && (input & (kTapBoost | kTapLift))) run.TapDown(tapping_);
        for (auto [bit, key] : {std::pair{kHoldA, Key::A}, std::pair{kHoldD, Key::D}})
            if ((input & bit) != (held_ & bit)) run.Key(key, (input & bit) != 0);
        held_ = input & (kHoldA | kHoldD);
    }

private:
    std::uint8_t held_ = 0;
    const char* tapping_ = nullptr;
};

// How far along the level's path a point is: the path's length up to the point of the path
// nearest to it. The path is the level's Path (a polyline in the map, "levelN/path"); a level
// without one is measured along the straight line from the body's start to the finish.
class PathMeter {
public:
    // Reads the path of the level `run` shows (after Start, before the tap).
    void Read(LevelRun& run) {
        points_.clear();
        fromMap_ = false;
        LevelManager* levels = run.rt.world().FindComponent<LevelManager>();
        Transform* root = levels ? levels->RootFor(run.SavedLevel()) : nullptr;
        Transform* path = root ? root->Find("Path") : nullptr;
        if (path)
            for (Transform* t : path->children()) points_.push_back(Flat(t->position()));
        fromMap_ = points_.size() >= 2;
        if (!fromMap_) {
            points_.clear();
            points_.push_back(Flat(run.Player().transform().position()));
            EndGame* finish = run.rt.world().FindComponent<EndGame>();
            points_.push_back(finish ? Flat(finish->transform().position()) : points_.front());
        }
        Measure();
    }
    // A path given by its points (at least two), as a map would give it.
    void Set(std::vector<std::array<float, 2>> points) {
        points_ = std::move(points);
        fromMap_ = true;
        Measure();
    }
    float Length() const { return along_.empty() ? 0 : along_.back(); }
    bool FromMap() const { return fromMap_; }
    float Progress(Vector3 p) const {
        float best = std::numeric_limits<float>::max(), at = 0;
        for (std::size_t i = 1; i < points_.size(); ++i) {
            const float ax = points_[i - 1][0], ay = points_[i - 1][1];
            const float dx = points_[i][0] - ax, dy = points_[i][1] - ay;
            const float len2 = dx * dx + dy * dy;
            float u = len2 > 0 ? ((p.x - ax) * dx + (p.y - ay) * dy) / len2 : 0;
            u = std::clamp(u, 0.f, 1.f);
            const float d = std::hypot(ax + u * dx - p.x, ay + u * dy - p.y);
            if (d < best) {
                best = d;
                at = along_[i - 1] + u * (along_[i] - along_[i - 1]);
            }
        }
        return at;
    }
    const std::vector<std::array<float, 2>>& Points() const { return points_; }

private:
    static std::array<float, 2> Flat(Vector3 v) { return {v.x, v.y}; }
    void Measure() {
        along_.assign(1, 0.f);
        for (std::size_t i = 1; i < points_.size(); ++i)
            along_.push_back(along_.back() + std::hypot(points_[i][0] - points_[i - 1][0], points_[i][1] - points_[i - 1][1]));
    }
    std::vector<std::array<float, 2>> points_;
    std::vector<float> along_;
    bool fromMap_ = false;
};

// Where a round played by a plan stands at its end.
struct PlanEnd {
    const char* result = "none";  // "won", "lost" or "none"
    std::size_t frames = 0;       // plan frames played (to the end of the round, if it ended)
    Vector3 body;                 // where the body was then
};

// Plays `plan` in `run` (fresh) from the start tap for at most `frames` plan frames, stopping when
// the round ends. `path`, when given, is read from the level before the tap.
inline PlanEnd PlayPlan(LevelRun& run, int level, const Plan& plan, std::size_t frames, std::string* error,
                        PathMeter* path = nullptr) {
    PlanEnd end;
    if (!run.Start(level, error)) return end;
    while (run.frame < kTapFrame) run.Step();
    if (path) path->Read(run);
    run.TapDown("tapSurface");
    run.Step();
    run.TapUp("tapSurface");
    run.Step();
    PlanSender sender;
    frames = std::min({frames, plan.size(), static_cast<std::size_t>(kRoundFrames - 2)});
    while (end.frames < frames && run.won == 0 && run.lost == 0) {
        sender.Send(run, plan[end.frames]);
        run.Step();
        ++end.frames;
    }
    end.body = run.Player().transform().position();
    end.result = run.won ? "won" : run.lost ? "lost" : "none";
    return end;
}

// A round held at a moment of its plan, to try what may come next from there: a live run that
// has played the plan's first frames, copied for each try into a child process (fork) that plays
// on from that moment and says where its round ended. A try then costs only the frames it adds,
// not the level's start and every frame before the moment. By the game's determinism it ends
// where PlayPlan in a fresh run ends (level_players_test plays both ways and compares them).
class HeldRound {
public:
    // Sound is off for every run in this process from here on: it changes nothing in play, and it
    // plays on threads of its own, which a copy of the process would not have (a lock one of them
    // held would stay locked in the copy). A level run without sound has no thread but its own.
    explicit HeldRound(int level) : level_(level) { setenv("SF_AUDIO", "off", 1); }
    HeldRound(const HeldRound&) = delete;
    HeldRound& operator=(const HeldRound&) = delete;
    ~HeldRound() { Drop(); }

    // Plays the round on to the end of `prefix` (or of the round), from the start again when
    // `prefix` does not go on from what was played. False (with the reason) when the level cannot start.
    bool Hold(const Plan& prefix, std::string* error) {
        const bool goesOn = run_ && prefix.size() >= played_.size() &&
                            std::equal(played_.begin(), played_.end(), prefix.begin());
        if (!goesOn) {
            run_.reset();  // the game's singletons belong to one run at a time
            run_ = std::make_unique<LevelRun>();
            sender_ = {};
            played_.clear();
            if (!Begin(*run_, level_, error)) {
                run_.reset();
                return false;
            }
            if (starter_ < 0) HoldTheStart();
        }
        PlayOn(*run_, sender_, prefix, played_);
        return true;
    }

    // Where `plan` ends, as PlayPlan(run, level, plan, plan.size(), error) in a fresh run ends it.
    // A plan that goes on from the held moment is played on in a copy of the held round; one that
    // plays other frames before that moment (a random continuation's taps fall anywhere in its
    // plan) is played in a copy of the round held at the start tap, by a process kept for that.
    // Either way the round stays held where it was.
    PlanEnd Try(const Plan& plan, std::string* error) {
        Ended ended{};
        const bool goesOn = run_ && plan.size() >= played_.size() &&
                            std::equal(played_.begin(), played_.end(), plan.begin());
        if (goesOn) {
            if (!PlayInCopy(*run_, sender_, played_, plan, &ended)) *error = "a try's child process failed";
        } else if (starter_ >= 0) {
            const std::uint64_t n = plan.size();
            if (!WriteAll(toStarter_, &n, sizeof n) || !WriteAll(toStarter_, plan.data(), plan.size()) ||
                !ReadAll(fromStarter_, &ended, sizeof ended) || ended.result < 0)
                *error = "a try from the start tap failed in its child process";
        } else {
            Drop();
            LevelRun run;
            return PlayPlan(run, level_, plan, plan.size(), error);
        }
        if (!error->empty()) return {};
        PlanEnd end;
        end.result = ended.result == 1 ? "won" : ended.result == 2 ? "lost" : "none";
        end.frames = ended.frames;
        end.body = {ended.x, ended.y, ended.z};
        return end;
    }

    // Ends the held run and the process that holds the start, so that another run may start in
    // this process.
    void Drop() {
        run_.reset();
        played_.clear();
        if (starter_ >= 0) {
            close(toStarter_);  // the starter ends when it reads the end of its requests
            close(fromStarter_);
            waitpid(starter_, nullptr, 0);
            starter_ = -1;
        }
    }

private:
    // Where a copy's round ended: 1 won, 2 lost, 0 still going, -1 the copy failed.
    struct Ended {
        int result;
        std::size_t frames;
        float x, y, z;
    };

    // The round's start as PlayPlan starts it: the level, the frames to the start tap, the tap.
    static bool Begin(LevelRun& run, int level, std::string* error) {
        if (!run.Start(level, error)) return false;
        while (run.frame < kTapFrame) run.Step();
        run.TapDown("tapSurface");
        run.Step();
        run.TapUp("tapSurface");
        run.Step();
        return true;
    }
    // Plays `plan` on from the `played` frames, as PlayPlan's loop does, adding each frame played.
    static void PlayOn(LevelRun& run, PlanSender& sender, const Plan& plan, Plan& played) {
        const std::size_t frames = std::min(plan.size(), static_cast<std::size_t>(kRoundFrames - 2));
        while (played.size() < frames && run.won == 0 && run.lost == 0) {
            sender.Send(run, plan[played.size()]);
            run.Step();
            played.push_back(plan[played.size()]);
        }
    }
    static bool WriteAll(int fd, const void* data, std::size_t size) {
        for (std::size_t at = 0; at < size;) {
            const ssize_t n = write(fd, static_cast<const char*>(data) + at, size - at);
            if (n <= 0) return false;
            at += static_cast<std::size_t>(n);
        }
        return true;
    }
    static bool ReadAll(int fd, void* data, std::size_t size) {
        for (std::size_t at = 0; at < size;) {
            const ssize_t n = read(fd, static_cast<char*>(data) + at, size - at);
            if (n <= 0) return false;
            at += static_cast<std::size_t>(n);
        }
        return true;
    }
    // Plays `plan` on from `played` in a copy of this process (fork), where `run` has played
    // them; false when the copy failed.
    static bool PlayInCopy(LevelRun& run, PlanSender& sender, const Plan& played, const Plan& plan, Ended* ended) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        const pid_t pid = fork();
        if (pid < 0) {
            close(fds[0]);
            close(fds[1]);
            return false;
        }
        if (pid == 0) {
            close(fds[0]);
            Plan more = played;
            PlayOn(run, sender, plan, more);
            const Vector3 body = run.Player().transform().position();
            const Ended e{run.won ? 1 : run.lost ? 2 : 0, more.size(), body.x, body.y, body.z};
            _exit(WriteAll(fds[1], &e, sizeof e) ? 0 : 1);
        }
        close(fds[1]);
        const bool whole = ReadAll(fds[0], ended, sizeof *ended);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        return whole && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // Keeps a copy of the round as it stands just after the start tap, in a process of its own
    // (the starter), which plays each plan it is sent in a copy of itself and answers where it
    // ended. Called when the held round has just begun.
    void HoldTheStart() {
        int requests[2], answers[2];
        if (pipe(requests) != 0) return;
        if (pipe(answers) != 0) {
            close(requests[0]);
            close(requests[1]);
            return;
        }
        const pid_t pid = fork();
        if (pid < 0) {
            for (int fd : {requests[0], requests[1], answers[0], answers[1]}) close(fd);
            return;
        }
        if (pid == 0) {
            close(requests[1]);
            close(answers[0]);
            for (std::uint64_t n = 0; ReadAll(requests[0], &n, sizeof n);) {
                Plan plan(n);
                if (!ReadAll(requests[0], plan.data(), plan.size())) _exit(1);
                Ended e{-1, 0, 0, 0, 0};
                if (!PlayInCopy(*run_, sender_, played_, plan, &e)) e.result = -1;
                if (!WriteAll(answers[1], &e, sizeof e)) _exit(1);
            }
            _exit(0);
        }
        close(requests[0]);
        close(answers[1]);
        starter_ = pid;
        toStarter_ = requests[1];
        fromStarter_ = answers[0];
    }

    int level_;
    std::unique_ptr<LevelRun> run_;
    PlanSender sender_;
    Plan played_;
    pid_t starter_ = -1;  // the process that holds the round at the start tap
    int toStarter_ = -1, fromStarter_ = -1;
};

// Seconds of game time from the start tap to the end of `frames` plan frames.
inline double PlanSeconds(std::size_t frames) { return static_cast<double>(frames + 2) * LevelRun::kDt; }

// What a looking-ahead player made of a level.
struct SearchOutcome {
    const char* result = "none";  // how its round ended: "won", "lost", or "none" (time ran out)
    double seconds = 0;           // from the start tap to the end of its round
    int tries = 0;                // rounds it played in all
    int triesToWin = -1;          // rounds it had played when it first won (-1: it did not)
    Vector3 body;                 // where its round ended
    Plan plan;                    // its round's input
};

// The outcome's round as `end` ended it: its time, where the body was, and `plan`, its input.
inline SearchOutcome& EndedWith(SearchOutcome& out, const PlanEnd& end, Plan plan) {
    out.seconds = PlanSeconds(end.frames);
    out.body = end.body;
    out.plan = std::move(plan);
    return out;
}

// A search that ran out of time: the plan it committed to, played to the end of the round.
inline SearchOutcome& PlayedToTheEnd(SearchOutcome& out, int level, const Plan& committed, std::string* error) {
    LevelRun run;
    return EndedWith(out, PlayPlan(run, level, committed, committed.size(), error), committed);
}

// Random input for a continuation: holds of A or D of 3 to 30 frames between pauses of up to 40
// frames, and now and then a tap on a bar.
inline void RandomContinuation(std::mt19937& rng, std::size_t frames, Plan& out) {
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    while (out.size() < frames) {
        const std::uint8_t key = uniform(0, 1) ? kHoldA : kHoldD;
        for (int n = uniform(3, 30); n > 0 && out.size() < frames; --n) out.push_back(key);
        for (int n = uniform(0, 40); n > 0 && out.size() < frames; --n) out.push_back(0);
    }
    out.resize(frames);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int roll = uniform(0, 89);
        if (roll == 0) out[i] |= kTapBoost;
        if (roll == 1) out[i] |= kTapLift;
    }
}

// The short inputs a looking-ahead player tries from a moment: nothing, a short, middle or long
// hold of either key, or a tap on either bar, each followed by nothing until it looks no further.
inline constexpr std::array<std::pair<std::uint8_t, std::size_t>, 9> kShortInputs = {{
    {0, 0}, {kHoldA, 5}, {kHoldA, 12}, {kHoldA, 24}, {kHoldD, 5}, {kHoldD, 12}, {kHoldD, 24}, {kTapBoost, 1}, {kTapLift, 1}}};

struct SkilledSettings {
    std::size_t commit = 30;   // frames between its choices (half a second)
    std::size_t ahead = 120;   // frames it looks ahead of a choice
    int continuations = 4;     // random continuations tried beside the short inputs
    int rescues = 3;           // batches of 8 more when every one of a choice is lost
    int backtracks = 24;       // times it may go back from a lost moment
    int maxTries = 6000;       // gives up after this many rounds
};

// The skilled player (see the top of this file); run `seed` always plays the same search. Every
// half second it tries the short inputs and a few random continuations, looking two seconds
// ahead, and keeps the first half second of the one that ends farthest along the level's path.
// When every try from a moment is lost, that moment was already lost: it goes back half a second
// and searches again from there (a few times at most; then its round is lost there).
inline SearchOutcome SkilledPlay(int level, std::uint32_t seed, std::string* error, const SkilledSettings& s = {}) {
    SearchOutcome out;
    HeldRound held(level);
    std::mt19937 rng(seed * 2654435761u + 99u);
    PathMeter path;
    {
        LevelRun run;
        PlayPlan(run, level, {}, 0, error, &path);
        if (!error->empty()) return out;
    }
    const std::size_t limit = kRoundFrames - 2;
    Plan committed, trial, best;
    int backtracks = 0;
    // Plays `trial`; true when it won (the search is over).
    double bestScore = 0;
    PlanEnd bestEnd;
    auto attempt = [&]() {
        const PlanEnd end = held.Try(trial, error);
        if (!error->empty()) return false;
        ++out.tries;
        if (end.result == std::string("won")) {
            out.triesToWin = out.tries;
            out.result = "won";
            trial.resize(end.frames);
            EndedWith(out, end, trial);
            return true;
        }
        // Lost: the later the better, but below any round still going.
        const double score =
            end.result == std::string("lost") ? -1e6 + static_cast<double>(end.frames) : path.Progress(end.body);
        if (score > bestScore) {
            bestScore = score;
            best = trial;
            bestEnd = end;
        }
        return false;
    };
    while (committed.size() < limit && out.tries < s.maxTries) {
        const std::size_t horizon = std::min(limit, committed.size() + s.ahead);
        if (!held.Hold(committed, error)) return out;
        bestScore = -std::numeric_limits<double>::max();
        bestEnd = {};
        for (const auto& [input, length] : kShortInputs) {
            trial = committed;
            for (std::size_t i = 0; trial.size() < horizon; ++i) trial.push_back(i < length ? input : 0);
            if (attempt()) return out;
            if (!error->empty()) return out;
        }
        for (int batch = 0; batch <= s.rescues; ++batch) {
            if (batch > 0 && bestEnd.result != std::string("lost")) break;
            for (int c = 0; c < (batch == 0 ? s.continuations : 8); ++c) {
                trial = committed;
                RandomContinuation(rng, horizon, trial);
                if (attempt()) return out;
                if (!error->empty()) return out;
            }
        }
        const std::size_t keep = std::min(best.size(), committed.size() + s.commit);
        if (bestEnd.result == std::string("lost") && bestEnd.frames <= keep) {
            if (backtracks < s.backtracks && committed.size() >= s.commit) {
                // Every try was lost before the next choice: go back half a second.
                ++backtracks;
                committed.resize(committed.size() - s.commit);
                continue;
            }
            out.result = "lost";
            best.resize(bestEnd.frames);
            return EndedWith(out, bestEnd, best);
        }
        best.resize(keep);
        committed = best;
    }
    held.Drop();
    return PlayedToTheEnd(out, level, committed, error);
}

// The greedy player (see the top of this file). It has no seed: it always plays the same round.
inline SearchOutcome GreedyPlay(int level, std::string* error) {
    constexpr std::size_t kDecide = 20, kAhead = 60;
    SearchOutcome out;
    HeldRound held(level);
    Vector3 finish;
    {
        LevelRun run;
        PlayPlan(run, level, {}, 0, error);
        if (!error->empty()) return out;
        EndGame* end = run.rt.world().FindComponent<EndGame>();
        if (end) finish = end->transform().position();
    }
    const std::size_t limit = kRoundFrames - 2;
    Plan committed, trial, best;
    PlanEnd bestEnd;
    while (committed.size() < limit) {
        if (!held.Hold(committed, error)) return out;
        double bestScore = -std::numeric_limits<double>::max();
        for (const auto& [input, length] : kShortInputs) {
            trial = committed;
            for (std::size_t i = 0; i < kAhead && trial.size() < limit; ++i) trial.push_back(i < length ? input : 0);
            const PlanEnd end = held.Try(trial, error);
            if (!error->empty()) return out;
            ++out.tries;
            double score = -std::hypot(end.body.x - finish.x, end.body.y - finish.y);
            if (end.result == std::string("won")) score = 1e6 - static_cast<double>(end.frames);
            if (end.result == std::string("lost")) score = -1e6 + static_cast<double>(end.frames);
            if (score > bestScore) {
                bestScore = score;
                best = trial;
                bestEnd = end;
            }
        }
        if (bestEnd.result != std::string("none")) {
            if (bestEnd.result == std::string("won") && out.triesToWin < 0) out.triesToWin = out.tries;
            // A loss it cannot avoid ends its round only once the round gets there.
            if (bestEnd.result == std::string("won") || bestEnd.frames <= committed.size() + kDecide) {
                out.result = bestEnd.result;
                best.resize(bestEnd.frames);
                return EndedWith(out, bestEnd, best);
            }
        }
        best.resize(std::min(best.size(), committed.size() + kDecide));
        committed = best;
    }
    held.Drop();
    return PlayedToTheEnd(out, level, committed, error);
}

}  // namespace sf::test
