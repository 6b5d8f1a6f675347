/*
 * Forwards each call to the store of the current Runtime, or, when it has none, to two
 * process-wide containers in memory, one for integers and one for byte strings. That choice is
 * made anew on each call, so values written before a store is installed stay in memory and are not
 * moved into it. A Runtime must exist before any call.
 */
#include "platform/runtime/prefs.hpp"

#include <map>
#include <string>

#include "platform/runtime/runtime.hpp"
#include "platform/storage/key_value_store.hpp"

namespace sf {

namespace {
// The transparent comparator std::less<> lets find and lower_bound take a string_view without
// building a std::string.
std::map<std::string, std::int32_t, std::less<>>& RunOnly() {
    static std::map<std::string, std::int32_t, std::less<>> values;
    return values;
}
MemoryKeyValueStore& RunOnlyBytes() {
    static MemoryKeyValueStore store;
    return store;
}
}  // namespace

std::int32_t Prefs::GetInt(std::string_view key, std::int32_t fallback) {
    if (KeyValueStore* s = Runtime::Current()->store()) return s->Get(key).value_or(fallback);
    auto it = RunOnly().find(key);
    return it == RunOnly().end() ? fallback : it->second;
}

void Prefs::SetInt(std::string_view key, std::int32_t value) {
    if (KeyValueStore* s = Runtime::Current()->store()) {
        s->Set(key, value);
        return;
    }
    RunOnly()[std::string(key)] = value;
}

void Prefs::DeleteKey(std::string_view key) {
    if (KeyValueStore* s = Runtime::Current()->store()) {
        s->Remove(key);
        return;
    }
    // One key may hold an integer and a byte string at once, so both containers are cleared.
    if (auto it = RunOnly().find(key); it != RunOnly().end()) RunOnly().erase(it);
    RunOnlyBytes().Remove(key);
}

bool Prefs::GetBytes(std::string_view key, std::vector<std::uint8_t>& out) {
    if (KeyValueStore* s = Runtime::Current()->store()) return s->GetBytes(key, out);
    return RunOnlyBytes().GetBytes(key, out);
}

bool Prefs::SetBytes(std::string_view key, std::span<const std::uint8_t> bytes) {
    if (KeyValueStore* s = Runtime::Current()->store()) return s->SetBytes(key, bytes);
    return RunOnlyBytes().SetBytes(key, bytes);
}

void Prefs::DeleteKeysWithPrefix(std::string_view prefix) {
    if (KeyValueStore* s = Runtime::Current()->store()) {
        for (const std::string& key : s->Keys(prefix)) s->Remove(key);
        return;
    }
    auto& values = RunOnly();
    // In sorted order the keys sharing a prefix lie side by side, so the walk ends at the first
    // key without it.
    for (auto it = values.lower_bound(prefix); it != values.end() && it->first.starts_with(prefix);) it = values.erase(it);
    for (const std::string& key : RunOnlyBytes().Keys(prefix)) RunOnlyBytes().Remove(key);
}

bool Prefs::HasKey(std::string_view key) {
    if (KeyValueStore* s = Runtime::Current()->store()) return s->Get(key).has_value();
    return RunOnly().count(key) > 0;
}

}  // namespace sf
