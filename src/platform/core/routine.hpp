#pragma once
// Timed routines: C++20 coroutines that a component starts and that run across frames.
//
//   Routine CanBounceTrue() {
//       co_await WaitSeconds{0.4f};
//       _canBounce = true;
//   }
//   StartRoutine(CanBounceTrue());
//
// Starting a routine runs it at once up to its first suspension. It belongs to the component
// it was started on and ends, without running further, when that component's object is
// deactivated or destroyed. Frames come from a recycled pool, so steady play allocates nothing.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/core/time.hpp"

namespace sf {

class Component;

namespace detail {
void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* p, std::size_t size);
}  // namespace detail

class Routine {
public:
    struct promise_type {
        Component* owner = nullptr;
        LifeToken* ownerToken = nullptr;
        std::uint32_t epoch = 0;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        ~promise_type() { ::sf::Release(ownerToken); }

        static void* operator new(std::size_t size) { return detail::AllocateRoutineFrame(size); }
        static void operator delete(void* p, std::size_t size) { detail::FreeRoutineFrame(p, size); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, nullptr);
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();  // made but never started
    }
    Handle Release() { return std::exchange(h_, nullptr); }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

// The five suspensions.
struct WaitSeconds {  // seconds of scaled game time; stands still while the time scale is 0
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitEndOfFrame {  // resumes after the frame has been drawn
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitFixedStep {  // resumes at the end of the next fixed physics step
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitNextFrame {  // resumes after the frame hooks of the next frame
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
// Resumes in the first frame (after the frame hooks) in which the condition holds. The
// condition lives in the routine's frame, so waiting allocates nothing.
template <class Pred>
struct WaitUntil {
    Pred pred;
    bool await_ready() { return pred(); }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
template <class Pred>
WaitUntil(Pred) -> WaitUntil<Pred>;

class Scheduler {
public:
    enum class Kind : std::uint8_t { Seconds, EndOfFrame, FixedStep, NextFrame, Condition };

    // Waits in seconds are measured on `clock` (scaled game time).
    explicit Scheduler(const GameClock& clock);
    ~Scheduler();

    // Starts a routine owned by `owner`: its first part runs now. A routine started from inside
    // the first part of another routine of the same component (one that has not waited yet), or
    // more than kStartDepth starts deep, waits for the next frame instead: a routine that starts
    // a fresh instance of itself before it ever waits (a wander leg of no time) would otherwise
    // recurse until the stack runs out. Each frame then runs such a chain one link further.
    void Start(Component& owner, Routine routine);
    static constexpr int kStartDepth = 16;
    void Suspend(Routine::Handle h, Kind kind, double wakeTime = 0,
                 bool (*cond)(void*) = nullptr, void* condCtx = nullptr);

    // Called by the frame loop.
    void BeginFrame(std::uint64_t frame) { frame_ = frame; }
    void BeginFixedStep(std::uint64_t step) { step_ = step; }
    void ResumeFixedStep();        // end of a fixed step: those that waited before it began
    void ResumeFrame(double now);  // next frame, seconds elapsed, conditions
    void ResumeEndOfFrame();
    // Delayed own calls.
    void AddCall(Component& owner, void (*thunk)(Component*), double due);
    void RunDueCalls(double now);

    double Now() const;
    std::size_t WaitingCount() const;
    // Destroys every waiting routine (shutdown).
    void Clear();

private:
    struct Entry {
        Routine::Handle h;
        double wakeTime;
        std::uint64_t stamp;
        bool (*cond)(void*);
        void* condCtx;
    };
    struct Call {
        Ref<Component> owner;
        void (*thunk)(Component*);
        double due;
    };
    static bool OwnerLive(const Routine::promise_type& p);
    void ResumeList(std::vector<Entry>& list, std::vector<Entry>& work, Kind kind, double now);

    std::vector<Entry> lists_[5];
    std::vector<Entry> work_;
    std::vector<Call> calls_, callWork_;
    // The earliest time a waiting routine (calls_: a delayed call) is due at: until then a frame
    // leaves the list alone. A pass that resumes nothing would keep the list as it is, so
    // skipping it keeps the order in which routines resume; a routine whose owner went away
    // meanwhile stays dead and is let go by the next pass that looks.
    double secondsDue_ = kNever, callsDue_ = kNever;
    static constexpr double kNever = 1e300;
    std::uint64_t frame_ = 0, step_ = 0;
    const GameClock& clock_;
    // The components whose routines are running their first part inside Start, innermost last.
    const Component* starting_[kStartDepth] = {};
    int startDepth_ = 0;
    bool warnedDeferred_ = false;
};

// The scheduler that routines started now wait on: the current runtime's.
Scheduler& CurrentScheduler();
void SetCurrentScheduler(Scheduler* scheduler);

template <class Pred>
void WaitUntil<Pred>::await_suspend(Routine::Handle h) {
    CurrentScheduler().Suspend(h, Scheduler::Kind::Condition, 0,
                               [](void* ctx) { return (*static_cast<Pred*>(ctx))(); }, &pred);
}

}  // namespace sf
