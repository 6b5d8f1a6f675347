/*
 * Decides where analytics events go and with which key, from two environment variables and
 * services.json in the save folder. Load has ReadFile and ReadText turn the file into FileValues,
 * lays the environment over them, and passes the chosen key through CleanKey. A refused file comes
 * back as nullopt and ends Load before a value is applied, while a missing file comes back as
 * empty values and does not. The endpoint functions at the end work on plain text without shared
 * state: one judges an address, the others keep what is secret in it out of messages.
 */
#include <cstdlib>

#include "platform/content/json_read.hpp"
#include "platform/core/log.hpp"
#include "platform/services/services.hpp"
#include "platform/services/services_internal.hpp"

namespace sf {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEnvEndpoint = "SF_ANALYTICS_ENDPOINT";
constexpr const char* kEnvKey = "SF_ANALYTICS_KEY";
constexpr const char* kFileName = "services.json";

// Upper bounds for the numbers in the file, both inclusive. The batch bound equals kMaxBatchSize
// in the uploader; raise one alone and a value accepted here would be clamped there.
constexpr std::uint64_t kMaxOutboxLimit = 1'000'000;
constexpr std::uint64_t kMaxBatchLimit = 500;

// An environment variable that is set and not empty.
std::optional<std::string> FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset, so an empty SF_ANALYTICS_KEY falls back to the
    // file's key and cannot be used to clear it.
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

// An unset field means that the file gave no usable value, and Load then leaves the default in
// place. A number outside its range also ends up unset.
struct FileValues {
    std::optional<std::string> endpoint;
    std::optional<std::string> apiKey;
    std::optional<std::size_t> maxOutboxEvents;
    std::optional<int> batchSize;
};

// The values of a services.json text. Returns nullopt, after a warning naming the file, when it is
// malformed. The parser's own message is never shown: it could quote the text, and that text may
// be the key.
std::optional<FileValues> ReadText(std::string_view text, const std::string& where) {
    FileValues values;
    nlohmann::json doc;
    std::string error;
    if (!json_read::Parse(text, where, doc, &error)) {
        Log::Warning("services settings: " + error + "; analytics upload is off");
        return std::nullopt;
    }
    if (!doc.is_object()) {
        Log::Warning("services settings: " + where +
                     " must hold a JSON object like {\"endpoint\": \"...\", \"apiKey\": \"...\"}; "
                     "analytics upload is off");
        return std::nullopt;
    }
    // Remembered rather than returned at once, so that one run warns about every bad field. Only a
    // wrongly typed endpoint or apiKey sets it; a bad number or an unknown name does not refuse
    // the file.
    bool malformed = false;
    for (const auto& [name, value] : doc.items()) {
        if (name == "endpoint" || name == "apiKey") {
            if (!value.is_string()) {
                Log::Warning("services settings: in " + where + ", \"" + name +
                             "\" must be a string; analytics upload is off");
                malformed = true;
                continue;
            }
            (name == "endpoint" ? values.endpoint : values.apiKey) = value.get<std::string>();
        } else if (name == "maxOutboxEvents" || name == "batchSize") {
            // With batchSize the range is 1 to 500: 500 is taken, while 0, 501 and -3 give the
            // warning and the default. 50.0 is refused too, because the parser stores it as a
            // floating-point number.
            const std::uint64_t limit = name == "batchSize" ? kMaxBatchLimit : kMaxOutboxLimit;
            // Unsigned first: a number above the signed range must not wrap into range.
            const bool inRange = value.is_number_integer() &&
                                 (value.is_number_unsigned() ? value.get<std::uint64_t>() >= 1 &&
                                                                   value.get<std::uint64_t>() <= limit
                                                             : value.get<std::int64_t>() >= 1 &&
                                                                   value.get<std::int64_t>() <= static_cast<std::int64_t>(limit));
            if (!inRange) {
                Log::Warning("services settings: in " + where + ", \"" + name +
                             "\" must be a whole number from 1 to " + std::to_string(limit) + "; the default is used");
            } else if (name == "batchSize") {
                // The range check above has already held the value to 500, so narrowing it to int
                // loses nothing.
                values.batchSize = static_cast<int>(value.get<std::int64_t>());
            } else {
                values.maxOutboxEvents = static_cast<std::size_t>(value.get<std::int64_t>());
            }
        } else {
            // A field name is shown only when it reads like one: a key pasted as a name must not
            // reach the log.
            bool wordLike = !name.empty() && name.size() <= 32;
            // Letters and underscores only: "batch_size" is shown by name, while "abc123" has
            // digits and is reported as a name of 6 characters.
            for (char c : name) wordLike = wordLike && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_');
            const std::string shown =
                wordLike ? "\"" + name + "\"" : "of " + std::to_string(name.size()) + " characters (not shown)";
            Log::Warning("services settings: " + where + " has an unknown field " + shown +
                         " (known: endpoint, apiKey, maxOutboxEvents, batchSize); it is ignored");
        }
    }
    if (malformed) return std::nullopt;
    return values;
}

// Reads services.json. A missing file gives empty values; an unreadable or malformed one gives a
// warning and nullopt.
std::optional<FileValues> ReadFile(const fs::path& file) {
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts as present
    // and goes on to the read instead of passing for a missing file.
    if (!fs::exists(fs::symlink_status(file, ec))) return FileValues{};
    const std::string where = file.string();
    std::string text;
    std::string error;
    if (!json_read::ReadText(file, where, text, &error)) {
        Log::Warning("services settings: " + error + "; analytics upload is off");
        return std::nullopt;
    }
    return ReadText(text, where);
}

}  // namespace

