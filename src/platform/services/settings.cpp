#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/log.hpp"
#include "platform/services/services.hpp"
#include "platform/services/services_internal.hpp"

namespace sf {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEnvEndpoint = "SF_ANALYTICS_ENDPOINT";
constexpr const char* kEnvKey = "SF_ANALYTICS_KEY";
constexpr const char* kFileName = "services.json";

constexpr std::size_t kMaxOutboxLimit = 1'000'000;
constexpr int kMaxBatchLimit = 500;

// An environment variable that is set and not empty.
std::optional<std::string> FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

// Line and column of a byte offset, for a parse error a person can find in the file.
std::string Position(const std::string& text, std::size_t byte) {
    int line = 1;
    int column = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

struct FileValues {
    std::optional<std::string> endpoint;
    std::optional<std::string> apiKey;
    std::optional<std::size_t> maxOutboxEvents;
    std::optional<int> batchSize;
};

// Reads services.json. Returns nullopt, after a warning naming the file, when it is malformed.
// A missing file gives empty values. The parser's own message is never shown: it quotes the text
// it read, and that text may be the key.
std::optional<FileValues> ReadFile(const fs::path& file) {
    FileValues values;
    std::error_code ec;
    if (!fs::exists(file, ec)) return values;
    const std::string where = file.string();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Warning("services settings: cannot read " + where + "; analytics upload is off");
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();

    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        Log::Warning("services settings: " + where + " is not valid JSON (error near " +
                     Position(text, e.byte > 0 ? e.byte - 1 : 0) + "); analytics upload is off");
        return std::nullopt;
    }
    if (!doc.is_object()) {
        Log::Warning("services settings: " + where +
                     " must hold a JSON object like {\"endpoint\": \"...\", \"apiKey\": \"...\"}; "
                     "analytics upload is off");
        return std::nullopt;
    }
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
        } else if (name == "maxOutboxEvents") {
            if (value.is_number_integer() && value.get<std::int64_t>() >= 1 &&
                value.get<std::int64_t>() <= static_cast<std::int64_t>(kMaxOutboxLimit)) {
                values.maxOutboxEvents = value.get<std::size_t>();
            } else {
                Log::Warning("services settings: in " + where +
                             ", \"maxOutboxEvents\" must be a whole number from 1 to " +
                             std::to_string(kMaxOutboxLimit) + "; the default is used");
            }
        } else if (name == "batchSize") {
            if (value.is_number_integer() && value.get<std::int64_t>() >= 1 &&
                value.get<std::int64_t>() <= kMaxBatchLimit) {
                values.batchSize = value.get<int>();
            } else {
                Log::Warning("services settings: in " + where +
                             ", \"batchSize\" must be a whole number from 1 to " +
                             std::to_string(kMaxBatchLimit) + "; the default is used");
            }
        } else {
            Log::Warning("services settings: " + where + " has an unknown field \"" + name +
                         "\" (known: endpoint, apiKey, maxOutboxEvents, batchSize); it is ignored");
        }
    }
    if (malformed) return std::nullopt;
    return values;
}

}  // namespace

std::string_view ToString(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
    }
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
    if (!fileValues) return settings;

    if (envEndpoint) {
        settings.endpoint = *envEndpoint;
    } else if (fileValues->endpoint) {
        settings.endpoint = *fileValues->endpoint;
    }
    if (envKey) {
        settings.apiKey = services_detail::CleanKey(*envKey, kEnvKey);
    } else if (fileValues->apiKey) {
        settings.apiKey = services_detail::CleanKey(*fileValues->apiKey, file.string());
    }
    if (fileValues->maxOutboxEvents) settings.maxOutboxEvents = *fileValues->maxOutboxEvents;
    if (fileValues->batchSize) settings.batchSize = *fileValues->batchSize;
    return settings;
}

std::string ServiceSettings::Describe() const {
    std::string text = "endpoint ";
    if (endpoint.empty()) {
        text += "<none>";
    } else if (services_detail::EndpointHasCredentials(endpoint)) {
        text += "<address with a user name or password, refused>";
    } else {
        text += endpoint;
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

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}
}  // namespace

bool EndpointHasCredentials(std::string_view endpoint) {
    return Authority(endpoint).find('@') != std::string_view::npos;
}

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
    if (!authority.empty() && authority.front() == '[') {
        host = Lower(authority.substr(0, authority.find(']') + 1));
    } else {
        host = Lower(authority.substr(0, authority.find(':')));
    }
    if (host.empty()) return "it names no host";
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
    key = key.substr(first, key.find_last_not_of(kBlanks) - first + 1);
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
