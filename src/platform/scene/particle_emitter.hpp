#pragma once
// Bursts of short-lived particles (the puff of a bounce, the boost and dash trails, confetti).
// Each particle leaves the emitter's position in a random direction within `spread` degrees
// around `direction` (degrees, 90 = up, turned with the object), at `speed` give or take
// `speedVariation` (a fraction), falls by `gravity` units/s², and fades from startColor to
// endColor and from startSize to endSize (world units across) over `lifetime` seconds of game
// time. With `colors` set, each particle takes one of them, tinted by the colour over life.
// An emitter bursts when its object is switched on (playOnEnable) or when Play is called.
// Particles live in a buffer sized at set-up: bursting allocates nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/render_types.hpp"
#include "platform/scene/drawing.hpp"

namespace sf {

class ParticleEmitter : public Drawable {
  public:
    int burstCount = 12;
    int maxParticles = 0;  // 0: burstCount
    float lifetime = 0.6f;
    float lifetimeVariation = 0.2f;  // fraction
    float speed = 3;
    float speedVariation = 0.3f;  // fraction
    float direction = 90;
    float spread = 360;
    float gravity = 0;
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    float startSize = 0.2f;
    float endSize = 0.05f;
    std::vector<Color> colors;
    std::string sprite;  // optional image (relative to the content folder); circles otherwise
    bool playOnEnable = true;

    // Emits a burst of burstCount particles (or `count`).
    void Play();
    void Emit(int count);
    int AliveCount() const { return static_cast<int>(alive_); }

    void SetUp() override;
    void Enabled() override;
    void LateUpdate() override;
    void Draw(DrawContext& ctx) override;
    void LoadResources(Renderer& r) override;
    Bounds WorldBounds() const override;

    struct ParticleState {
        Vector3 position, velocity;
        Color tint;
        float age = 0, life = 1;
    };
    const ParticleState& ParticleAt(int i) const { return particles_[static_cast<std::size_t>(i)]; }

  private:
    float Next01();
    std::vector<ParticleState> particles_;
    std::size_t alive_ = 0;
    std::uint32_t rng_ = 0;
    TextureId texture_ = kNoTexture;
};

}  // namespace sf
