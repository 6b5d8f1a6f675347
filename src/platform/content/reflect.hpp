#pragma once
// The type registry that drives the content loader. Every component and value-asset type
// declares, next to its class, the fields designers set in content and the public operations
// that content-bound events and UI controls may call:
//
//   SF_REGISTER(AudioSource) {
//       t.Field("volume", &AudioSource::contentVolume);
//       t.Operation<&AudioSource::Play>("Play");
//   }
//
// Field reading goes through ContentNode, an opaque view of one content value, so game code
// never sees the file format's library.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/input.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"
#include "platform/core/type_registry.hpp"

namespace sf {

class LoadContext;

// A shared data object that lives outside any level object and outlives scene loads.
class Asset : public Object {
public:
    const std::string& assetName() const { return assetName_; }

private:
    friend class ContentLibrary;
    std::string assetName_;
};

// One value in a content file.
class ContentNode {
public:
    explicit ContentNode(const void* json = nullptr) : json_(json) {}
    bool IsNull() const;
    bool IsArray() const;
    bool IsObject() const;
    std::size_t Size() const;               // elements of an array
    ContentNode At(std::size_t i) const;    // element of an array
    const void* raw() const { return json_; }

private:
    const void* json_;
};

// Basic field types. Each reports a content error through ctx on a wrong value type.
void ReadContent(const ContentNode& n, LoadContext& ctx, float& out);
void ReadContent(const ContentNode& n, LoadContext& ctx, int& out);
void ReadContent(const ContentNode& n, LoadContext& ctx, bool& out);
void ReadContent(const ContentNode& n, LoadContext& ctx, std::string& out);
void ReadContent(const ContentNode& n, LoadContext& ctx, Vector3& out);     // [x, y] or [x, y, z]
void ReadContent(const ContentNode& n, LoadContext& ctx, Quaternion& out);  // degrees about z, or [x, y, z] Euler degrees
void ReadContent(const ContentNode& n, LoadContext& ctx, Color& out);       // [r, g, b(, a)] 0..1 or "#RRGGBB(AA)"
void ReadContent(const ContentNode& n, LoadContext& ctx, Key& out);         // its name: "K", "Space", "LeftShift"

// The ranges content numbers keep (docs/content-format.md, "Ranges"). A number outside its range
// refuses the file, with the range in the message, before physics, the clock or layout sees it.
namespace content_range {
inline constexpr double kNumber = 1e6;           // any decimal field: -1e6 .. 1e6
inline constexpr double kPosition = 1e5;         // an object's position, each axis, metres
inline constexpr double kRotation = 3600;        // an object's rotation, degrees
inline constexpr double kScaleMin = 1e-4;        // an object's scale, each axis: 0, or this ..
inline constexpr double kScaleMax = 1e4;         // .. to this in size (either sign)
inline constexpr double kLengthMin = 1e-3;       // collider sizes and radii, metres
inline constexpr double kLengthMax = 1e5;
inline constexpr double kFixedStepMin = 1e-3;    // project.json fixedStep, seconds
inline constexpr double kFixedStepMax = 0.1;
inline constexpr double kMaximumDeltaMin = 1e-3; // project.json maximumDeltaTime, seconds
inline constexpr double kMaximumDeltaMax = 1;
inline constexpr double kGravity = 1000;         // project.json gravity, each axis, m/s²
inline constexpr int kResolutionMax = 4096;      // referenceResolution, Canvas sizes: a phone's screen
inline constexpr double kCountMax = 10000;       // counts that make things (particles, pool copies)
}  // namespace content_range

// Refuses the node unless every number in it (a number, or the numbers of a list or of lists in
// it) lies in [lo, hi]; other values are left for the field's reader to judge.
void CheckContentRange(const ContentNode& n, LoadContext& ctx, double lo, double hi);
// Refuses a text that names a file outside the content folder (ContentLibrary::PathProblem);
// an empty text (no file) passes.
void CheckContentPath(const ContentNode& n, LoadContext& ctx);

// Judges a file that content names (an image, a font): why it cannot be used, or empty.
using ContentFileCheck = std::string (*)(const std::filesystem::path& file);
// Refuses the file a text names (in the content folder; an empty text names none) when `check`
// finds it missing or unusable. Such a refusal is of its own kind (ContentFault::File), as is
// ContentFileFail's: the content is sound, a file it names is not.
void CheckContentFile(const ContentNode& n, LoadContext& ctx, ContentFileCheck check);
[[noreturn]] void ContentFileFail(LoadContext& ctx, const std::string& message);

// Reference and shape helpers that the templates below use.
[[noreturn]] void ContentFail(LoadContext& ctx, const std::string& message);
// {"ref": "id"}; null for an object inside a prefab instance the scene did not build
// (BuildsOnlyChosen). A reference to no object refuses the file.
GameObject* ResolveObjectRef(const ContentNode& n, LoadContext& ctx);
Asset* ResolveAssetRef(const ContentNode& n, LoadContext& ctx);        // {"asset": "name"} or null
const std::string& RegisteredName(const std::type_info& t);
void ExpectArray(const ContentNode& n, LoadContext& ctx);
void ExpectObject(const ContentNode& n, LoadContext& ctx);
// What a reference field (a Ref<T>, or a list of them) leaves unset: empty when it names
// something (every entry of a list does), else what is missing ("entry 2 names nothing"). Other
// kinds of field have no such check.
namespace detail {
template <class M>
struct ReferenceField : std::false_type {};
template <class T>
struct ReferenceField<Ref<T>> : std::true_type {
    using Target = T;
    static std::string Unset(const Ref<T>& r) { return r ? std::string() : std::string("it names nothing"); }
};
template <class T>
struct ReferenceField<std::vector<Ref<T>>> : std::true_type {
    using Target = T;
    static std::string Unset(const std::vector<Ref<T>>& list) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (!list[i]) return "entry " + std::to_string(i) + " names nothing";
        return {};
    }
};
}  // namespace detail

