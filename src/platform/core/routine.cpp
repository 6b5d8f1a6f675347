/*
 * Runs timed routines: Start resumes a coroutine up to its first co_await, whose awaiter files the
 * handle in the current scheduler's list for that kind of wait. The frame loop then calls the
 * Resume functions, which go through ResumeList to resume what is due, keep what is not, and
 * destroy routines whose owner is gone or inactive. Delayed calls take a similar path through
 * AddCall and RunDueCalls. SetCurrentScheduler must have been given a scheduler before a routine
 * starts or waits. Coroutine frames come from the pool at the top.
 */
#include "platform/core/routine.hpp"

#include <array>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"

namespace sf {

// ---- Recycled coroutine frames ---------------------------------------------------------------
// Frames are handed out from free lists in 64-byte size classes and only given back to the
// system when the process ends, so a routine that restarts itself every frame costs no
// allocation once warm.
namespace detail {
namespace {
constexpr std::size_t kClass = 64;
constexpr std::size_t kClasses = 64;  // up to 4 KiB; larger frames use the heap directly

// A plain bool has no destructor, so it can still be read while other globals are torn down after
// the pool.
bool gPoolGone = false;  // set once the pool is destroyed; later frees go straight to the heap

struct FramePool {
    std::array<std::vector<void*>, kClasses> lists;
    ~FramePool() {
        for (auto& list : lists)
            for (void* p : list) ::operator delete(p);
        gPoolGone = true;
    }
};

std::array<std::vector<void*>, kClasses>& FreeLists() {
    static FramePool pool;
    return pool.lists;
}
}  // namespace

void* AllocateRoutineFrame(std::size_t size) {
    // Rounds up to whole classes: 100 bytes is class 2, a 128-byte block. Blocks are allocated at
    // the full class size, so a later frame of 65 to 128 bytes can reuse this one.
    std::size_t cls = (size + kClass - 1) / kClass;
    if (cls >= kClasses || gPoolGone) return ::operator new(cls >= kClasses ? size : cls * kClass);
    auto& list = FreeLists()[cls];
    if (!list.empty()) {
        void* p = list.back();
        list.pop_back();
        return p;
    }
    list.reserve(list.size() + 16);  // the free list itself never grows on the hot path later
    return ::operator new(cls * kClass);
}

void FreeRoutineFrame(void* p, std::size_t size) {
    // Must give the same class as the allocation did, so the size has to be the one asked for
    // then; promise_type's sized operator delete passes it on.
    std::size_t cls = (size + kClass - 1) / kClass;
    if (cls >= kClasses || gPoolGone) {
        ::operator delete(p);
        return;
    }
    FreeLists()[cls].push_back(p);
}
}  // namespace detail

// Rethrows the current exception only to learn its type, then swallows it. The routine goes on to
// its final suspend, which does not wait, so its frame is freed and the pass that resumed it
// carries on with the other routines.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("a timed routine stopped on an exception: ") + e.what());
    } catch (...) {
        Log::Error("a timed routine stopped on an unknown exception");
    }
}

// ---- Awaiters ----------------------------------------------------------------------------------

void WaitSeconds::await_suspend(Routine::Handle h) const {
    // The wake time is fixed here on the scaled clock: a wait of 0.5 s begun at 10.0 is due in the
    // first pass at 10.5 or later.
    Scheduler& s = CurrentScheduler();
    s.Suspend(h, Scheduler::Kind::Seconds, s.Now() + static_cast<double>(seconds));
}
void WaitEndOfFrame::await_suspend(Routine::Handle h) const {
    CurrentScheduler().Suspend(h, Scheduler::Kind::EndOfFrame);
}
void WaitFixedStep::await_suspend(Routine::Handle h) const {
    CurrentScheduler().Suspend(h, Scheduler::Kind::FixedStep);
}
void WaitNextFrame::await_suspend(Routine::Handle h) const {
    CurrentScheduler().Suspend(h, Scheduler::Kind::NextFrame);
}

