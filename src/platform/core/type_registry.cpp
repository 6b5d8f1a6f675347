#include "platform/core/type_registry.hpp"

namespace sf {

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::Add(std::unique_ptr<RegisteredType> type) { types_.push_back(std::move(type)); }

RegisteredType* TypeRegistry::Completed(RegisteredType& type) {
    if (!type.completed_) {
        type.completed_ = true;
        type.Complete();
    }
    return &type;
}

const RegisteredType* TypeRegistry::Find(std::string_view name) {
    for (auto& t : types_)
        if (t->name == name) return Completed(*t);
    return nullptr;
}

const RegisteredType* TypeRegistry::Find(const std::type_info& type) {
    for (auto& t : types_)
        if (*t->type == type) return Completed(*t);
    return nullptr;
}

}  // namespace sf