namespace services_detail {
bool ReadSettingsText(std::string_view text, const std::string& where) { return ReadText(text, where).has_value(); }
}  // namespace services_detail

std::string_view ToString(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
    }
    // Reached only by a value that matches none of the cases, such as a number cast to the enum.
    return "Start";
}

ServiceSettings ServiceSettings::Load(const fs::path& saveFolder) {
    ServiceSettings settings;
    const auto envEndpoint = FromEnvironment(kEnvEndpoint);
    const auto envKey = FromEnvironment(kEnvKey);
    const fs::path file = saveFolder / kFileName;

    // A malformed file stops upload even when the environment names the endpoint: the file
    // shows that someone meant to configure the services and got it wrong.
    const std::optional<FileValues> fileValues = ReadFile(file);
    // The environment values are already read but not applied yet, so the caller gets the defaults
    // alone.
    if (!fileValues) return settings;

    // Endpoint and key are chosen separately, each with the environment first, so one may come
    // from the environment and the other from the file.
    if (envEndpoint) {
        settings.endpoint = *envEndpoint;
    } else if (fileValues->endpoint) {
        settings.endpoint = *fileValues->endpoint;
    }
    if (envKey) {
        // The choice of source is made before cleaning: if CleanKey turns the environment's key
        // down, the key stays empty and the file's key is not tried.
        settings.apiKey = services_detail::CleanKey(*envKey, kEnvKey);
    } else if (fileValues->apiKey) {
        settings.apiKey = services_detail::CleanKey(*fileValues->apiKey, file.string());
    }
    if (fileValues->maxOutboxEvents) settings.maxOutboxEvents = *fileValues->maxOutboxEvents;
    if (fileValues->batchSize) settings.batchSize = *fileValues->batchSize;
    return settings;
}

// One line for the log. The key appears only as set or unset, and an address with credentials is
// replaced as a whole.
std::string ServiceSettings::Describe() const {
    std::string text = "endpoint ";
    if (endpoint.empty()) {
        text += "<none>";
    } else if (services_detail::EndpointHasCredentials(endpoint)) {
        text += "<address with a user name or password, refused>";
    } else {
        text += services_detail::EndpointForLog(endpoint);
    }
    text += ", key ";
    text += apiKey.empty() ? "<unset>" : "<set>";
    return text;
}

