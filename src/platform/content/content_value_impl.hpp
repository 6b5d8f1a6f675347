#pragma once
// Inside the platform: the JSON document behind a ContentValue.
#include <nlohmann/json.hpp>

#include "platform/content/content_value.hpp"

namespace sf {

struct ContentValue::Impl {
    nlohmann::json json;
};

}  // namespace sf
