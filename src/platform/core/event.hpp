#pragma once
// Event<Args...>: handlers called synchronously in the order they were added. A handler added
// while the event is being raised is not called by that raise. A handler whose owner has been
// destroyed is skipped and dropped, so no one has to remove handlers by hand.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/object.hpp"

namespace sf {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    // Copying an object copies its content values, never the handlers added at run time.
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }

    // A handler that lives as long as `owner` (null: as long as the event).
    void Add(const Object* owner, Handler h) {
        LifeToken* t = owner ? owner->Token() : nullptr;
        Retain(t);
        handlers_.push_back(std::make_unique<Entry>(Entry{t, std::move(h)}));
    }
    // A member function of a component or asset: obj->fn(args...), owned by obj.
    template <class T, class R, class... P>
    void Add(T* obj, R (T::*fn)(P...)) {
        Add(obj, [obj, fn](Args... a) { (obj->*fn)(a...); });
    }

    void Raise(Args... args) {
        const std::size_t count = handlers_.size();
        ++raising_;
        bool sawDead = false;
        for (std::size_t i = 0; i < count; ++i) {
            // Entries are heap-stable: a handler may add handlers (the vector grows) safely.
            Entry* e = handlers_[i].get();
            if (e->owner && !e->owner->alive) {
                sawDead = true;
                continue;
            }
            e->fn(args...);
        }
        --raising_;
        if (sawDead && raising_ == 0) DropDead();
    }

    std::size_t HandlerCount() const { return handlers_.size(); }

    ~Event() {
        for (auto& h : handlers_) Release(h->owner);
    }

private:
    struct Entry {
        LifeToken* owner;
        Handler fn;
    };
    void DropDead() {
        std::size_t w = 0;
        for (std::size_t r = 0; r < handlers_.size(); ++r) {
            if (handlers_[r]->owner && !handlers_[r]->owner->alive) {
                Release(handlers_[r]->owner);
                continue;
            }
            if (w != r) handlers_[w] = std::move(handlers_[r]);
            ++w;
        }
        handlers_.resize(w);
    }

    std::vector<std::unique_ptr<Entry>> handlers_;
    int raising_ = 0;
};

}  // namespace sf