namespace services_detail {

namespace {
std::string_view Authority(std::string_view endpoint) {
    const std::size_t schemeEnd = endpoint.find("://");
    if (schemeEnd == std::string_view::npos) return {};
    std::string_view rest = endpoint.substr(schemeEnd + 3);
    return rest.substr(0, rest.find_first_of("/?#"));
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}
}  // namespace

std::string EndpointForLog(std::string_view endpoint) {
    const std::size_t schemeEnd = endpoint.find("://");
    if (schemeEnd == std::string_view::npos) {
        // Not an address: show none of it but its length, in case it is a key pasted by mistake.
        return "<not an address, " + std::to_string(endpoint.size()) + " characters>";
    }
    const std::string_view scheme = endpoint.substr(0, schemeEnd);
    std::string_view rest = endpoint.substr(schemeEnd + 3);
    // Query and fragment go first, so that a '/' or '@' inside them cannot be taken for part of
    // the host or path.
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string_view authority = rest.substr(0, rest.find('/'));
    const std::string_view path = rest.substr(authority.size());
    // The last '@' ends the credentials, so a password that itself contains '@' is dropped whole.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string shown = std::string(scheme) + "://" + std::string(authority) + std::string(path);
    // A line break in the address would otherwise split the log line.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    if (endpoint.find_first_of("?#", schemeEnd) != std::string_view::npos) shown += " (query not shown)";
    return shown;
}

bool EndpointHasCredentials(std::string_view endpoint) {
    return Authority(endpoint).find('@') != std::string_view::npos;
}

// Checks from the scheme inwards and returns the first problem found, as a phrase the caller puts
// after its own words.
std::string EndpointProblem(std::string_view endpoint) {
    const std::size_t schemeEnd = endpoint.find("://");
    if (schemeEnd == std::string_view::npos) {
        return "it is not a URL (it needs https://)";
    }
    const std::string scheme = Lower(endpoint.substr(0, schemeEnd));
    if (scheme != "https" && scheme != "http") {
        return "its scheme \"" + scheme + "\" is not https";
    }
    const std::string_view authority = Authority(endpoint);
    if (authority.find('@') != std::string_view::npos) {
        return "it carries a user name or password (the key belongs in the key setting)";
    }
    std::string host;
    // An IPv6 host is full of colons, so it is cut after ']' instead: "[::1]:8080" gives "[::1]".
    // If ']' is absent, npos + 1 wraps to 0 and the host comes out empty, which the next check
    // refuses.
    if (!authority.empty() && authority.front() == '[') {
        host = Lower(authority.substr(0, authority.find(']') + 1));
    } else {
        host = Lower(authority.substr(0, authority.find(':')));
    }
    if (host.empty()) return "it names no host";
    // Looks at the whole address, not just the host; 0x20 itself is included, so a plain space is
    // refused as well.
    for (char c : endpoint) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) {
            return "it contains a blank or a control character";
        }
    }
    if (scheme == "http" && host != "127.0.0.1" && host != "localhost" && host != "[::1]") {
        return "plain http is allowed only to this machine; use https";
    }
    return {};
}

std::string CleanKey(std::string_view key, std::string_view source) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t first = key.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    // For "  abc\n" the first kept index is 2 and the last is 4, which gives the length 3.
    key = key.substr(first, key.find_last_not_of(kBlanks) - first + 1);
    // Tabs and line breaks at the ends are gone by now, so this finds those inside the key. A
    // space inside is let through.
    for (char c : key) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            Log::Warning("services settings: the analytics key from " + std::string(source) +
                         " contains a control character; it is not used");
            return {};
        }
    }
    return std::string(key);
}

}  // namespace services_detail
}  // namespace sf
