/*
 * Drives a body by impulses at its collisions and by turns about a pivot. A collision goes
 * straight through CollisionBegins, which reads no flag. The foot and whole-leg landing methods
 * are a separate path: each gives way while a flag of another kind of landing is up. They do not
 * raise flags themselves; that is left to the three setters, which are registered as operations
 * together with the fields.
 */
#include "prototypes/new_mechanic_test.hpp"

#include "platform/core/game_object.hpp"
#include "platform/core/input.hpp"
#include "platform/core/log.hpp"
#include "platform/content/reflect.hpp"
#include "platform/runtime/singleton.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/physics.hpp"
#include "player/rotation_input.hpp"

namespace sf {

void NewMechanicTest::SetUp() { RegisterFirstOrDestroySelf(Instance, this); }

void NewMechanicTest::Start() {
    // The buttons are optional, so each is checked before use; without them the keys still turn
    // the body.
    if (leftButton) leftButton->OnLeftButtonHold.Add(this, &NewMechanicTest::RotateLeft);
    if (rightButton) rightButton->OnRightButtonHold.Add(this, &NewMechanicTest::RotateRight);
}

void NewMechanicTest::Update() {
    // Keys and buttons add up: holding A and the left button turns twice in a frame, while A and D
    // together cancel out.
    if (Input::GetKey(Key::A)) RotateLeft();
    if (Input::GetKey(Key::D)) RotateRight();
}

void NewMechanicTest::RotateLeft() {
    transform().RotateAround(rotationPivot->position(), {0, 0, -1}, rotationSpeed * Time::FixedDeltaTime());
}

void NewMechanicTest::RotateRight() {
    transform().RotateAround(rotationPivot->position(), {0, 0, 1}, rotationSpeed * Time::FixedDeltaTime());
}

// Uses the first contact only. The push along the normal is given for each collision that has a
// contact, and the leg's push comes on top when its line is steep enough. With the contact at (0,
// 0), normal (0, 1) and the leg at (1, 1), the dot product is 0.71 and both apply; with the leg at
// (2, 1) it is 0.45 and only the first does.
void NewMechanicTest::CollisionBegins(const Collision& c) {
    if (c.contactCount < 1) return;
    const Vector3 n = c.contacts[0].normal;
    const Vector3 p = c.contacts[0].point;
    const Vector3 l = leg->position();
    // Leaves z out, so the leg's push stays in the plane of play.
    const Vector3 bounceDir = Normalize({l.x - p.x, l.y - p.y, 0});
    BounceOnGround(n);
    if (LegPushes(n, bounceDir)) Bounce(bounceDir, footPower);
}

void NewMechanicTest::BounceOnGround(Vector3 dir) { rb->AddImpulse(dir * platformPower); }

void NewMechanicTest::Bounce(Vector3 bounceDir, float bouncePower) { rb->AddImpulse(bounceDir * bouncePower); }

void NewMechanicTest::OnLegsHitGround(Vector3 dir) {
    // Yields to either foot's flag but does not look at the platform flag, so that flag never
    // blocks the landing it is named for.
    if (_rightBounceFlag || _leftBounceFlag) return;
    rb->AddImpulse(Normalize(dir) * platformPower);
}

void NewMechanicTest::OnLeftFootHitGround(Vector3 groundNormal) {
    if (_rightBounceFlag || _platformBounceFlag) return;
    FootPush(*leftFoot, groundNormal, "left foot");
}

void NewMechanicTest::OnRightFootHitGround(Vector3 groundNormal) {
    if (_leftBounceFlag || _platformBounceFlag) return;
    FootPush(*rightFoot, groundNormal, "right foot");
}

void NewMechanicTest::FootPush(const Transform& foot, Vector3 groundNormal, const char* says) {
    Vector3 u = foot.up();
    u.z = 0;
    // With unit vectors the sum points halfway between the normal and the foot's up: (0, 1) and
    // (1, 0) give (0.71, 0.71). Normalising makes the strength footPower whatever the foot's tilt.
    rb->AddImpulse(Normalize(groundNormal + u) * footPower);
    Log::Plain(says);
}

void NewMechanicTest::WriteFlag(bool& flag, bool value) {
    // The flag is set before the routine starts, so the clearing comes after it. Writing false
    // lowers the flag at once and starts nothing.
    flag = value;
    if (value) StartRoutine(ClearFlag(&flag));
}

// Takes a pointer because the flag is written after the wait, when WriteFlag has long returned; it
// must therefore name a member, not a local.
Routine NewMechanicTest::ClearFlag(bool* flag) {
    co_await WaitSeconds{kFlagSeconds};
    *flag = false;
}

void RightFootTest::CollisionBegins(const Collision&) { Log::Plain("foot hits ground"); }

SF_REGISTER(NewMechanicTest) {
    t.Required("rb", &NewMechanicTest::rb)
        .Field("footPower", &NewMechanicTest::footPower)
        .Field("platformPower", &NewMechanicTest::platformPower)
        .Required("rotationPivot", &NewMechanicTest::rotationPivot)
        .Field("rotationSpeed", &NewMechanicTest::rotationSpeed)
        .Required("rightFoot", &NewMechanicTest::rightFoot)
        .Required("leftFoot", &NewMechanicTest::leftFoot)
        .Required("leg", &NewMechanicTest::leg)
        .Field("leftButton", &NewMechanicTest::leftButton)
        .Field("rightButton", &NewMechanicTest::rightButton);
    t.Operation<&NewMechanicTest::SetRightBounceFlag>("SetRightBounceFlag")
        .Operation<&NewMechanicTest::SetLeftBounceFlag>("SetLeftBounceFlag")
        .Operation<&NewMechanicTest::SetPlatformBounceFlag>("SetPlatformBounceFlag");
}
SF_REGISTER(PlatformTest) {}
SF_REGISTER(RightFootTest) {}

}  // namespace sf