// The name a message gives the thing a reference names, with its article: "a Camera", or
// "an object" for an object or its transform.
std::string ReferenceTargetName(const std::type_info* target);

// Reads the members of an object node with the given field readers; unknown keys fail.
struct RecordField {
    std::string name;
    std::function<void(void* record, const ContentNode&, LoadContext&)> read;
    // Set for a required reference: what the record leaves unset, empty when nothing.
    std::function<std::string(const void* record)> unset;
    const std::type_info* refersTo = nullptr;
};
void ReadRecordFields(const ContentNode& n, LoadContext& ctx, void* record,
                      const std::vector<RecordField>& fields, const char* recordName);
// Descends into a named member or array element for error messages.
struct ContentPathScope {
    ContentPathScope(LoadContext& ctx, std::string_view part);
    ~ContentPathScope();
    LoadContext& ctx;
};

template <class E>
    requires std::is_enum_v<E>
void ReadContent(const ContentNode& n, LoadContext& ctx, E& out) {
    int v = 0;
    ReadContent(n, ctx, v);
    out = static_cast<E>(v);
}

template <class T>
void ReadContent(const ContentNode& n, LoadContext& ctx, Ref<T>& out) {
    if (n.IsNull()) {
        out = nullptr;
        return;
    }
    if constexpr (std::is_base_of_v<Asset, T>) {
        Asset* a = ResolveAssetRef(n, ctx);
        T* t = dynamic_cast<T*>(a);
        if (!t) ContentFail(ctx, "the asset '" + a->assetName() + "' is not a " + RegisteredName(typeid(T)));
        out = t;
    } else {
        GameObject* go = ResolveObjectRef(n, ctx);
        if (!go) {  // inside a prefab instance the scene did not build (BuildsOnlyChosen)
            out = nullptr;
            return;
        }
        if constexpr (std::is_same_v<T, GameObject>) {
            out = go;
        } else if constexpr (std::is_same_v<T, Transform>) {
            out = &go->transform();
        } else {
            T* c = go->GetComponent<T>();
            if (!c)
                ContentFail(ctx, "the object '" + go->contentId() + "' has no " + RegisteredName(typeid(T)));
            out = c;
        }
    }
}