// ---- Scheduler ---------------------------------------------------------------------------------

namespace {
// Not owned: the scheduler must outlive its time as the current one. CurrentScheduler()
// dereferences this without a check.
Scheduler* gCurrentScheduler = nullptr;
}  // namespace

Scheduler& CurrentScheduler() { return *gCurrentScheduler; }
void SetCurrentScheduler(Scheduler* scheduler) { gCurrentScheduler = scheduler; }

Scheduler::Scheduler(const GameClock& clock) : clock_(clock) {
    for (auto& l : lists_) l.reserve(256);
    work_.reserve(256);
    calls_.reserve(128);
    callWork_.reserve(128);
}

Scheduler::~Scheduler() { Clear(); }

double Scheduler::Now() const { return clock_.time; }

void Scheduler::Clear() {
    // Destroying a suspended handle runs the destructors of the routine's locals, but none of its
    // remaining code. Call this between passes, as entries being worked through sit in work_, not
    // here.
    for (auto& l : lists_) {
        for (auto& e : l) e.h.destroy();
        l.clear();
    }
    calls_.clear();
    secondsDue_ = callsDue_ = kNever;
}

bool Scheduler::OwnerLive(const Routine::promise_type& p) {
    // The order matters: the retained token can be read after the component is gone, and only once
    // it says alive may owner be dereferenced. A changed epoch ends routines started before the
    // change, even if the object is active again.
    return p.ownerToken && p.ownerToken->alive && p.epoch == p.owner->RoutineEpoch() &&
           p.owner->gameObject().activeInHierarchy();
}

void Scheduler::Start(Component& owner, Routine routine) {
    // Takes the frame over from the Routine, whose destructor would otherwise destroy it on
    // return. From here each path must destroy, suspend or resume it.
    Routine::Handle h = routine.Release();
    if (!h) return;
    if (!owner.IsAlive() || !owner.gameObject().activeInHierarchy()) {
        Log::Warning("a timed routine was not started: '" + owner.gameObject().name() + "' is inactive");
        h.destroy();
        return;
    }
    auto& p = h.promise();
    p.owner = &owner;
    p.ownerToken = owner.Token();
    // Paired with the Release in promise_type's destructor, so the token lasts as long as the
    // frame.
    Retain(p.ownerToken);
    p.epoch = owner.RoutineEpoch();
    // The depth test also keeps the push below inside starting_. The loop looks at all levels, so
    // a chain from A to B and back to A is caught as well as A starting itself.
    bool nested = startDepth_ >= kStartDepth;
    for (int i = 0; i < startDepth_ && !nested; ++i) nested = starting_[i] == &owner;
    if (nested) {
        if (!warnedDeferred_) {
            warnedDeferred_ = true;
            Log::Warning("a timed routine on '" + owner.gameObject().name() +
                         "' starts another before it has waited once; the new one waits for the next "
                         "frame (a loop of no time, such as a wander leg of 0 s, would never end)");
        }
        Suspend(h, Kind::NextFrame);
        return;
    }
    starting_[startDepth_++] = &owner;
    // Returns at the first suspension or at the end. The frame may have freed itself by then, so h
    // must not be touched afterwards.
    h.resume();  // the first part runs now, inside the caller's step
    --startDepth_;
}

void Scheduler::Suspend(Routine::Handle h, Kind kind, double wakeTime, bool (*cond)(void*), void* ctx) {
    // Records the frame or step in which the wait began, so that FixedStep, NextFrame and
    // Condition waits are not resumed within that same one.
    std::uint64_t stamp = kind == Kind::FixedStep ? step_ : frame_;
    lists_[static_cast<int>(kind)].push_back({h, wakeTime, stamp, cond, ctx});
    if (kind == Kind::Seconds && wakeTime < secondsDue_) secondsDue_ = wakeTime;
}

