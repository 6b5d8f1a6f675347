/*
 * Reads a material from content as one string, which becomes its shader's name.
 */
#include "platform/scene/material.hpp"

#include "platform/content/reflect.hpp"

namespace sf {

void ReadContent(const ContentNode& n, LoadContext& ctx, Material& out) {
    std::string name;
    ReadContent(n, ctx, name);
    out.SetShader(std::move(name));
}

}  // namespace sf