template <class E>
void ReadContent(const ContentNode& n, LoadContext& ctx, std::vector<E>& out) {
    ExpectArray(n, ctx);
    out.clear();
    out.resize(n.Size());
    for (std::size_t i = 0; i < n.Size(); ++i) {
        ContentPathScope scope(ctx, "[" + std::to_string(i) + "]");
        ReadContent(n.At(i), ctx, out[i]);
    }
}

// Plain records that content fills (a pool entry, a sound entry) describe their fields with
// a static Describe(RecordBuilder<R>&).
template <class R>
class RecordBuilder {
public:
    template <class M>
    RecordBuilder& Field(const char* name, M R::*member) {
        RecordField f;
        f.name = name;
        f.read = [member](void* rec, const ContentNode& n, LoadContext& ctx) {
            ReadContent(n, ctx, static_cast<R*>(rec)->*member);
        };
        fields.push_back(std::move(f));
        return *this;
    }
    // A reference the record cannot do without: a record that leaves it out, or sets it to
    // null, refuses the file.
    template <class M>
        requires detail::ReferenceField<M>::value
    RecordBuilder& Required(const char* name, M R::*member) {
        Field(name, member);
        fields.back().unset = [member](const void* rec) {
            return detail::ReferenceField<M>::Unset(static_cast<const R*>(rec)->*member);
        };
        fields.back().refersTo = &typeid(typename detail::ReferenceField<M>::Target);
        return *this;
    }
    // The numbers of the field added last must lie in [lo, hi].
    RecordBuilder& Range(double lo, double hi) {
        auto read = std::move(fields.back().read);
        fields.back().read = [read = std::move(read), lo, hi](void* rec, const ContentNode& n, LoadContext& ctx) {
            CheckContentRange(n, ctx, lo, hi);
            read(rec, n, ctx);
        };
        return *this;
    }
    std::vector<RecordField> fields;
};

template <class R>
concept ContentRecord = requires(RecordBuilder<R>& b) { R::Describe(b); };

template <ContentRecord R>
void ReadContent(const ContentNode& n, LoadContext& ctx, R& out) {
    static const std::vector<RecordField> fields = [] {
        RecordBuilder<R> b;
        R::Describe(b);
        return b.fields;
    }();
    ReadRecordFields(n, ctx, &out, fields, typeid(R).name());
}

// An argument that content gives an operation.
struct OperationArg {
    enum class Kind : std::uint8_t { None, Bool, Int, Float, String, Object };
    Kind kind = Kind::None;
    bool b = false;
    int i = 0;
    float f = 0;
    std::string s;
    Ref<GameObject> object;
};

struct OperationInfo {
    std::string name;
    OperationArg::Kind argKind = OperationArg::Kind::None;
    void (*call)(Object* target, const OperationArg& arg) = nullptr;
};

namespace detail {
template <auto Fn>
struct OpTraits;
template <class C, void (C::*Fn)()>
struct OpTraits<Fn> {
    static constexpr auto kKind = OperationArg::Kind::None;
    static void Call(Object* o, const OperationArg&) { (static_cast<C*>(o)->*Fn)(); }
};
template <class C, void (C::*Fn)(bool)>
struct OpTraits<Fn> {
    static constexpr auto kKind = OperationArg::Kind::Bool;
    static void Call(Object* o, const OperationArg& a) { (static_cast<C*>(o)->*Fn)(a.b); }
};
template <class C, void (C::*Fn)(int)>
struct OpTraits<Fn> {
    static constexpr auto kKind = OperationArg::Kind::Int;
    static void Call(Object* o, const OperationArg& a) { (static_cast<C*>(o)->*Fn)(a.i); }
};
template <class C, void (C::*Fn)(float)>
struct OpTraits<Fn> {
    static constexpr auto kKind = OperationArg::Kind::Float;
    static void Call(Object* o, const OperationArg& a) { (static_cast<C*>(o)->*Fn)(a.f); }
};
template <class C, void (C::*Fn)(const std::string&)>
struct OpTraits<Fn> {
    static constexpr auto kKind = OperationArg::Kind::String;
    static void Call(Object* o, const OperationArg& a) { (static_cast<C*>(o)->*Fn)(a.s); }
};
}  // namespace detail

