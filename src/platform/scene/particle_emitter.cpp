#include "platform/scene/particle_emitter.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/core/time.hpp"
#include "platform/render/renderer.hpp"

namespace sf {

namespace {
Color LerpColor(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
std::uint32_t gNextSeed = 0x9E3779B9u;
}  // namespace

float ParticleEmitter::Next01() {
    // xorshift32: the emitter's own stream, so effects never shift the game's random numbers.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleEmitter::SetUp() {
    const int capacity = std::max(1, maxParticles > 0 ? maxParticles : burstCount);
    particles_.assign(static_cast<std::size_t>(capacity), ParticleState{});
    alive_ = 0;
    gNextSeed = gNextSeed * 1664525u + 1013904223u;
    rng_ = gNextSeed | 1u;
}

void ParticleEmitter::Enabled() {
    if (playOnEnable) Play();
}

void ParticleEmitter::Play() {
    Emit(burstCount);
}

void ParticleEmitter::Emit(int count) {
    if (particles_.empty()) return;
    const Vector3 origin = transform().position();
    const float turn = transform().rotation().PlanarAngle();
    for (int i = 0; i < count; ++i) {
        // A full buffer reuses the oldest particle.
        std::size_t slot = alive_;
        if (alive_ < particles_.size()) {
            ++alive_;
        } else {
            slot = 0;
            for (std::size_t k = 1; k < particles_.size(); ++k)
                if (particles_[k].age / particles_[k].life >
                    particles_[slot].age / particles_[slot].life)
                    slot = k;
        }
        ParticleState& p = particles_[slot];
        const float angle = (direction + turn + (Next01() - 0.5f) * spread) * kDegToRad;
        const float v = speed * (1.f + (Next01() * 2.f - 1.f) * speedVariation);
        p.position = origin;
        p.velocity = {std::cos(angle) * v, std::sin(angle) * v, 0};
        p.age = 0;
        p.life = std::max(0.01f, lifetime * (1.f + (Next01() * 2.f - 1.f) * lifetimeVariation));
        p.tint = colors.empty()
                     ? Color::White()
                     : colors[std::min(colors.size() - 1,
                                       static_cast<std::size_t>(Next01() * colors.size()))];
    }
}

void ParticleEmitter::LateUpdate() {
    const float dt = Time::DeltaTime();
    if (dt <= 0 || alive_ == 0) return;
    for (std::size_t i = 0; i < alive_;) {
        ParticleState& p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) {
            p = particles_[--alive_];  // order among particles does not matter
            continue;
        }
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
}

void ParticleEmitter::LoadResources(Renderer& r) {
    MarkLoaded(&r);
    texture_ = kNoTexture;
    if (sprite.empty()) return;
    std::string error;
    texture_ = r.LoadTexture(Runtime::Current()->content().Resolve(sprite), 1.f, &error);
    if (texture_ == kNoTexture) Log::Error("particles on '" + gameObject().name() + "': " + error);
}

void ParticleEmitter::Draw(DrawContext& ctx) {
    for (std::size_t i = 0; i < alive_; ++i) {
        const ParticleState& p = particles_[i];
        const float t = Clamp01(p.age / p.life);
        const Color c = Multiply(p.tint, LerpColor(startColor, endColor, t));
        const float size = (startSize + (endSize - startSize) * t) * ctx.pixelsPerUnit;
        if (size <= 0 || c.a <= 0) continue;
        const Vector3 at = ctx.ToScreen(p.position);
        if (texture_ != kNoTexture) {
            ctx.renderer.DrawSprite(texture_, at.x, at.y, size, size, 0, c);
        } else {
            ctx.renderer.DrawCircle(at.x, at.y, size * 0.5f, c, 12);
        }
    }
}

Bounds ParticleEmitter::WorldBounds() const {
    if (alive_ == 0) return {transform().position(), {}};
    Vector3 lo = particles_[0].position, hi = lo;
    for (std::size_t i = 1; i < alive_; ++i) {
        const Vector3 p = particles_[i].position;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

SF_REGISTER(ParticleEmitter) {
    t.Field("burstCount", &ParticleEmitter::burstCount).Range(0, content_range::kCountMax)
        .Field("maxParticles", &ParticleEmitter::maxParticles).Range(0, content_range::kCountMax)
        .Field("lifetime", &ParticleEmitter::lifetime)
        .Field("lifetimeVariation", &ParticleEmitter::lifetimeVariation)
        .Field("speed", &ParticleEmitter::speed)
        .Field("speedVariation", &ParticleEmitter::speedVariation)
        .Field("direction", &ParticleEmitter::direction)
        .Field("spread", &ParticleEmitter::spread)
        .Field("gravity", &ParticleEmitter::gravity)
        .Field("startColor", &ParticleEmitter::startColor)
        .Field("endColor", &ParticleEmitter::endColor)
        .Field("startSize", &ParticleEmitter::startSize)
        .Field("endSize", &ParticleEmitter::endSize)
        .Field("colors", &ParticleEmitter::colors)
        .Field("sprite", &ParticleEmitter::sprite).File(&Renderer::ImageFileProblem)
        .Field("playOnEnable", &ParticleEmitter::playOnEnable)
        .Field("orderInLayer", &ParticleEmitter::orderInLayer)
        .Field("shader", &ParticleEmitter::material)
        .Operation<&ParticleEmitter::Play>("Play");
}

}  // namespace sf
