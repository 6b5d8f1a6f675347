#pragma once
// The registry of component and value-asset types, as the world needs it: a type's name, how to
// make one, the execution order of its components and the frame hooks it declares. Types register
// with SF_REGISTER (platform/content/reflect.hpp), which also describes the fields content sets;
// the world reads only what is here.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"

namespace sf {

struct RegisteredType {
    virtual ~RegisteredType() = default;

    std::string name;
    const std::type_info* type = nullptr;
    bool isAsset = false;
    std::function<std::unique_ptr<Object>()> create;  // empty for abstract types
    int executionOrder = 0;                           // lower runs earlier
    std::uint8_t frameHooks = kEveryFrameHook;        // components: the FrameHook bits it declares
    ContactHooks contactHooks = kEveryContactHook;    // components: the contact hooks it declares

  protected:
    friend class TypeRegistry;
    // Finishes the record at its first lookup, once every type has registered (a type may take
    // its execution order from a registered base).
    virtual void Complete() {}

  private:
    bool completed_ = false;
};

class TypeRegistry {
  public:
    static TypeRegistry& Get();
    void Add(std::unique_ptr<RegisteredType> type);
    const RegisteredType* Find(std::string_view name);  // null when no type has that name
    const RegisteredType* Find(const std::type_info& type);

  private:
    RegisteredType* Completed(RegisteredType& type);
    std::vector<std::unique_ptr<RegisteredType>> types_;
    // The first type registered under each name and for each C++ type: a scene of a few hundred
    // components looks its types up a thousand times.
    std::unordered_map<std::string_view, RegisteredType*> byName_;
    std::unordered_map<std::type_index, RegisteredType*> byType_;
};

}  // namespace sf
