#pragma once
// The one way the runtime reads JSON: content files, scripted input, the services settings.
// Platform sources only (game code reads content through ContentNode in reflect.hpp).
//
// Every failure of the library becomes an error line that names the file and says what is
// wrong, with the line and column; nothing throws out of here. A message never quotes the text
// that was read: a file may hold a key, and a path that names the wrong file must not copy that
// file into the log.
//
// Readers that walk the parsed document catch nlohmann::json::exception around their walk and
// report Describe(e) with the object and field they were reading (see content.cpp).
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace sf::json_read {

using Json = nlohmann::json;

struct Limits {
    std::uintmax_t maxBytes = 32u << 20;  // a bigger file is refused unread
    int maxDepth = 256;                   // objects and lists nested deeper are refused
};

// Parses one whole document. On failure returns false, leaves `out` null and sets *error to
// "<name>: <what>" with the position.
bool Parse(std::string_view text, std::string_view name, Json& out, std::string* error,
           const Limits& limits = {});
// The same, keeping the order of object members.
bool Parse(std::string_view text, std::string_view name, nlohmann::ordered_json& out, std::string* error,
           const Limits& limits = {});

// Reads and parses a file. A missing file, a folder, a device or a pipe, an unreadable file and a
// file above the size limit are refused without reading. `name` is how the error names the file.
bool ReadFile(const std::filesystem::path& file, std::string_view name, Json& out,
              std::string* error, const Limits& limits = {});

// Reads a whole file as text with the same refusals as ReadFile.
bool ReadText(const std::filesystem::path& file, std::string_view name, std::string& out,
              std::string* error, const Limits& limits = {});

// A library exception met while walking a document (a value of the wrong type, a missing key or
// index), as plain text without the library's "[json.exception...]" prefix. It quotes no value.
std::string Describe(const nlohmann::json::exception& e);

// "line L, column C" of a byte offset.
std::string Position(std::string_view text, std::size_t byte);

// A number as a person writes it (%g), for range messages.
std::string Number(double v);

}  // namespace sf::json_read
