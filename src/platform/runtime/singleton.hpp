#pragma once
// The three ways a component type keeps a class-wide registered instance. An instance whose
// object has been destroyed (with an earlier scene) counts as none: Ref<T> reads as null.
#include "platform/core/object.hpp"
#include "platform/runtime/runtime.hpp"

namespace sf {

// The first one wins: a newcomer that finds a live instance destroys its own object.
// Returns true when `self` registered.
template <class T>
bool RegisterFirstOrDestroySelf(Ref<T>& instance, T* self) {
    if (instance) {
        Destroy(&self->gameObject());
        return false;
    }
    instance = self;
    return true;
}

// The last one set up wins; nothing is destroyed.
template <class T>
void RegisterLast(Ref<T>& instance, T* self) {
    instance = self;
}

// The newest wins by destroying the earlier component (only the component; its object stays).
template <class T>
void RegisterNewestDestroyEarlier(Ref<T>& instance, T* self) {
    if (instance && instance.Get() != self) Destroy(instance.Get());
    instance = self;
}

}  // namespace sf
