/*
 * Owns the type records and indexes them by name and C++ type; the first lookup of a record
 * completes it before returning it.
 */
#include "platform/core/type_registry.hpp"

namespace sf {

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::Add(std::unique_ptr<RegisteredType> type) {
    // The key views the record's own name, which must not change afterwards; both indexes are
    // filled before the move empties `type`.
    byName_.emplace(type->name, type.get());
    if (type->type) byType_.emplace(std::type_index(*type->type), type.get());
    types_.push_back(std::move(type));
}

RegisteredType* TypeRegistry::Completed(RegisteredType& type) {
    if (!type.completed_) {
        // Set before the call, so a Complete that looks up its own type does not recurse.
        type.completed_ = true;
        type.Complete();
    }
    return &type;
}

const RegisteredType* TypeRegistry::Find(std::string_view name) {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : Completed(*it->second);
}

const RegisteredType* TypeRegistry::Find(const std::type_info& type) {
    auto it = byType_.find(std::type_index(type));
    return it == byType_.end() ? nullptr : Completed(*it->second);
}

}  // namespace sf
