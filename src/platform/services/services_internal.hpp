#pragma once
// Helpers shared by the service clients' sources; not part of the public API.
#include <string>
#include <string_view>

namespace sf::services_detail {

// Why this endpoint must not be used (empty when it is fine): it must be https://, or http:// to
// this machine only, and must carry no user name or password.
std::string EndpointProblem(std::string_view endpoint);

// The address as the log may show it: scheme, host, port and path, without a user name or
// password and without the query string and fragment, where a key may sit.
std::string EndpointForLog(std::string_view endpoint);

// True when the address carries a user name or password (which must never be logged).
bool EndpointHasCredentials(std::string_view endpoint);

// The key without surrounding blanks; empty, with a warning, when it holds control characters
// (it would break the Authorization header). source names where it came from.
std::string CleanKey(std::string_view key, std::string_view source);

// Reads the text of a services.json as Load does (warnings and all); false when it is refused.
// The settings fuzz target and its tests go through here.
bool ReadSettingsText(std::string_view text, const std::string& where);

}  // namespace sf::services_detail
