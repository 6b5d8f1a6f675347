/*
 * Registers the shared value assets; Level alone offers content a field.
 */
#include "player/value_assets.hpp"

namespace sf {

SF_REGISTER(Boost) {}
SF_REGISTER(Lift) {}
SF_REGISTER(Score) {}
SF_REGISTER(JumpsCount) {}
SF_REGISTER(Level) { t.Field("number", &Level::number); }

}  // namespace sf