// Passes must not nest, since all of them borrow work_, which has to be empty on entry. Example
// for Seconds at now = 5 with waits due at 5 and 7: the first resumes and waits 1 s more, setting
// secondsDue_ to 6; the second is kept, and 6 stays the earliest.
void Scheduler::ResumeList(std::vector<Entry>& list, std::vector<Entry>& work, Kind kind, double now) {
    if (list.empty()) return;
    work.swap(list);  // routines that suspend again while resuming land in `list`, for later
    if (kind == Kind::Seconds) secondsDue_ = kNever;  // those that stay and those that land set it anew
    for (Entry& e : work) {
        // Checked at each routine's turn and before its condition is called, so one resumed
        // earlier in this pass can still end a later one by deactivating its owner.
        if (!OwnerLive(e.h.promise())) {
            e.h.destroy();
            continue;
        }
        bool due = false;
        switch (kind) {
            case Kind::Seconds: due = now >= e.wakeTime; break;
            case Kind::EndOfFrame: due = true; break;
            case Kind::FixedStep: due = step_ > e.stamp; break;
            case Kind::NextFrame: due = frame_ > e.stamp; break;
            case Kind::Condition: due = frame_ > e.stamp && e.cond(e.condCtx); break;
        }
        if (due) {
            e.h.resume();
        } else {
            list.push_back(e);
            if (kind == Kind::Seconds && e.wakeTime < secondsDue_) secondsDue_ = e.wakeTime;
        }
    }
    work.clear();
}

void Scheduler::ResumeFixedStep() { ResumeList(lists_[static_cast<int>(Kind::FixedStep)], work_, Kind::FixedStep, 0); }

void Scheduler::ResumeFrame(double now) {
    // The order shows: a routine resumed here that then waits on a condition carries this frame's
    // stamp, so the condition pass below leaves it for the next frame.
    ResumeList(lists_[static_cast<int>(Kind::NextFrame)], work_, Kind::NextFrame, now);
    if (now >= secondsDue_) ResumeList(lists_[static_cast<int>(Kind::Seconds)], work_, Kind::Seconds, now);
    ResumeList(lists_[static_cast<int>(Kind::Condition)], work_, Kind::Condition, now);
}

void Scheduler::ResumeEndOfFrame() {
    ResumeList(lists_[static_cast<int>(Kind::EndOfFrame)], work_, Kind::EndOfFrame, 0);
}

void Scheduler::AddCall(Component& owner, void (*thunk)(Component*), double due) {
    calls_.push_back({Ref<Component>(&owner), thunk, due});
    if (due < callsDue_) callsDue_ = due;
}

// A thunk that adds a call puts it in calls_, not in the list being walked, so even one with no
// delay waits for the next run and cannot loop here. Unlike routines, calls are not tested for an
// active owner or its epoch.
void Scheduler::RunDueCalls(double now) {
    if (calls_.empty() || now < callsDue_) return;
    callWork_.swap(calls_);
    callsDue_ = kNever;  // those that stay and those added meanwhile set it anew
    for (Call& c : callWork_) {
        Component* owner = c.owner.Get();
        if (!owner) continue;  // dropped with its component
        if (now >= c.due) {
            c.thunk(owner);
        } else {
            if (c.due < callsDue_) callsDue_ = c.due;
            calls_.push_back(std::move(c));
        }
    }
    callWork_.clear();
}

std::size_t Scheduler::WaitingCount() const {
    std::size_t n = 0;
    // Includes routines whose owner has gone but which no pass has looked at yet; delayed calls
    // are not counted.
    for (auto& l : lists_) n += l.size();
    return n;
}

// ---- Component conveniences ------------------------------------------------------------------

void Component::StartRoutine(Routine routine) { CurrentScheduler().Start(*this, std::move(routine)); }

void Component::InvokeThunk(void (*thunk)(Component*), float seconds) {
    Scheduler& s = CurrentScheduler();
    s.AddCall(*this, thunk, s.Now() + static_cast<double>(seconds));
}

}  // namespace sf
