#pragma once
// A content value made by code: a number, a flag, a text, a list, or an object of named members,
// as content files write them. Map classes build the level objects of a Tiled map with it, and
// the loader reads what they build as it reads a prefab file, so the game needs no JSON library.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace sf {

class ContentValue {
public:
    ContentValue();  // nothing (null)
    ContentValue(bool value);
    ContentValue(int value);
    ContentValue(std::int64_t value);
    ContentValue(double value);
    ContentValue(const char* text);
    ContentValue(std::string text);
    ContentValue(const ContentValue& other);
    ContentValue(ContentValue&& other) noexcept;
    ContentValue& operator=(const ContentValue& other);
    ContentValue& operator=(ContentValue&& other) noexcept;
    ~ContentValue();

    static ContentValue Object();                  // an object without members
    static ContentValue List();                    // an empty list
    static ContentValue Pair(double x, double y);  // a vector [x, y]
    static ContentValue Ref(std::string id);       // a reference to a level object by its id

    // Sets a member of an object (a null value becomes an object first).
    ContentValue& Set(std::string_view key, ContentValue value);
    // Appends an element to a list (a null value becomes a list first).
    ContentValue& Add(ContentValue element);

    struct Impl;
    const Impl& impl() const { return *impl_; }
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace sf
