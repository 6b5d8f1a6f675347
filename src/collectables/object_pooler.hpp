#pragma once
// ObjectPooler<T>: makes every short-lived effect object at set-up, keeps the copies inactive,
// and hands them out by tag in a fixed rotation. Nothing is ever given back: a handed-out
// object goes to the back of its queue at once, so asking for more than `size` at a time takes
// over the oldest one, still showing.
#include <map>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/runtime.hpp"

namespace sf {

// A first-in first-out queue whose items only ever go round: the front one moves to the back.
// Rotating allocates nothing (a std::deque would, as its blocks wander).
template <class T>
class RotatingQueue {
public:
    void push_back(T* item) { _items.push_back(item); }
    bool empty() const { return _items.empty(); }
    std::size_t size() const { return _items.size(); }
    T* front() const { return _items[_front]; }
    void Rotate() { _front = (_front + 1) % _items.size(); }
    // In queue order, front first.
    T* operator[](std::size_t i) const { return _items[(_front + i) % _items.size()]; }
    auto begin() const { return _items.begin(); }
    auto end() const { return _items.end(); }

private:
    std::vector<T*> _items;
    std::size_t _front = 0;
};

template <class T>
class ObjectPooler : public Component {
public:
    struct Pool {
        std::string tag;
        int size = 0;
        Ref<T> templateObject;  // "template" in content
        static void Describe(RecordBuilder<Pool>& b) {
            b.Field("tag", &Pool::tag)
                .Field("size", &Pool::size)
                .Range(0, content_range::kCountMax)
                .Required("template", &Pool::templateObject);
        }
    };

    // The pool of this element type that was set up last (no duplicate check, nothing destroyed).
    static inline Ref<ObjectPooler<T>> Instance;

    std::vector<Pool> pools;
    std::map<std::string, RotatingQueue<T>, std::less<>> PoolDictionary;

    void SetUp() override {
        Instance = this;
        PoolDictionary.clear();
        for (const Pool& pool : pools) {
            RotatingQueue<T> queue;
            for (int i = 0; i < pool.size; ++i) {
                GameObject* copy = Instantiate(pool.templateObject->gameObject());
                copy->SetActive(false);
                queue.push_back(copy->template GetComponent<T>());
            }
            // A tag declared twice keeps its first queue.
            PoolDictionary.emplace(pool.tag, std::move(queue));
        }
    }

    // The next object of `tag`, activated and placed, or none when the tag has nothing to give.
    virtual T* SpawnFromPool(std::string_view tag, Vector3 position, Quaternion rotation, Transform* parent) {
        auto found = PoolDictionary.find(tag);
        if (found == PoolDictionary.end() || found->second.empty()) return nullptr;
        RotatingQueue<T>& queue = found->second;
        T* item = queue.front();
        GameObject& obj = item->gameObject();
        obj.SetActive(true);
        obj.transform().SetPosition(position);
        obj.transform().SetRotation(rotation);
        obj.transform().SetParent(parent, true);
        queue.Rotate();
        return item;
    }
};

}  // namespace sf
