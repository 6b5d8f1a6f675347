#pragma once
// Bursts of short-lived particles (the puff of a bounce, the boost and dash trails, confetti).
// Each particle leaves the emitter's position in a random direction within `spread` degrees
// around `direction` (degrees, 90 = up, turned with the object), at `speed` give or take
// `speedVariation` (a fraction), falls by `gravity` units/s², and fades from startColor to
// endColor and from startSize to endSize (world units across) over `lifetime` seconds of game
// time. With `colors` set, each particle takes one of them, tinted by the colour over life.
// An emitter bursts when its object is switched on (playOnEnable) or when Play is called.
// Particles live in a buffer sized at set-up: bursting allocates nothing.
//
// Only emitters with particles to move are visited in the late phase: an emitter joins the
// particle system's list when it bursts (or starts with particles from a burst before its start)
// and leaves it when its last particle has died or its object is switched off, so an idle
// emitter costs no frame anything.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/render_types.hpp"
#include "platform/scene/drawing.hpp"

namespace sf {

class ParticleSystem;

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
    // On the particle system's list: its particles are moved in the late phase of each frame.
    bool Moving() const { return listedBy_ != nullptr; }

    ~ParticleEmitter() override;
    void SetUp() override;
    void Enabled() override;
    void Start() override;
    void Disabled() override;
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
    friend class ParticleSystem;
    float Next01();
    // Ages and moves the live particles by dt; false once none is left.
    bool Advance(float dt);
    void JoinMotion();
    std::vector<ParticleState> particles_;
    std::size_t alive_ = 0;
    std::uint32_t rng_ = 0;
    TextureId texture_ = kNoTexture;
    ParticleSystem* listedBy_ = nullptr;
    std::size_t listIndex_ = 0;
};

// Moves the particles of the emitters that have some, once a frame after the LateUpdate hooks.
class ParticleSystem final : public RuntimeSystem {
  public:
    ParticleSystem();
    ~ParticleSystem() override;
    void LateFrame(float dt) override;
    static ParticleSystem* Current();

  private:
    friend class ParticleEmitter;
    void Join(ParticleEmitter* e);
    void Leave(ParticleEmitter* e);
    std::vector<ParticleEmitter*> moving_;
};

}  // namespace sf
