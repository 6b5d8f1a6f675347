#pragma once
// Reads an enum field written in content as the name of its value ("Center").
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/content/reflect.hpp"

namespace sf {

template <class E>
void ReadChoice(const ContentNode& n, LoadContext& ctx, E& out,
                std::initializer_list<std::string_view> names) {
    std::string name;
    ReadContent(n, ctx, name);
    int i = 0;
    for (std::string_view candidate : names) {
        if (candidate == name) {
            out = static_cast<E>(i);
            return;
        }
        ++i;
    }
    std::string known;
    for (std::string_view candidate : names)
        known += (known.empty() ? "" : ", ") + std::string(candidate);
    ContentFail(ctx, "unknown choice \"" + name + "\" (expected one of " + known + ")");
}

}  // namespace sf