struct FieldInfo {
    std::string name;
    std::function<void(Object&, const ContentNode&, LoadContext&)> read;
    std::function<void(Object& to, const Object& from)> copy;  // copies this field's value
    // A reference field's check (see detail::ReferenceField): what it leaves unset, empty when
    // nothing; null for other kinds of field.
    std::function<std::string(const Object&)> unset;
    const std::type_info* refersTo = nullptr;  // the type a reference field names
    bool required = false;                     // a component cannot do without it (Required)
    // Set for a list of object references of which a scene builds only one (BuildsOnlyChosen):
    // the entry to build among `count`.
    std::size_t (*chosen)(std::size_t count) = nullptr;
};

// What a component needs besides its own fields, before it starts: a live instance of another
// type (a registry, the save store) that registers itself at set-up, in the scene loaded with it
// or kept from an earlier one (surviving scene loads), naming something in each listed field.
struct NeedInfo {
    const std::type_info* type = nullptr;
    std::vector<std::string> fields;
};

// A registered type with what content may set on it: its fields and operations, its own and
// those of its registered bases.
struct TypeInfo : RegisteredType {
    std::function<void(TypeInfo&)> describe;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    std::vector<const std::type_info*> bases;
    std::vector<NeedInfo> needs;
    // A check of a component's content values as a whole, once they are read: what is wrong, or
    // empty (a field needed only when another is set one way).
    std::function<std::string(const Object&)> check;

    const FieldInfo* FindField(std::string_view n) const;
    const OperationInfo* FindOperation(std::string_view n) const;

protected:
    void Complete() override;  // runs `describe`, then takes over the bases' fields
};

