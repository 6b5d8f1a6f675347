#pragma once
// What the boost and lift bars share: their colours and the routine that fills a bar.
#include "platform/core/math.hpp"
#include "platform/core/routine.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/ui.hpp"

namespace sf::bar_fill {

inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kGreen{0, 1, 0, 1};

// The flash goes off, then the fill grows a step at the end of every frame until it is full, when
// `full` runs.
template <class Full>
Routine FillImage(Ref<Image> fill, Ref<Image> flash, float speed, Full full) {
    flash->SetEnabled(false);
    while (fill->FillAmount() < 1) {
        fill->SetFillAmount(fill->FillAmount() + Time::DeltaTime() * speed);
        co_await WaitEndOfFrame{};
    }
    full();
}

}  // namespace sf::bar_fill
