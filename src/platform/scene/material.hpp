#pragma once
// What a world renderer draws with. Drawing does not use shaders; a material keeps its shader's
// name so that tools and content helpers can report it. Content sets it with the renderer's
// "shader" field: "Sprites/Default" unless set, and "" for a material without a shader.
#include <string>

namespace sf {

class ContentNode;
class LoadContext;

class Shader {
  public:
    explicit Shader(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    // Its text form, as the console shows it: the name.
    const std::string& ToString() const { return name_; }

  private:
    std::string name_;
};

class Material {
  public:
    static constexpr const char* kDefaultShader = "Sprites/Default";

    // Null when the material has no shader.
    const Shader* shader() const { return shader_.name().empty() ? nullptr : &shader_; }
    // An empty name leaves the material without a shader.
    void SetShader(std::string name) { shader_ = Shader(std::move(name)); }

  private:
    Shader shader_{kDefaultShader};
};

// The "shader" field of a renderer: a text, the shader's name.
void ReadContent(const ContentNode& n, LoadContext& ctx, Material& out);

}  // namespace sf
