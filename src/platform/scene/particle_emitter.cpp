/*
 * Simulates and draws short-lived particles held in a fixed buffer per emitter. Emit fills slots
 * and JoinMotion puts the emitter on the ParticleSystem's list; each LateFrame then calls Advance
 * on the listed emitters and drops those with no particles left. Live particles always occupy the
 * first alive_ slots, which Emit, Advance, Draw and WorldBounds all rely on. An emitter and the
 * system point at each other through listedBy_ and listIndex_, so both destructors undo the link.
 */
#include "platform/scene/particle_emitter.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/runtime.hpp"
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
// Shared by all emitters and stepped on each SetUp, so emitters set up one after another get
// different random streams.
std::uint32_t gNextSeed = 0x9E3779B9u;

std::unique_ptr<RuntimeSystem> MakeParticles(Runtime&) {
    return std::make_unique<ParticleSystem>();
}
[[maybe_unused]] const bool kRegistered = RegisterRuntimeSystem(270, &MakeParticles);
}  // namespace

// ---- the particle system ----

ParticleSystem::ParticleSystem() {
    moving_.reserve(32);
}

ParticleSystem::~ParticleSystem() {
    // Emitters that outlive the system must not leave it later.
    for (ParticleEmitter* e : moving_) e->listedBy_ = nullptr;
}

ParticleSystem* ParticleSystem::Current() {
    Runtime* rt = Runtime::Current();
    return rt ? rt->FindSystem<ParticleSystem>() : nullptr;
}

// Does not look for duplicates: JoinMotion checks listedBy_ first, and a second entry would break
// the index kept in the emitter.
void ParticleSystem::Join(ParticleEmitter* e) {
    e->listedBy_ = this;
    e->listIndex_ = moving_.size();
    moving_.push_back(e);
}

void ParticleSystem::Leave(ParticleEmitter* e) {
    // The last emitter takes the place of the one that leaves: the order does not matter, as
    // each emitter moves only its own particles.
    ParticleEmitter* last = moving_.back();
    // With four emitters, removing index 1 moves the one at 3 into slot 1. When the leaver is
    // itself the last, this assigns it to itself and the pop removes it.
    moving_[e->listIndex_] = last;
    last->listIndex_ = e->listIndex_;
    moving_.pop_back();
    e->listedBy_ = nullptr;
}

void ParticleSystem::LateFrame(float dt) {
    // With no time passed, particles stay put and finished emitters stay listed.
    if (dt <= 0) return;
    for (std::size_t i = 0; i < moving_.size();) {
        ParticleEmitter* e = moving_[i];
        if (e->Advance(dt)) {
            ++i;
        } else {
            Leave(e);  // the last one moves into slot i
        }
    }
}

// ---- the emitter ----

float ParticleEmitter::Next01() {
    // xorshift32: the emitter's own stream, so effects never shift the game's random numbers.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // Keeps the top 24 bits, which a float holds exactly, so the result reaches 0 but stays below
    // 1.
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleEmitter::SetUp() {
    // Without maxParticles the buffer fits one burst; the minimum of 1 keeps a slot for Emit to
    // reuse.
    const int capacity = std::max(1, maxParticles > 0 ? maxParticles : burstCount);
    particles_.assign(static_cast<std::size_t>(capacity), ParticleState{});
    alive_ = 0;
    gNextSeed = gNextSeed * 1664525u + 1013904223u;
    // Xorshift would stay at zero forever from a zero state, so the lowest bit is forced on.
    rng_ = gNextSeed | 1u;
}

ParticleEmitter::~ParticleEmitter() {
    if (listedBy_) listedBy_->Leave(this);
}

void ParticleEmitter::Enabled() {
    // Play may already have joined the list through Emit; the JoinMotion call that follows then
    // returns at once.
    if (playOnEnable) Play();
    // Switched on again with particles from before: they move on from where they stopped.
    if (alive_ > 0) JoinMotion();
}

void ParticleEmitter::Start() {
    // A burst on the first activation comes before the start; its particles move from now on.
    if (alive_ > 0) JoinMotion();
}

void ParticleEmitter::Disabled() {
    // Particles of a switched-off object stand still until it is switched on again.
    if (listedBy_) listedBy_->Leave(this);
}

void ParticleEmitter::JoinMotion() {
    // Moved only once started and while the object is on, as a component's own late hook was.
    if (listedBy_ || !IsStarted() || !gameObject().activeInHierarchy()) return;
    if (ParticleSystem* s = ParticleSystem::Current()) s->Join(this);
}

void ParticleEmitter::Play() {
    Emit(burstCount);
}

void ParticleEmitter::Emit(int count) {
    // The buffer has no slots until SetUp has sized it, so an earlier call emits nothing.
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
            // Oldest means the largest share of life used: age 0.9 of 1 second (0.9) is replaced
            // before age 1 of 2 seconds (0.5).
            for (std::size_t k = 1; k < particles_.size(); ++k)
                if (particles_[k].age / particles_[k].life >
                    particles_[slot].age / particles_[slot].life)
                    slot = k;
        }
        ParticleState& p = particles_[slot];
        // Angles are summed in degrees and spread is the full width: direction 90, no turn and
        // spread 30 give 75 to 105.
        const float angle = (direction + turn + (Next01() - 0.5f) * spread) * kDegToRad;
        // The variation is a fraction either way: speed 4 with 0.25 gives 3 to 5.
        const float v = speed * (1.f + (Next01() * 2.f - 1.f) * speedVariation);
        p.position = origin;
        p.velocity = {std::cos(angle) * v, std::sin(angle) * v, 0};
        p.age = 0;
        // The floor keeps life above zero, since Emit and Draw divide by it.
        p.life = std::max(0.01f, lifetime * (1.f + (Next01() * 2.f - 1.f) * lifetimeVariation));
        // Picks one entry evenly: a draw of 0.7 with three colours gives 2.1, so index 2.
        p.tint = colors.empty()
                     ? Color::White()
                     : colors[std::min(colors.size() - 1,
                                       static_cast<std::size_t>(Next01() * colors.size()))];
    }
    if (count > 0) JoinMotion();
}

// Ages and moves the live particles, and returns false once none are left, which makes LateFrame
// take the emitter off its list.
bool ParticleEmitter::Advance(float dt) {
    for (std::size_t i = 0; i < alive_;) {
        ParticleState& p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) {
            // The last live particle fills the gap and has not been stepped yet, so i stays where
            // it is for the next round.
            p = particles_[--alive_];  // order among particles does not matter
            continue;
        }
        // Velocity changes before position, so gravity already affects this step's movement.
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    return alive_ > 0;
}

void ParticleEmitter::LoadResources(Renderer& r) {
    MarkLoaded(&r);
    // Cleared first so that an emitter without a sprite draws circles instead of an earlier
    // texture.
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
        // The particle's own tint multiplies the fade from startColor to endColor, alpha included.
        const Color c = Multiply(p.tint, LerpColor(startColor, endColor, t));
        // Size is a diameter in world units, scaled here to pixels; the circle below takes half of
        // it as radius.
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

// Spans the centres of the live particles, returned as middle and half extent: x from 2 to 6 gives
// 4 and 2. With none alive, it is the emitter's own position.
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

// The content key "shader" fills the material member, so its text is read by the ReadContent
// overload for Material.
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
