#pragma once
// What the boost and the lift share: the charge routine, which empties the meter, then adds the
// frame's delta time x speed at the end of every frame while the charge is at or below its maximum,
// and raises `filled` once it has passed it; and filling the meter at once.
#include "platform/core/event.hpp"
#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"
#include "platform/core/time.hpp"
#include "player/value_assets.hpp"

namespace sf {

// `filled` belongs to a component of the same body as the routine's owner.
inline Routine ChargeMeter(Ref<Boost> meter, float speed, Event<>& filled) {
    meter->SetValue(0);
    while (!(meter->Value() > meter->MaxValue())) {
        meter->SetValue(meter->Value() + Time::DeltaTime() * speed);
        co_await WaitEndOfFrame{};
    }
    filled.Raise();
}

// Fills the meter at once (a counted full turn) and raises `filled`.
inline void FillMeter(Boost& meter, Event<>& filled) {
    meter.SetValue(meter.MaxValue());
    filled.Raise();
}

}  // namespace sf