// The registered type of that name (or C++ type), or null.
const TypeInfo* FindType(std::string_view name);
const TypeInfo* FindType(const std::type_info& type);

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class M, class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& Field(const char* name, M C::*member) {
        FieldInfo f;
        f.name = name;
        f.read = [member](Object& o, const ContentNode& n, LoadContext& ctx) {
            ReadContent(n, ctx, static_cast<T&>(o).*member);
        };
        f.copy = CopyOf(member);
        if constexpr (detail::ReferenceField<M>::value) {
            f.unset = [member](const Object& o) {
                return detail::ReferenceField<M>::Unset(static_cast<const T&>(o).*member);
            };
            f.refersTo = &typeid(typename detail::ReferenceField<M>::Target);
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }
    // The field added last names a file of the content folder that `check` must find usable (an
    // image, a font): a missing or broken file refuses the scene (see CheckContentFile).
    TypeBuilder& File(ContentFileCheck check) {
        Path();
        FieldInfo& f = info_.fields.back();
        f.read = [read = std::move(f.read), check](Object& o, const ContentNode& n, LoadContext& ctx) {
            read(o, n, ctx);
            CheckContentFile(n, ctx, check);
        };
        return *this;
    }
    // A reference (or list of references) the component cannot do without: a scene that leaves
    // it out, sets it to null or lists a null entry is refused at load, naming the component
    // and what it needs.
    template <class M, class C>
        requires std::is_base_of_v<C, T> && detail::ReferenceField<M>::value
    TypeBuilder& Required(const char* name, M C::*member) {
        Field(name, member);
        info_.fields.back().required = true;
        return *this;
    }
    // The field added last is a list of objects of which the component uses only one, the entry
    // `chosen` picks (it is asked as the scene is read, before anything of it is made): of the
    // prefab instances the list names, the scene builds only the chosen one. Each other is made
    // as its root alone (its id, name, place and active flag; nothing of its prefab is read or
    // built, so its faults show when it is chosen), and a reference into one of them, in any
    // field, names nothing.
    TypeBuilder& BuildsOnlyChosen(std::size_t (*chosen)(std::size_t count)) {
        info_.fields.back().chosen = chosen;
        return *this;
    }
    // Components of this type need a live N (see NeedInfo) naming something in each of
    // `fields`; a scene without one is refused at load, naming both.
    template <class N>
    TypeBuilder& Needs(std::initializer_list<const char*> fields = {}) {
        NeedInfo need{&typeid(N), {}};
        for (const char* f : fields) need.fields.emplace_back(f);
        info_.needs.push_back(std::move(need));
        return *this;
    }
    // A check of the component's values as a whole (see TypeInfo::check).
    TypeBuilder& Check(std::string (*problem)(const T&)) {
        info_.check = [problem](const Object& o) { return problem(static_cast<const T&>(o)); };
        return *this;
    }
    // The numbers of the field added last (each element of a vector or list) must lie in
    // [lo, hi]; the range is checked before the value is read.
    TypeBuilder& Range(double lo, double hi) {
        FieldInfo& f = info_.fields.back();
        f.read = [read = std::move(f.read), lo, hi](Object& o, const ContentNode& n, LoadContext& ctx) {
            CheckContentRange(n, ctx, lo, hi);
            read(o, n, ctx);
        };
        return *this;
    }
    // The field added last names a file in the content folder (a sprite, a font): a path that
    // would leave the folder refuses the file.
    TypeBuilder& Path() {
        FieldInfo& f = info_.fields.back();
        f.read = [read = std::move(f.read)](Object& o, const ContentNode& n, LoadContext& ctx) {
            CheckContentPath(n, ctx);
            read(o, n, ctx);
        };
        return *this;
    }
    template <auto Fn>
    TypeBuilder& Operation(const char* name) {
        using Tr = detail::OpTraits<Fn>;
        info_.operations.push_back({name, Tr::kKind, &Tr::Call});
        return *this;
    }
    // Takes over the fields and operations registered for a base class.
    template <class B>
        requires std::is_base_of_v<B, T>
    TypeBuilder& Base() {
        info_.bases.push_back(&typeid(B));
        return *this;
    }
    // Lower runs earlier: set-up, start and every hook of a lower order run before a higher one.
    TypeBuilder& ExecutionOrder(int order) {
        info_.executionOrder = order;
        return *this;
    }

private:
    template <class M, class C>
    static std::function<void(Object&, const Object&)> CopyOf(M C::*member) {
        if constexpr (std::is_copy_assignable_v<M>) {
            return [member](Object& to, const Object& from) {
                static_cast<T&>(to).*member = static_cast<const T&>(from).*member;
            };
        } else {
            return nullptr;  // a value that cannot be copied starts from its default
        }
    }
    TypeInfo& info_;
};

template <class T>
bool RegisterType(const char* name, void (*describe)(TypeBuilder<T>&)) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = &typeid(T);
    info->isAsset = std::is_base_of_v<Asset, T>;
    info->frameHooks = FrameHooksOf<T>();
    info->contactHooks = ContactHooksOf<T>();
    if constexpr (!std::is_abstract_v<T>) info->create = [] { return std::unique_ptr<Object>(new T()); };
    info->describe = [describe](TypeInfo& i) {
        TypeBuilder<T> b(i);
        describe(b);
    };
    TypeRegistry::Get().Add(std::move(info));
    return true;
}

// Content-bound event: handlers bound per object in content (a target, one of its registered
// operations, an argument), plus handlers added by code. Content bindings run first.
class BoundEvent {
public:
    struct Binding {
        Ref<Object> target;
        const OperationInfo* operation = nullptr;
        OperationArg arg;
    };
    std::vector<Binding> bindings;

    void Add(const Object* owner, std::function<void()> h) { code_.Add(owner, std::move(h)); }
    void Raise();
    std::size_t HandlerCount() const { return bindings.size() + code_.HandlerCount(); }

private:
    Event<> code_;
};
void ReadContent(const ContentNode& n, LoadContext& ctx, BoundEvent& out);

}  // namespace sf

#define SF_REGISTER(Type)                                                                   \
    static void sf_describe_##Type(::sf::TypeBuilder<Type>& t);                             \
    [[maybe_unused]] static const bool sf_registered_##Type =                               \
        ::sf::RegisterType<Type>(#Type, &sf_describe_##Type);                               \
    static void sf_describe_##Type([[maybe_unused]] ::sf::TypeBuilder<Type>& t)
