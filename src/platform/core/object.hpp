#pragma once
// Liveness. Everything that can be destroyed (objects, components, value assets) derives from
// Object and is referred to through Ref<T>, which reads as null once its target is destroyed.
// Destruction is immediate for liveness; memory is freed later, at a safe point of the frame.
#include <cstddef>
#include <type_traits>
#include <utility>

namespace sf {

// Shared by an object and every handle to it; outlives the object while handles exist.
struct LifeToken {
    int refs = 1;
    bool alive = true;
};

inline void Retain(LifeToken* t) {
    if (t) ++t->refs;
}
inline void Release(LifeToken* t) {
    if (t && --t->refs == 0) delete t;
}

class Object {
public:
    Object() : token_(new LifeToken) {}
    virtual ~Object() {
        token_->alive = false;
        Release(token_);
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    bool IsAlive() const { return token_->alive; }
    LifeToken* Token() const { return token_; }

protected:
    friend class World;
    void MarkDead() { token_->alive = false; }

private:
    LifeToken* token_;
};

inline bool IsAlive(const Object* o) { return o && o->IsAlive(); }

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), token_(p ? static_cast<const Object*>(p)->Token() : nullptr) { Retain(token_); }
    Ref(const Ref& o) : ptr_(o.ptr_), token_(o.token_) { Retain(token_); }
    Ref(Ref&& o) noexcept : ptr_(std::exchange(o.ptr_, nullptr)), token_(std::exchange(o.token_, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.Raw())) {
        if (!o) Reset();
    }
    ~Ref() { Release(token_); }

    Ref& operator=(Ref o) noexcept {
        std::swap(ptr_, o.ptr_);
        std::swap(token_, o.token_);
        return *this;
    }

    // The target, or null when there is none or it has been destroyed.
    T* Get() const { return token_ && token_->alive ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

    // The pointer whatever its liveness; only for identity comparisons.
    T* Raw() const { return ptr_; }
    void Reset() { *this = Ref(); }

private:
    T* ptr_ = nullptr;
    LifeToken* token_ = nullptr;
};

}  // namespace sf
