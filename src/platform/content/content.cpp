/*
 * Turns a folder of JSON files into project settings, shared value assets and game objects. Open
 * reads the settings first, because layer names and tags in scenes are checked against them.
 * BuildScene and BuildCopy then run a ContentBuilder, which makes the objects first and reads
 * component fields second, so a reference may point to an object written later. A LoadContext goes
 * along with the reads and holds the known ids and the place that a message names. Content faults
 * travel as exceptions up to the entry points, which turn them into a false or null result and a
 * text.
 */
#include "platform/content/content.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "platform/content/files.hpp"
#include "platform/core/game_object.hpp"
#include "platform/content/json_read.hpp"
#include "platform/core/log.hpp"
#include "platform/content/tiled_map.hpp"
#include "platform/core/world.hpp"

namespace sf {

using json = nlohmann::json;

namespace {

// Thrown for a fault in the content and caught by this base at the entry points. Where the derived
// file fault is told apart, as in MakeOrRefuse, it has to be caught before this one.
struct ContentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A file the content names (art, a font, a sound) is missing or cannot be read.
struct ContentFileError : ContentError {
    using ContentError::ContentError;
};

// The node must hold a value: raw() is dereferenced unchecked, which is why IsNull, IsArray and
// IsObject test json_ before they call this.
const json& J(const ContentNode& n) { return *static_cast<const json*>(n.raw()); }

std::string Describe(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::string: {
            const std::string& text = j.get_ref<const std::string&>();
            // Keeps a message short: a text of 100 bytes shows its first 57 and three dots, 60 in
            // all.
            if (text.size() > 60) return "the text \"" + text.substr(0, 57) + "...\"";
            return "the text \"" + text + "\"";
        }
        case json::value_t::array: return "a list";
        case json::value_t::object: return "an object";
        default: return "the number " + j.dump();
    }
}

// Where a loaded object came from, kept for copies.
struct ContentSource {
    // Shares ownership of the parsed tree that node points into, so a copy can still be made after
    // ForgetFiles has emptied the cache.
    std::shared_ptr<const json> doc;
    const json* node = nullptr;
    std::string file;
    // Id scope the node was read in, such as "door/" for an object inside the prefab instance
    // "door", and empty for one written in the scene itself.
    std::string prefix;
};

}  // namespace

// ---- Load context ------------------------------------------------------------------------------

class LoadContext {
public:
    LoadContext(ContentLibrary& l, World* w) : lib(l), world(w) {}

    ContentLibrary& lib;
    World* world;  // null while reading value assets, which refer to no objects
    std::string file;
    // The full id, prefix included, of the object being read; Where leaves it out while it is
    // empty.
    std::string objectId;
    std::string component;
    // A stack of field names and "[i]" parts, pushed and popped by ContentPathScope as readers go
    // deeper.
    std::vector<std::string> path;
    std::string prefix;     // id scope of the prefab being read
    bool copyMode = false;  // ids outside the copied subtree resolve against the live world
    // Full id, prefix included, to object. The pointers are borrowed from the builder's output
    // list, so the map is of use only during the build that filled it.
    std::unordered_map<std::string, GameObject*> ids;
    // Prefab instances of the scene made as their root alone (TypeBuilder::BuildsOnlyChosen), by
    // id, and how many references into them have been read as none.
    std::unordered_set<std::string> unbuilt;
    // Only grows. Fields compares it before and after reading a field to learn whether that field
    // pointed into an unbuilt instance.
    std::size_t refsIntoUnbuilt = 0;
    // What each check said of each file named so far: a scene names the same picture for every
    // coin, and the files do not change while it is built.
    std::map<std::pair<std::uintptr_t, std::string>, std::string> fileVerdicts;

    // Whether `id` names an object inside one of the unbuilt instances.
    bool InsideUnbuilt(const std::string& id) const {
        // Tests each prefix that ends before a slash: for "part2/door/key" first "part2", then
        // "part2/door". The instance's own id holds no such prefix, so the root itself does not
        // count as inside.
        for (std::size_t slash = id.find('/'); slash != std::string::npos; slash = id.find('/', slash + 1))
            if (unbuilt.count(id.substr(0, slash))) return true;
        return false;
    }

    std::string Where() const {
        std::string w = file;
        if (!objectId.empty()) w += ": object '" + objectId + "'";
        if (!component.empty()) w += ", component '" + component + "'";
        if (!path.empty()) {
            w += ", field '";
            // The parts "onPull", "[0]" and "target" come out as onPull[0].target: an index joins
            // without a dot.
            for (std::size_t i = 0; i < path.size(); ++i) {
                if (i > 0 && path[i][0] != '[') w += '.';
                w += path[i];
            }
            w += "'";
        }
        return w;
    }
    [[noreturn]] void Fail(const std::string& message) const { throw ContentError(Where() + ": " + message); }
    [[noreturn]] void FailFile(const std::string& message) const { throw ContentFileError(Where() + ": " + message); }
};

// Names one more step of the path for as long as the scope lives. The part is copied, so the
// caller may pass a temporary.
ContentPathScope::ContentPathScope(LoadContext& c, std::string_view part) : ctx(c) {
    ctx.path.emplace_back(part);
}
// Runs during unwinding too, so the path is back to its former depth once an exception is caught.
// Fail therefore puts the place into the text before it throws.
ContentPathScope::~ContentPathScope() { ctx.path.pop_back(); }

// LoadContext is defined in this file, so a reader elsewhere reports a fault through these two
// functions and still gets the place into the message.
void ContentFail(LoadContext& ctx, const std::string& message) { ctx.Fail(message); }
void ContentFileFail(LoadContext& ctx, const std::string& message) { ctx.FailFile(message); }

// ---- Content nodes and basic values ----------------------------------------------------------

bool ContentNode::IsNull() const { return !json_ || J(*this).is_null(); }
bool ContentNode::IsArray() const { return json_ && J(*this).is_array(); }
bool ContentNode::IsObject() const { return json_ && J(*this).is_object(); }
// Zero for anything but a list, so a loop up to Size does nothing on other values.
std::size_t ContentNode::Size() const { return IsArray() ? J(*this).size() : 0; }
// The index must be below Size; it is not checked. The result points into the same document and
// must not outlive it.
ContentNode ContentNode::At(std::size_t i) const { return ContentNode(&J(*this)[i]); }

// Checks the form of a path without touching the disk. A value that is no text, or an empty text,
// passes: the type is left to the reader of the field, and an empty text names no file.
void CheckContentPath(const ContentNode& n, LoadContext& ctx) {
    const json& j = J(n);
    if (!j.is_string() || j.get_ref<const std::string&>().empty()) return;
    if (std::string problem = ContentLibrary::PathProblem(j.get_ref<const std::string&>()); !problem.empty())
        ctx.Fail("the path '" + j.get_ref<const std::string&>().substr(0, 80) + "' " + problem);
}

void CheckContentFile(const ContentNode& n, LoadContext& ctx, ContentFileCheck check) {
    const json& j = J(n);
    if (!j.is_string() || j.get_ref<const std::string&>().empty()) return;
    const std::string& path = j.get_ref<const std::string&>();
    // The key holds the check's address beside the path, because two checks may judge the same
    // file differently. try_emplace stores an empty verdict and reports whether the pair is new,
    // so the check runs once for each pair and an empty verdict means the file is fine.
    auto [verdict, unseen] = ctx.fileVerdicts.try_emplace({reinterpret_cast<std::uintptr_t>(check), path});
    if (unseen) verdict->second = check(ctx.lib.Resolve(path));
    // Raised as a file fault, so MakeOrRefuse can report ContentFault::File and not a fault in the
    // content's own text.
    if (!verdict->second.empty()) ctx.FailFile("the file '" + path + "' " + verdict->second);
}

// Checks a number, or the numbers in a list at any depth, against both ends, which are allowed
// values. Other kinds of value pass, since judging the type is the reader's task.
void CheckContentRange(const ContentNode& n, LoadContext& ctx, double lo, double hi) {
    const json& j = J(n);
    if (j.is_number()) {
        const double v = j.get<double>();
        // Written as a negated "inside" test so that NaN, which fails each comparison, is refused
        // as well.
        if (!(v >= lo && v <= hi))
            ctx.Fail("the number " + json_read::Number(v) + " is out of range: it must be from " + json_read::Number(lo) +
                     " to " + json_read::Number(hi));
    } else if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i) {
            // An index goes into the path for an inner list and not for a plain number: in [[1,
            // 2], [3, 900]] the message names [1], while in [1, 900] it names the field alone.
            if (j[i].is_array()) {
                ContentPathScope scope(ctx, "[" + std::to_string(i) + "]");
                CheckContentRange(ContentNode(&j[i]), ctx, lo, hi);
            } else {
                CheckContentRange(ContentNode(&j[i]), ctx, lo, hi);
            }
        }
    }
}

void ExpectArray(const ContentNode& n, LoadContext& ctx) {
    if (!n.IsArray()) ctx.Fail("expected a list, found " + Describe(J(n)));
}
void ExpectObject(const ContentNode& n, LoadContext& ctx) {
    if (!n.IsObject()) ctx.Fail("expected an object, found " + Describe(J(n)));
}

namespace {
// A number of the file as a double, refused when it is not a number or lies outside [lo, hi].
double NumberIn(const json& j, LoadContext& ctx, double lo, double hi, const char* expected = "a number") {
    if (!j.is_number()) ctx.Fail(std::string("expected ") + expected + ", found " + Describe(j));
    const double v = j.get<double>();
    if (!(v >= lo && v <= hi))
        ctx.Fail("the number " + json_read::Number(v) + " is out of range: it must be from " + json_read::Number(lo) +
                 " to " + json_read::Number(hi));
    return v;
}

// A whole number of the file within [lo, hi] (a number written with a fraction part of zero counts).
std::int64_t WholeIn(const json& j, LoadContext& ctx, std::int64_t lo, std::int64_t hi) {
    auto outOfRange = [&](const std::string& shown) {
        ctx.Fail("the whole number " + shown + " is out of range: it must be from " + std::to_string(lo) + " to " +
                 std::to_string(hi));
    };
    // Must come before the signed test, because nlohmann answers is_number_integer with true for
    // unsigned values too. Read as signed, a value above 2^63 - 1 would turn into another number
    // before it could be compared.
    if (j.is_number_unsigned()) {
        const std::uint64_t v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(hi)) outOfRange(std::to_string(v));
        return static_cast<std::int64_t>(v);
    }
    if (j.is_number_integer()) {
        const std::int64_t v = j.get<std::int64_t>();
        if (v < lo || v > hi) outOfRange(std::to_string(v));
        return v;
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // 3.0 passes as 3, while 3.5 is refused.
        if (d != std::floor(d)) ctx.Fail("expected a whole number, found " + Describe(j));
        // Has to come before the cast: converting a double that does not fit the integer type is
        // undefined behaviour.
        if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi))) outOfRange(json_read::Number(d));
        return static_cast<std::int64_t>(d);
    }
    // Fail does not return, so the function needs no value after this line.
    ctx.Fail("expected a whole number, found " + Describe(j));
}

// The range is symmetric, from -limit to limit. It is checked on the double, before narrowing to
// float could round the value.
float FloatIn(const json& j, LoadContext& ctx, double limit, const char* expected = "a number") {
    return static_cast<float>(NumberIn(j, ctx, -limit, limit, expected));
}
}  // namespace

// One reader exists for each type of value, and the type of out picks the overload. In the readers
// for single values a misfit throws before out is assigned, so the caller's default is still
// there.
void ReadContent(const ContentNode& n, LoadContext& ctx, float& out) {
    out = FloatIn(J(n), ctx, content_range::kNumber);
}

void ReadContent(const ContentNode& n, LoadContext& ctx, int& out) {
    // The bounds are those of a 32-bit int, so the cast cannot change the value.
    out = static_cast<int>(WholeIn(J(n), ctx, INT32_MIN, INT32_MAX));
}

void ReadContent(const ContentNode& n, LoadContext& ctx, bool& out) {
    const json& j = J(n);
    // No conversion from numbers: 0 and 1 are refused.
    if (!j.is_boolean()) ctx.Fail("expected true or false, found " + Describe(j));
    out = j.get<bool>();
}

void ReadContent(const ContentNode& n, LoadContext& ctx, std::string& out) {
    const json& j = J(n);
    if (!j.is_string()) ctx.Fail("expected a text, found " + Describe(j));
    out = j.get<std::string>();
}

void ReadContent(const ContentNode& n, LoadContext& ctx, Key& out) {
    std::string name;
    ReadContent(n, ctx, name);
    out = KeyFromName(name);
    // Key::Unknown stands for a failed lookup here, so content cannot bind it on purpose.
    if (out == Key::Unknown)
        ctx.Fail("unknown key \"" + name + "\" (a letter \"A\".. \"Z\", a digit \"Num0\".. \"Num9\", \"Space\", "
                 "\"Return\", \"Escape\", \"LeftShift\", \"UpArrow\", \"F1\", ...)");
}

namespace {
Vector3 VectorIn(const json& j, LoadContext& ctx, double limit) {
    if (!j.is_array() || j.size() < 2 || j.size() > 3)
        ctx.Fail("expected a vector [x, y] or [x, y, z], found " + Describe(j));
    Vector3 v;
    v.x = FloatIn(j[0], ctx, limit, "numbers in the vector");
    v.y = FloatIn(j[1], ctx, limit, "numbers in the vector");
    // Two numbers are enough for flat content: [3, 4] reads as (3, 4, 0).
    v.z = j.size() == 3 ? FloatIn(j[2], ctx, limit, "numbers in the vector") : 0.f;
    return v;
}
}  // namespace

void ReadContent(const ContentNode& n, LoadContext& ctx, Vector3& out) { out = VectorIn(J(n), ctx, content_range::kNumber); }

// Takes a single number as degrees about z, so 90 is a quarter turn in the plane, or a list of
// three angles. Both forms are checked against the rotation range rather than the general one.
void ReadContent(const ContentNode& n, LoadContext& ctx, Quaternion& out) {
    const json& j = J(n);
    if (j.is_number()) {
        out = Quaternion::AngleAxis(FloatIn(j, ctx, content_range::kRotation), {0, 0, 1});
        return;
    }
    // Exactly three are asked for here, because VectorIn would also accept two and fill in a zero
    // for z.
    if (!j.is_array() || j.size() != 3) ctx.Fail("expected a turn in degrees about z, or [x, y, z] degrees, found " + Describe(j));
    out = Quaternion::Euler(VectorIn(j, ctx, content_range::kRotation));
}

void ReadContent(const ContentNode& n, LoadContext& ctx, Color& out) {
    const json& j = J(n);
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        // Two hex digits, checked below before they are read.
        auto digit = [&](std::size_t i) {
            const char c = s[i];
            // Setting bit 0x20 turns a capital into its small letter, so 'F' and 'f' both give 15.
            // Digits sort before letters in ASCII, which makes the first comparison enough.
            return static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        };
        // Maps a pair of digits to 0..1: "80" is 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
        auto hex = [&](std::size_t i) { return static_cast<float>(digit(i) * 16 + digit(i + 1)) / 255.f; };
        // The size is tested first, so neither s[0] nor the later reads at 1, 3, 5 and 7 can run
        // past the end. The search starts at 1 to step over the '#'.
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                  s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!ok) ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found " + Describe(j));
        out = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.f};
        return;
    }
    if (!j.is_array() || j.size() < 3 || j.size() > 4)
        ctx.Fail("expected a colour [r, g, b] or [r, g, b, a] from 0 to 1, found " + Describe(j));
    auto part = [&](std::size_t i) { return FloatIn(j[i], ctx, content_range::kNumber, "numbers in the colour"); };
    // Without a fourth number the colour is opaque, as it is with "#RRGGBB".
    out = {part(0), part(1), part(2), j.size() == 4 ? part(3) : 1.f};
}

// Fills a plain record from an object. The record arrives as void*, and the read and unset
// functions of its fields know the real type, so the field list must belong to the record's own
// type.
void ReadRecordFields(const ContentNode& n, LoadContext& ctx, void* record, const std::vector<RecordField>& fields,
                      const char*) {
    ExpectObject(n, ctx);
    for (auto& [key, value] : J(n).items()) {
        const RecordField* f = nullptr;
        for (auto& candidate : fields)
            if (candidate.name == key) f = &candidate;
        ContentPathScope scope(ctx, key);
        if (!f) {
            // Lists the known names in the message, so that a misspelled field can be put right
            // from the message alone.
            std::string known;
            for (auto& c : fields) known += (known.empty() ? "" : ", ") + c.name;
            ctx.Fail("unknown field (known: " + known + ")");
        }
        f->read(record, ContentNode(&value), ctx);
    }
    // Runs after the whole object is read, since a field may be missing from it altogether. unset
    // gives an empty text when the field is filled, and otherwise the words that end the message.
    for (const RecordField& f : fields) {
        if (!f.unset) continue;
        if (std::string missing = f.unset(record); !missing.empty()) {
            ContentPathScope scope(ctx, f.name);
            ctx.Fail(ReferenceTargetName(f.refersTo) + " is needed here, and " + missing);
        }
    }
}

// Names what a reference should point to, article included. No target, a GameObject, a Transform
// and an unregistered type all come out as "an object". A registered name must not be empty, since
// its first letter is read.
std::string ReferenceTargetName(const std::type_info* target) {
    std::string name = "object";
    if (target && *target != typeid(GameObject) && *target != typeid(Transform))
        if (const TypeInfo* info = FindType(*target)) name = info->name;
    // "an Image", "an object", but "a Unit" (a "U" as in "you" takes "a").
    const bool vowel = std::string_view("AEIOaeio").find(name.front()) != std::string_view::npos;
    return (vowel ? "an " : "a ") + name;
}

// Finds the object behind {"ref": id}, going from the nearest scope outwards. It throws when
// nothing has the id and returns null in one case, an id inside an unbuilt instance, so callers
// must be ready for null.
GameObject* ResolveObjectRef(const ContentNode& n, LoadContext& ctx) {
    const json& j = J(n);
    // Asking for a size of 1 refuses a further key beside "ref", so a misspelled addition does not
    // go unnoticed.
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string() || j.size() != 1)
        ctx.Fail("expected a reference {\"ref\": \"object id\"}, found " + Describe(j));
    std::string id = j["ref"].get<std::string>();
    // Inside a prefab its own ids win: with the prefix "door/" a reference to "key" tries
    // "door/key" first, and then "key" in the scene.
    if (!ctx.prefix.empty()) {
        if (auto it = ctx.ids.find(ctx.prefix + id); it != ctx.ids.end()) return it->second;
    }
    if (auto it = ctx.ids.find(id); it != ctx.ids.end()) return it->second;
    // Comes after the ids of this build. A reference within the copied subtree thus leads to the
    // new copy, and one that leaves the subtree leads to the object already in the world.
    if (ctx.copyMode && ctx.world) {
        if (GameObject* live = ctx.world->FindObjectByContentId(ctx.prefix + id)) return live;
        if (GameObject* live = ctx.world->FindObjectByContentId(id)) return live;
    }
    // Tested last, when the id is known to match nothing made. The root of an unbuilt instance is
    // in ids and was found above, so this is about objects below it.
    if (ctx.InsideUnbuilt(ctx.prefix + id) || ctx.InsideUnbuilt(id)) {
        ++ctx.refsIntoUnbuilt;
        return nullptr;
    }
    ctx.Fail("refers to '" + id + "', but no object has that id");
}

Asset* ResolveAssetRef(const ContentNode& n, LoadContext& ctx) {
    const json& j = J(n);
    if (!j.is_object() || !j.contains("asset") || !j["asset"].is_string() || j.size() != 1)
        ctx.Fail("expected an asset reference {\"asset\": \"name\"}, found " + Describe(j));
    std::string error;
    // The library keeps ownership and hands out the same asset for the same name. The pointer is
    // good until Open clears the assets.
    Asset* a = ctx.lib.GetAsset(j["asset"].get<std::string>(), &error);
    if (!a) ctx.Fail(error);
    return a;
}

// ---- Registry ------------------------------------------------------------------------------------

void TypeInfo::Complete() {
    // Lets the type enter its own fields, operations and needs first, so that those of the bases
    // can be put in front of them below.
    if (describe) describe(*this);
    // Fields and operations of registered bases come first, as a designer reads them.
    for (const std::type_info* b : bases) {
        // Copies the base's entries as they stand at this moment, so a base has to be completed
        // before the types built on it. Each base goes in at the very front: with bases A and B
        // the fields come out as B's, A's, then the type's own. A base that is not registered adds
        // nothing.
        const TypeInfo* base = FindType(*b);
        if (!base) continue;
        fields.insert(fields.begin(), base->fields.begin(), base->fields.end());
        operations.insert(operations.begin(), base->operations.begin(), base->operations.end());
        needs.insert(needs.begin(), base->needs.begin(), base->needs.end());
        // The type's own check wins, otherwise that of the first base which has one. An execution
        // order of 0 counts as not set and is taken over in the same way.
        if (!check) check = base->check;
        if (executionOrder == 0) executionOrder = base->executionOrder;
    }
}

const TypeInfo* FindType(std::string_view name) {
    // The cast gives null for an entry that is not a TypeInfo, so callers see that case and an
    // unknown name alike.
    return dynamic_cast<const TypeInfo*>(TypeRegistry::Get().Find(name));
}

const TypeInfo* FindType(const std::type_info& type) {
    return dynamic_cast<const TypeInfo*>(TypeRegistry::Get().Find(type));
}

const std::string& RegisteredName(const std::type_info& t) {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string unknown = "component of an unregistered type";
    const TypeInfo* info = FindType(t);
    return info ? info->name : unknown;
}

// The pointer leads into the fields vector and holds only while that is not changed.
// ContentBuilder::Fields uses such pointers as keys.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view n) const {
    for (auto& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}

namespace {
// Climbs through the registered bases and compares TypeInfo addresses. An unregistered base ends
// that branch with false, so a type reached only through it is not recognised.
bool IsOfType(const TypeInfo* concrete, const TypeInfo* wanted) {
    if (!concrete) return false;
    if (concrete == wanted) return true;
    for (const std::type_info* b : concrete->bases)
        if (IsOfType(FindType(*b), wanted)) return true;
    return false;
}

struct SetActiveOp {
    // The cast has no check at run time. It holds because reading a BoundEvent pairs this
    // operation with a GameObject and with nothing else.
    static void Call(Object* o, const OperationArg& a) { static_cast<GameObject*>(o)->SetActive(a.b); }
};
// A static object, since a binding keeps the operation's address and not a copy.
const OperationInfo kSetActive{"SetActive", OperationArg::Kind::Bool, &SetActiveOp::Call};
}  // namespace

void BoundEvent::Raise() {
    // Bindings from content run first, in the order of the list, and handlers added by code
    // follow. A binding whose target is gone is passed over.
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        Binding& b = bindings[i];
        if (Object* target = b.target.Get()) b.operation->call(target, b.arg);
    }
    code_.Raise();
}

// Reads a list of calls to make when the event is raised. Target, type, operation and argument are
// settled here, so Raise needs no lookup by name. Objects and their components have to exist
// already, which is why this runs from the field pass.
void ReadContent(const ContentNode& n, LoadContext& ctx, BoundEvent& out) {
    ExpectArray(n, ctx);
    out.bindings.clear();
    for (std::size_t i = 0; i < n.Size(); ++i) {
        ContentPathScope scope(ctx, "[" + std::to_string(i) + "]");
        const json& b = J(n.At(i));
        if (!b.is_object() || !b.contains("target") || !b.contains("call") || !b["call"].is_string())
            ctx.Fail("expected a binding {\"target\": {\"ref\": id}, \"component\": type, \"call\": operation, \"arg\": value}");
        // Refuses misspelled keys, which would otherwise drop a component or an argument without a
        // word.
        for (auto& [key, v] : b.items())
            if (key != "target" && key != "component" && key != "call" && key != "arg")
                ctx.Fail("unknown key '" + key + "' in a binding");
        GameObject* go = nullptr;
        {
            ContentPathScope t(ctx, "target");
            go = ResolveObjectRef(ContentNode(&b["target"]), ctx);
        }
        if (!go) continue;  // its target lies in a level part the scene did not build: never called
        std::string call = b["call"].get<std::string>();
        BoundEvent::Binding binding;
        // With a component, the call goes to that component of the target; without one, to the
        // object itself, for which SetActive is the one operation.
        if (b.contains("component")) {
            std::string typeName = b["component"].is_string() ? b["component"].get<std::string>() : "";
            const TypeInfo* wanted = FindType(typeName);
            if (!wanted) ctx.Fail("no component type named '" + typeName + "'");
            Component* target = nullptr;
            // The loop does not stop at a match, so of several fitting components the last one
            // becomes the target. A component of a derived type fits the name of its base.
            for (auto& c : go->components())
                if (IsOfType(FindType(typeid(*c)), wanted)) target = c.get();
            if (!target) ctx.Fail("the object '" + go->contentId() + "' has no " + typeName);
            binding.target = target;
            // Looked up on the named type, not on the type found: an operation that only a derived
            // type has needs that type's name in "component".
            binding.operation = wanted->FindOperation(call);
            if (!binding.operation) {
                std::string known;
                for (auto& o : wanted->operations) known += (known.empty() ? "" : ", ") + o.name;
                ctx.Fail(typeName + " has no operation '" + call + "' (operations: " + known + ")");
            }
        } else {
            if (call != "SetActive") ctx.Fail("without a component, the only operation is SetActive");
            binding.target = go;
            binding.operation = &kSetActive;
        }
        OperationArg& arg = binding.arg;
        // The operation decides the kind of argument, and the value in the file has to fit it. A
        // missing argument and a superfluous one are both refused.
        arg.kind = binding.operation->argKind;
        if (arg.kind != OperationArg::Kind::None) {
            if (!b.contains("arg")) ctx.Fail("the operation '" + call + "' needs an \"arg\"");
            ContentPathScope a(ctx, "arg");
            ContentNode v(&b["arg"]);
            switch (arg.kind) {
                case OperationArg::Kind::Bool: ReadContent(v, ctx, arg.b); break;
                case OperationArg::Kind::Int: ReadContent(v, ctx, arg.i); break;
                case OperationArg::Kind::Float: ReadContent(v, ctx, arg.f); break;
                case OperationArg::Kind::String: ReadContent(v, ctx, arg.s); break;
                // May be null, when the object lies in an unbuilt instance; the binding is kept
                // even so.
                case OperationArg::Kind::Object: arg.object = ResolveObjectRef(v, ctx); break;
                case OperationArg::Kind::None: break;
            }
        } else if (b.contains("arg")) {
            ctx.Fail("the operation '" + call + "' takes no \"arg\"");
        }
        out.bindings.push_back(std::move(binding));
    }
}

// ---- Library -------------------------------------------------------------------------------------

struct ContentLibrary::Impl {
    // Parsed documents by relative path. They are const and shared, because pending fields and
    // ContentSource hold pointers to nodes inside them.
    std::unordered_map<std::string, std::shared_ptr<const json>> docs;

    // Reads a file once and then answers from the cache. A failure throws and stores nothing, so a
    // later call tries the file again.
    std::shared_ptr<const json> Parse(const std::filesystem::path& folder, const std::string& rel) {
        if (auto it = docs.find(rel); it != docs.end()) return it->second;
        // Needed for new paths only: a path reaches the cache after passing this test.
        if (std::string problem = ContentLibrary::PathProblem(rel); !problem.empty())
            throw ContentError("'" + rel + "' " + problem);
        json j;
        std::string error;
        if (!json_read::ReadFile(folder / rel, rel, j, &error)) throw ContentError(error);
        if (tiled_map::IsMapPath(rel)) {
            // A level drawn in Tiled is read as the prefab it describes; its tilesets are content too.
            auto read = [&](const std::string& path, std::string* e) -> const json* {
                // ToPrefab expects null and a text when a tileset cannot be read, so the exception
                // is turned into that here.
                try {
                    // The raw pointer stays good after the shared one goes, because the cache
                    // holds its own share.
                    return Parse(folder, path).get();
                } catch (const ContentError& failure) {
                    *e = failure.what();
                    return nullptr;
                }
            };
            json prefab;
            if (!tiled_map::ToPrefab(j, rel, read, prefab, &error)) throw ContentError(error);
            // Caches the prefab in place of the map, so code that asks for a drawn level needs no
            // special case and the conversion is done once.
            j = std::move(prefab);
        }
        auto doc = std::make_shared<const json>(std::move(j));
        docs.emplace(rel, doc);
        return doc;
    }
};

// The next read of a path goes to the disk again. Assets already made are kept, and objects hold
// on to the document they came from. A copy made later uses that old node, but prefabs it names
// are read afresh.
void ContentLibrary::ForgetFiles() { impl_->docs.clear(); }

ContentLibrary::ContentLibrary() : impl_(std::make_unique<Impl>()) {}

// Returns the rest of a sentence that begins with the path, or an empty text when the path is
// fine. It looks at the text alone and does not ask whether the file exists.
std::string ContentLibrary::PathProblem(std::string_view rel) {
    if (rel.empty()) return "is not a path (it is empty)";
    if (rel.front() == '/') return "leaves the content folder: content paths are relative to it";
    if (rel.find('\\') != std::string_view::npos) return "uses '\\': content paths are written with '/'";
    if (rel.find('\0') != std::string_view::npos) return "holds a NUL character";
    // Goes through the parts between slashes, the last one included, and compares whole parts:
    // "a/../b" is refused, while "a..b" passes. After the last part at becomes size + 1, which
    // ends the loop.
    for (std::size_t at = 0; at <= rel.size();) {
        std::size_t slash = rel.find('/', at);
        if (slash == std::string_view::npos) slash = rel.size();
        if (rel.substr(at, slash - at) == "..") return "leaves the content folder: content paths have no '..' part";
        at = slash + 1;
    }
    return {};
}

// Defined here because Impl is complete only in this file, and destroying it needs the full type.
ContentLibrary::~ContentLibrary() = default;

int ProjectSettings::LayerIndex(std::string_view name) const {
    // Layers without a name are skipped, so an empty text finds nothing. When two layers share a
    // name the lower index is returned.
    for (int i = 0; i < kLayerCount; ++i)
        if (!layerNames[i].empty() && layerNames[i] == name) return i;
    return -1;
}

// Sets one bit for each known name and ignores unknown ones: names at the indices 0 and 3 give 1 +
// 8 = 9. With no known name the mask is 0.
std::uint32_t ProjectSettings::LayerMask(std::initializer_list<std::string_view> names) const {
    std::uint32_t mask = 0;
    for (auto n : names)
        if (int i = LayerIndex(n); i >= 0) mask |= 1u << i;
    return mask;
}

bool ProjectSettings::HasTag(std::string_view tag) const {
    // Valid without being listed in project.json.
    if (tag == "Untagged") return true;
    for (auto& t : tags)
        if (t == tag) return true;
    return false;
}

namespace {
void CheckKeys(const json& j, std::initializer_list<const char*> allowed, const std::string& where) {
    for (auto& [key, v] : j.items()) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || key == a;
        // An unknown key is a fault and not ignored, so a spelling mistake is reported rather than
        // leaving a default in force.
        if (!ok) throw ContentError(where + ": unknown key '" + key + "'");
    }
}

// ---- project.json, step by step ----------------------------------------------------------------

void ReadLayerNames(const json& p, ProjectSettings& project) {
    if (!p.contains("layers")) return;
    // The count is checked before the loop, since the entries go by index into an array of fixed
    // size. Layers beyond the end of the list stay without a name.
    if (!p["layers"].is_array() || p["layers"].size() > static_cast<std::size_t>(kLayerCount))
        throw ContentError("project.json: 'layers' must be a list of at most " + std::to_string(kLayerCount) +
                           " names");
    for (std::size_t i = 0; i < p["layers"].size(); ++i) {
        if (!p["layers"][i].is_string())
            throw ContentError("project.json: layer " + std::to_string(i) + " must be a name");
        project.layerNames[i] = p["layers"][i].get<std::string>();
    }
}

// Needs the layer names: the pairs name layers.
void ReadCollisionMatrix(const json& p, ProjectSettings& project) {
    if (!p.contains("collision")) return;
    const json& c = p["collision"];
    if (!c.is_object() || !c.contains("ignore") || !c["ignore"].is_array())
        throw ContentError("project.json: 'collision' must be {\"ignore\": [[layer, layer], ...]}");
    for (auto& pair : c["ignore"]) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
            throw ContentError("project.json: collision.ignore entries are pairs of layer names");
        int a = project.LayerIndex(pair[0].get<std::string>());
        int b = project.LayerIndex(pair[1].get<std::string>());
        if (a < 0 || b < 0)
            throw ContentError("project.json: collision.ignore names an unknown layer in " + pair.dump());
        // Both directions are cleared so that the table stays symmetric: ignoring layers 2 and 5
        // takes bit 5 from mask 2 and bit 2 from mask 5. A layer paired with itself stops meeting
        // its own kind.
        project.collisionMasks[a] &= ~(1u << b);
        project.collisionMasks[b] &= ~(1u << a);
    }
}

void ReadTags(const json& p, ProjectSettings& project) {
    if (!p.contains("tags")) return;
    if (!p["tags"].is_array()) throw ContentError("project.json: 'tags' must be a list");
    for (auto& t : p["tags"]) {
        if (!t.is_string()) throw ContentError("project.json: tags must be texts");
        project.tags.push_back(t.get<std::string>());
    }
}

// Numbers that reach the clock, physics and layout, each within its range.
void ReadWorldNumbers(const json& p, LoadContext& ctx, ProjectSettings& project) {
    // A key that is absent leaves the default of ProjectSettings in place.
    auto num = [&](const char* key, float& out, double lo, double hi) {
        if (!p.contains(key)) return;
        ContentPathScope scope(ctx, key);
        out = static_cast<float>(NumberIn(p[key], ctx, lo, hi));
    };
    num("fixedStep", project.fixedStep, content_range::kFixedStepMin, content_range::kFixedStepMax);
    num("maximumDeltaTime", project.maximumDeltaTime, content_range::kMaximumDeltaMin, content_range::kMaximumDeltaMax);
    if (p.contains("gravity")) {
        ContentPathScope scope(ctx, "gravity");
        const json& g = p["gravity"];
        if (!g.is_array() || g.size() < 2 || g.size() > 3) ctx.Fail("expected [x, y], found " + Describe(g));
        project.gravity = VectorIn(g, ctx, content_range::kGravity);
        // A third number is accepted and checked, then dropped: gravity works in the plane.
        project.gravity.z = 0;
    }
    if (p.contains("referenceResolution")) {
        ContentPathScope scope(ctx, "referenceResolution");
        const json& r = p["referenceResolution"];
        if (!r.is_array() || r.size() != 2) ctx.Fail("expected [width, height], found " + Describe(r));
        project.referenceWidth = static_cast<int>(WholeIn(r[0], ctx, 1, content_range::kResolutionMax));
        project.referenceHeight = static_cast<int>(WholeIn(r[1], ctx, 1, content_range::kResolutionMax));
    }
}

void ReadFont(const json& p, ProjectSettings& project) {
    if (!p.contains("font")) return;
    if (!p["font"].is_string()) throw ContentError("project.json: 'font' must be a path");
    project.font = p["font"].get<std::string>();
    // An empty text also counts as a problem to PathProblem, so it is let through separately: it
    // means that the project names no font.
    if (std::string problem = ContentLibrary::PathProblem(project.font); !project.font.empty() && !problem.empty())
        throw ContentError("project.json: the font '" + project.font + "' " + problem);
}

// ---- build.json --------------------------------------------------------------------------------

// Every scene of the build is a content path to a file that exists; the build has at least one.
void ReadBuildList(const json& b, const std::filesystem::path& folder, std::vector<std::string>& scenes) {
    if (!b.is_object() || !b.contains("scenes") || !b["scenes"].is_array())
        throw ContentError("build.json: expected {\"scenes\": [\"scenes/....json\", ...]}");
    CheckKeys(b, {"scenes"}, "build.json");
    scenes.clear();
    for (std::size_t i = 0; i < b["scenes"].size(); ++i) {
        const json& s = b["scenes"][i];
        if (!s.is_string()) throw ContentError("build.json: scene " + std::to_string(i) + " must be a path");
        std::string rel = s.get<std::string>();
        if (std::string problem = ContentLibrary::PathProblem(rel); !problem.empty())
            throw ContentError("build.json: scene " + std::to_string(i) + " '" + rel + "' " + problem);
        // The levels share one scene file: it is looked for once.
        const bool listed = std::find(scenes.begin(), scenes.end(), rel) != scenes.end();
        if (!listed && !files::IsFile(folder / rel))
            throw ContentError("build.json: scene " + std::to_string(i) + " '" + rel + "' does not exist");
        scenes.push_back(rel);
    }
    if (scenes.empty()) throw ContentError("build.json: the build has no scenes");
}
}  // namespace

void ContentLibrary::ReadProject(const std::filesystem::path& folder) {
    auto project = impl_->Parse(folder, "project.json");
    const json& p = *project;
    if (!p.is_object()) throw ContentError("project.json: expected an object");
    CheckKeys(
        p, {"layers", "collision", "tags", "gravity", "fixedStep", "maximumDeltaTime", "referenceResolution", "font"},
        "project.json");
    // Starts from the defaults, so that opening a second folder carries nothing over from the
    // first.
    project_ = ProjectSettings{};
    project_.collisionMasks.fill(kEveryLayer);  // every layer meets every other unless the project says otherwise
    ReadLayerNames(p, project_);
    ReadCollisionMatrix(p, project_);
    ReadTags(p, project_);
    // Has no world, as nothing here refers to an object. It serves to put the file and the field
    // into the messages.
    LoadContext ctx(*this, nullptr);
    ctx.file = "project.json";
    ReadWorldNumbers(p, ctx, project_);
    ReadFont(p, project_);
}

// Opens a content folder, dropping the cached documents and the assets of an earlier one; pointers
// handed out by GetAsset end here. After false, settings and build list may be partly filled, so a
// caller must go by the result.
bool ContentLibrary::Open(const std::filesystem::path& folder, std::string* error) {
    folder_ = folder;
    impl_->docs.clear();
    assets_.clear();
    try {
        if (!files::IsFolder(folder))
            throw ContentError(folder.string() + ": the content folder does not exist");
        ReadProject(folder);
        ReadBuildList(*impl_->Parse(folder, "build.json"), folder, buildScenes_);
    } catch (const ContentError& e) {
        if (error) *error = e.what();
        lastFault_ = ContentFault::Content;
        return false;
    } catch (const json::exception& e) {
        // The exception does not tell which of the two files it came from, so the message names
        // both.
        if (error) *error = "project.json or build.json: " + json_read::Describe(e);
        lastFault_ = ContentFault::Content;
        return false;
    }
    lastFault_ = ContentFault::None;
    return true;
}

// Returns the one shared instance of an asset, reading it on first use. It returns null with a
// text on failure and leaves lastFault_ alone; during a build, ResolveAssetRef raises that text
// again with the place of the reference.
Asset* ContentLibrary::GetAsset(const std::string& name, std::string* error) {
    if (auto it = assets_.find(name); it != assets_.end()) return it->second.get();
    // Declared outside the try block because the last handler needs it.
    std::string rel = "assets/" + name + ".json";
    try {
        // The finished path is tested, so the name "../x" is refused as "assets/../x.json".
        if (name.empty() || !PathProblem(rel).empty()) throw ContentError("'" + name + "' is not an asset name");
        auto doc = impl_->Parse(folder_, rel);
        const json& j = *doc;
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
            throw ContentError(rel + ": expected {\"type\": \"AssetType\", ...}");
        const TypeInfo* info = FindType(j["type"].get<std::string>());
        if (!info || !info->isAsset || !info->create)
            throw ContentError(rel + ": no value asset type named '" + j["type"].get<std::string>() + "'");
        std::unique_ptr<Object> obj = info->create();
        // The cast relies on isAsset, tested above. Ownership leaves obj and is taken up by owned
        // on the next line, before a field is read that could throw.
        auto* asset = static_cast<Asset*>(obj.release());
        std::unique_ptr<Asset> owned(asset);
        owned->assetName_ = name;
        // Assets live outside scenes: they can hold values, never references to objects.
        LoadContext ctx(*this, nullptr);
        ctx.file = rel;
        for (auto& [key, v] : j.items()) {
            if (key == "type") continue;
            ContentPathScope scope(ctx, key);
            const FieldInfo* f = info->FindField(key);
            if (!f) ctx.Fail("unknown field");
            f->read(*owned, ContentNode(&v), ctx);
        }
        // Entered only after the last field is read, so a half-read asset is neither cached nor
        // handed out.
        return assets_.emplace(name, std::move(owned)).first->second.get();
    } catch (const ContentError& e) {
        if (error) *error = e.what();
        return nullptr;
    } catch (const json::exception& e) {
        if (error) *error = rel + ": " + json_read::Describe(e);
        return nullptr;
    }
}

// ---- Scene building ------------------------------------------------------------------------------

struct PendingFields {
    // One component whose fields wait for the second pass. The component belongs to its game
    // object in the output list, and node points into a parsed document. File, object id and
    // prefix are kept as copies because the context has moved on by the time the fields are read.
    Component* component;
    const TypeInfo* type;
    const json* node;
    std::string file, objectId, prefix;
};

// Builds objects in passes whose order matters. For a scene, ChooseWhatToBuild marks instances to
// leave out, Object makes the tree, Fields reads the component values once the ids are known, and
// Needs looks at the finished result. A copy runs Object and Fields alone.
struct ContentBuilder {
    ContentLibrary& lib;
    ContentLibrary::Impl& impl;
    LoadContext& ctx;
    // The caller's list, which owns the objects. A parent stands before its children, since an
    // object is added before they are made.
    std::vector<std::unique_ptr<GameObject>>& out;
    std::vector<PendingFields> pending;

    // Makes the object that node describes and everything below it, and returns its root. Names,
    // places and components are settled here; component fields are queued in pending. On a fault
    // it throws and leaves the objects made so far in out, for MakeOrRefuse to drop.
    GameObject* Object(const json& node, Transform* parent, const std::string& prefix,
                       const std::shared_ptr<const json>& doc, const std::string& file, int depth) {
        // Also stops a prefab that contains itself, since each instance goes one level deeper.
        if (depth > 64) ctx.Fail("objects are nested too deeply");
        ctx.file = file;
        if (!node.is_object()) ctx.Fail("expected an object, found " + Describe(node));
        std::string id = node.contains("id") && node["id"].is_string() ? node["id"].get<std::string>() : "";
        if (node.contains("id") && !node["id"].is_string()) ctx.Fail("'id' must be a text");
        ctx.objectId = prefix + id;
        ctx.component.clear();

        GameObject* go = nullptr;
        if (node.contains("prefab")) {
            if (!node["prefab"].is_string()) ctx.Fail("'prefab' must be a path");
            if (id.empty()) ctx.Fail("a prefab instance needs an 'id'");
            // An instance may rename, place, tag or switch its prefab but not add components or
            // children to it.
            for (auto& [key, v] : node.items())
                if (key != "prefab" && key != "id" && key != "name" && key != "tag" && key != "layer" && key != "active" &&
                    key != "position" && key != "rotation" && key != "scale")
                    ctx.Fail("unknown key '" + key + "' on a prefab instance");
            if (ctx.ids.count(prefix + id)) ctx.Fail("the id '" + prefix + id + "' is used twice");
            // Decided before the prefab is parsed, so its file is not even read for an unbuilt
            // instance.
            if (ctx.unbuilt.count(prefix + id)) return Unbuilt(node, parent, prefix, id, doc, file);
            std::string prefabFile = node["prefab"].get<std::string>();
            std::shared_ptr<const json> pdoc;
            try {
                pdoc = impl.Parse(lib.folder(), prefabFile);
            } catch (const ContentError& e) {
                // Raised again through Fail so that the message names the instance as well as the
                // broken file.
                ctx.Fail(std::string("the prefab cannot be read: ") + e.what());
            }
            if (!pdoc->is_object() || !pdoc->contains("object"))
                throw ContentError(prefabFile + ": expected {\"object\": {...}}");
            // Ids inside the prefab gain the instance's id as scope: a "lock" in the instance
            // "door" becomes "door/lock", so that two instances of one prefab do not clash.
            go = Object((*pdoc)["object"], parent, prefix + id + "/", pdoc, prefabFile, depth + 1);
            // The nested call left the context at the prefab's last object; later messages have to
            // name the instance again.
            ctx.file = file;
            ctx.objectId = prefix + id;
            ctx.component.clear();
            // The instance's own id names the prefab's root.
            ctx.ids[prefix + id] = go;
            go->contentId_ = prefix + id;
            if (node.contains("name")) {
                if (!node["name"].is_string()) ctx.Fail("'name' must be a text");
                go->SetName(node["name"].get<std::string>());
            }
            // Applied after the prefab's own values, so a key given here replaces the prefab's
            // value and an absent one keeps it. A position is replaced, not added.
            ApplyObjectValues(*go, node);
            // Takes the place of the source that the prefab's root was given. A copy then starts
            // from the instance and gets its name, place and other changes as well.
            auto src = std::make_shared<ContentSource>(ContentSource{doc, &node, file, prefix});
            go->sourceDoc_ = src;
            return go;
        }

        // Checked before the object is made, so that a misspelled key is refused and not ignored.
        for (auto& [key, v] : node.items())
            if (key != "id" && key != "name" && key != "tag" && key != "layer" && key != "active" && key != "position" &&
                key != "rotation" && key != "scale" && key != "components" && key != "children")
                ctx.Fail("unknown key '" + key + "'");
        // An object without a "name" is called by its id, and one without either "Object".
        std::string name = id.empty() ? "Object" : id;
        if (node.contains("name")) {
            if (!node["name"].is_string()) ctx.Fail("'name' must be a text");
            name = node["name"].get<std::string>();
        }
        auto owned = std::make_unique<GameObject>(*ctx.world, name);
        go = owned.get();
        out.push_back(std::move(owned));
        if (!id.empty()) {
            // Covers instances as well, which enter their id in the same map. An object without an
            // id is built but cannot be referred to.
            if (ctx.ids.count(prefix + id)) ctx.Fail("the id '" + prefix + id + "' is used twice");
            ctx.ids[prefix + id] = go;
            go->contentId_ = prefix + id;
        }
        auto src = std::make_shared<ContentSource>(ContentSource{doc, &node, file, prefix});
        go->sourceDoc_ = src;
        // The parent comes first, because the values set next are local to it.
        if (parent) go->transform().SetParent(parent, false);
        ApplyObjectValues(*go, node);

        // Components come before children while the context still names this object. Pending
        // therefore lists a parent's components ahead of those of its children.
        if (node.contains("components")) {
            const json& comps = node["components"];
            if (!comps.is_array()) ctx.Fail("'components' must be a list");
            for (std::size_t i = 0; i < comps.size(); ++i) {
                const json& c = comps[i];
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                    ctx.Fail("component " + std::to_string(i) + " needs a \"type\"");
                std::string type = c["type"].get<std::string>();
                const TypeInfo* info = FindType(type);
                if (!info) ctx.Fail("unknown component type '" + type + "'");
                if (info->isAsset || !info->create) ctx.Fail("'" + type + "' is not a component type that content can add");
                // Written as sf::Object because the member function Object hides the type's name
                // in here.
                std::unique_ptr<sf::Object> made = info->create();
                auto* comp = static_cast<Component*>(made.release());
                go->Attach(std::unique_ptr<Component>(comp));
                // The fields may refer to objects that do not exist yet, so they are put off until
                // the whole tree is made.
                pending.push_back({comp, info, &c, file, ctx.objectId, prefix});
            }
        }
        if (node.contains("children")) {
            const json& kids = node["children"];
            if (!kids.is_array()) ctx.Fail("'children' must be a list");
            for (auto& k : kids) {
                // Children share the prefix of their parent: scope comes from prefab instances,
                // not from the place in the tree.
                Object(k, &go->transform(), prefix, doc, file, depth + 1);
                ctx.file = file;
            }
        }
        return go;
    }

    // A prefab instance that the scene does not build (TypeBuilder::BuildsOnlyChosen): its root
    // alone, switched off, named as the instance names it or by its id. Copied, it is built whole.
    GameObject* Unbuilt(const json& node, Transform* parent, const std::string& prefix, const std::string& localId,
                        const std::shared_ptr<const json>& doc, const std::string& file) {
        const std::string id = prefix + localId;
        std::string name = localId;
        if (node.contains("name")) {
            if (!node["name"].is_string()) ctx.Fail("'name' must be a text");
            name = node["name"].get<std::string>();
        }
        auto owned = std::make_unique<GameObject>(*ctx.world, name);
        GameObject* go = owned.get();
        out.push_back(std::move(owned));
        // Entered like a built object, so a reference to the instance itself still resolves; one
        // to something inside it reads as none.
        ctx.ids[id] = go;
        go->contentId_ = id;
        go->sourceDoc_ = std::make_shared<ContentSource>(ContentSource{doc, &node, file, prefix});
        if (parent) go->transform().SetParent(parent, false);
        ApplyObjectValues(*go, node);
        // Comes after ApplyObjectValues, so "active": true on the instance cannot switch the empty
        // root on.
        go->activeSelf_ = false;
        return go;
    }

    // Before anything is made: of each list that a component's type builds only one entry of,
    // the prefab instances the other entries name are left unbuilt (the chosen one's stays). An
    // object written in the scene itself is cheap and always built.
    void ChooseWhatToBuild(const json& objects) {
        std::unordered_set<std::string> named, kept, prefabs;
        LeaveUnchosen(objects, named, kept, prefabs);
        // An entry chosen in one list stays built even if another list passes it over. With "a",
        // "b" and "c" in a list and index 1 chosen, "a" and "c" are left unbuilt if they are
        // prefab instances.
        for (const std::string& id : named)
            if (!kept.count(id) && prefabs.count(id)) ctx.unbuilt.insert(id);
    }

    // Collects ids from the raw JSON, going down through children but not into prefab files.
    // Malformed parts are passed over quietly, because the later passes meet them again and report
    // them with their place.
    void LeaveUnchosen(const json& objects, std::unordered_set<std::string>& named, std::unordered_set<std::string>& kept,
                       std::unordered_set<std::string>& prefabs) {
        auto refId = [](const json& e) -> std::string {
            return e.is_object() && e.contains("ref") && e["ref"].is_string() ? e["ref"].get<std::string>() : "";
        };
        for (const json& node : objects) {
            if (!node.is_object()) continue;
            if (node.contains("prefab") && node.contains("id") && node["id"].is_string())
                prefabs.insert(node["id"].get<std::string>());
            if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
                for (const json& c : *comps) {
                    const TypeInfo* info =
                        c.is_object() && c.contains("type") && c["type"].is_string() ? FindType(c["type"].get<std::string>()) : nullptr;
                    if (!info) continue;
                    for (const FieldInfo& f : info->fields) {
                        // Fields without a chosen function have no single entry that matters, so
                        // what they name is built.
                        if (!f.chosen) continue;
                        auto list = c.find(f.name);
                        if (list == c.end() || !list->is_array() || list->empty()) continue;
                        // Gets the number of entries and gives back an index. One outside the list
                        // matches no entry, and then the list keeps none.
                        const std::size_t chosen = f.chosen(list->size());
                        for (std::size_t i = 0; i < list->size(); ++i)
                            if (std::string id = refId((*list)[i]); !id.empty()) (i == chosen ? kept : named).insert(id);
                    }
                }
            }
            if (auto kids = node.find("children"); kids != node.end() && kids->is_array())
                LeaveUnchosen(*kids, named, kept, prefabs);
        }
    }

    // Sets what the node names and leaves the rest as it is. An instance depends on this, because
    // its values go on top of those of its prefab.
    void ApplyObjectValues(GameObject& go, const json& node) {
        // Tells whether the key was there, so the caller sets nothing for an absent one. The type
        // of value picks the ReadContent overload.
        auto read = [&](const char* key, auto& value) {
            if (!node.contains(key)) return false;
            ContentPathScope scope(ctx, key);
            ReadContent(ContentNode(&node[key]), ctx, value);
            return true;
        };
        std::string tag;
        if (read("tag", tag)) {
            if (!lib.project().HasTag(tag)) ctx.Fail("the tag '" + tag + "' is not among the project's tags");
            go.SetTag(tag);
        }
        if (node.contains("layer")) {
            ContentPathScope scope(ctx, "layer");
            const json& l = node["layer"];
            int layer = -1;
            if (l.is_string()) {
                // Found through the project's names, so renaming a layer in project.json affects
                // the scenes that use its name; a plain number does not depend on names.
                layer = lib.project().LayerIndex(l.get<std::string>());
                if (layer < 0) ctx.Fail("no layer of the project is named " + Describe(l));
            } else if (l.is_number()) {
                layer = static_cast<int>(WholeIn(l, ctx, 0, kLastLayer));
            } else {
                ctx.Fail("expected a layer name of the project or 0.." + std::to_string(kLastLayer) + ", found " +
                         Describe(l));
            }
            go.SetLayer(layer);
        }
        bool active = true;
        // Writes the flag directly instead of calling SetActive, as the object is still being put
        // together.
        if (read("active", active)) go.activeSelf_ = active;
        if (node.contains("position")) {
            ContentPathScope scope(ctx, "position");
            // Read with VectorIn and not ReadContent, because positions have a range of their own.
            go.transform().SetLocalPosition(VectorIn(node["position"], ctx, content_range::kPosition));
        }
        Quaternion q;
        if (read("rotation", q)) go.transform().SetLocalRotation(q);
        if (node.contains("scale")) {
            ContentPathScope scope(ctx, "scale");
            const json& s = node["scale"];
            // Zero hides an object; otherwise each axis keeps to a size physics and drawing can use.
            auto axis = [&](const json& e) {
                const double v = NumberIn(e, ctx, -content_range::kScaleMax, content_range::kScaleMax, "a scale");
                // Compared by size, so a negative scale, which mirrors, is held to the same
                // minimum. Exactly 0 is let through.
                if (v != 0 && std::fabs(v) < content_range::kScaleMin)
                    ctx.Fail("the scale " + json_read::Number(v) + " is too small: each axis is 0 or from " +
                             json_read::Number(content_range::kScaleMin) + " to " +
                             json_read::Number(content_range::kScaleMax) + " in size");
                return static_cast<float>(v);
            };
            if (s.is_number()) {
                const float k = axis(s);
                // A single number also scales z, whereas a list of two leaves z at 1: 2 gives (2,
                // 2, 2), and [2, 2] gives (2, 2, 1).
                go.transform().SetLocalScale({k, k, k});
            } else {
                if (!s.is_array() || s.size() < 2 || s.size() > 3)
                    ctx.Fail("expected a scale k, [x, y] or [x, y, z], found " + Describe(s));
                go.transform().SetLocalScale({axis(s[0]), axis(s[1]), s.size() == 3 ? axis(s[2]) : 1.f});
            }
        }
    }

    // Second pass, run when the whole tree is made: reads the fields of the queued components and
    // then checks what they require. The context is set anew for each one from what was stored
    // with it.
    void Fields() {
        for (auto& p : pending) {
            std::unordered_set<const FieldInfo*> readIntoUnbuilt;
            ctx.file = p.file;
            ctx.objectId = p.objectId;
            ctx.component = p.type->name;
            // ResolveObjectRef looks in this scope first, so a component from a prefab finds the
            // objects of its own instance.
            ctx.prefix = p.prefix;
            for (auto& [key, v] : p.node->items()) {
                if (key == "type") continue;
                ContentPathScope scope(ctx, key);
                const FieldInfo* f = p.type->FindField(key);
                if (!f) {
                    std::string known;
                    for (auto& fi : p.type->fields) known += (known.empty() ? "" : ", ") + fi.name;
                    ctx.Fail("unknown field (fields of " + p.type->name + ": " + (known.empty() ? "none" : known) + ")");
                }
                const std::size_t intoUnbuilt = ctx.refsIntoUnbuilt;
                f->read(*p.component, ContentNode(&v), ctx);
                // The count has risen, so at least one reference in this field led into an unbuilt
                // instance and was read as null. Such a field must not be judged by its value
                // below.
                if (ctx.refsIntoUnbuilt != intoUnbuilt) readIntoUnbuilt.insert(f);
            }
            // What it cannot do without, read or left out.
            for (const FieldInfo& f : p.type->fields) {
                // A required field must also carry an unset function, which is called below
                // without a test.
                if (!f.required) continue;
                if (readIntoUnbuilt.count(&f)) {
                    // Its references into unbuilt level parts read as none: only what the
                    // content itself leaves empty is missing.
                    const json& given = p.node->at(f.name);
                    for (std::size_t i = 0; given.is_array() && i < given.size(); ++i)
                        if (given[i].is_null()) {
                            ContentPathScope scope(ctx, f.name);
                            ctx.Fail(p.type->name + " needs " + ReferenceTargetName(f.refersTo) + " here, and entry " +
                                     std::to_string(i) + " names nothing");
                        }
                    continue;
                }
                // Asks the component itself, so a field that the file leaves out is caught as well
                // as one given as empty.
                if (std::string missing = f.unset(*p.component); !missing.empty()) {
                    ContentPathScope scope(ctx, f.name);
                    ctx.Fail(p.type->name + " needs " + ReferenceTargetName(f.refersTo) + " here, and " + missing);
                }
            }
            // Has its turn when the fields are read and found complete, so a check may compare one
            // field with another. The path is empty by now, and the message names the component.
            if (p.type->check)
                if (std::string problem = p.type->check(*p.component); !problem.empty()) ctx.Fail(problem);
        }
    }

    // Every component's needs (NeedInfo) are met by what the scene holds, switched on, or by what
    // survives from the scenes before it, before any of it is set up: no component of the scene
    // can then call through a missing registry or store.
    void Needs(const World& world) {
        // Remembers the answer for each type, a null one too, so many components with the same
        // need cause a single search.
        std::unordered_map<const TypeInfo*, const Component*> found;
        auto provider = [&](const TypeInfo* wanted) -> const Component* {
            if (auto it = found.find(wanted); it != found.end()) return it->second;
            const Component* first = nullptr;
            auto look = [&](const GameObject& o) {
                // The first match stands, and objects switched off, by themselves or through a
                // parent, do not count as providers.
                if (first || !o.activeInHierarchy()) return;
                for (const auto& c : o.components()) {
                    const Component& component = *c;
                    if (component.IsAlive() && IsOfType(FindType(typeid(component)), wanted)) {
                        first = &component;
                        return;
                    }
                }
            };
            // One kept from before registered first and stays the registered one.
            for (const auto& o : world.objects())
                if (o->IsAlive() && o->SurvivesSceneLoad()) look(*o);
            for (const auto& o : out) look(*o);
            found[wanted] = first;
            return first;
        };
        // Goes through components on inactive objects too: being switched off does not excuse a
        // component from its needs.
        for (auto& p : pending) {
            if (p.type->needs.empty()) continue;
            ctx.file = p.file;
            ctx.objectId = p.objectId;
            ctx.component = p.type->name;
            ctx.path.clear();
            for (const NeedInfo& need : p.type->needs) {
                const TypeInfo* wanted = FindType(*need.type);
                const std::string name = ReferenceTargetName(need.type);
                // A needed type that is not registered has no provider either and ends in the same
                // message.
                const Component* c = wanted ? provider(wanted) : nullptr;
                if (!c)
                    ctx.Fail(p.type->name + " needs " + name +
                             " (switched on in this scene, or kept from an earlier one), and there is none");
                for (const std::string& field : need.fields) {
                    const FieldInfo* f = wanted->FindField(field);
                    // Looked up on the needed type, so a field known only to a derived provider
                    // counts as lacking. The fixed text covers an unknown field and one that
                    // cannot tell whether it is set.
                    const std::string missing = f && f->unset ? f->unset(*c) : "the game names a field it lacks";
                    if (missing.empty()) continue;
                    const GameObject& o = c->gameObject();
                    ctx.Fail(p.type->name + " needs the " + wanted->name + " on '" +
                             (o.contentId().empty() ? o.name() : o.contentId()) + "' to name " +
                             ReferenceTargetName(f ? f->refersTo : nullptr) + " in its field '" + field + "', and " +
                             missing);
                }
            }
        }
    }
};

namespace {
// Runs `build`, which makes objects into `out`. A content fault sets *error and drops what was
// made: nothing was adopted, so the half-made objects simply go.
template <class Build>
bool MakeOrRefuse(LoadContext& ctx, std::vector<std::unique_ptr<GameObject>>& out, std::string* error,
                  ContentFault& fault, Build&& build) {
    // Set beforehand, so the handlers for plain content faults need not set it.
    fault = ContentFault::Content;
    try {
        build();
        fault = ContentFault::None;
        return true;
    } catch (const ContentFileError& e) {
        if (error) *error = e.what();
        fault = ContentFault::File;
    } catch (const ContentError& e) {
        if (error) *error = e.what();
    } catch (const json::exception& e) {
        // The scopes have unwound by now, so Where names file, object and component but no field.
        if (error) *error = ctx.Where() + ": " + json_read::Describe(e);
    }
    out.clear();
    return false;
}
}  // namespace

// Builds a scene's objects into out and leaves it to the caller to bring them into the world. The
// world is handed on for making objects and for finding providers kept from earlier scenes. On
// false, out is empty and lastFault_ tells a missing file from a fault in the content.
bool ContentLibrary::BuildScene(const std::string& relativePath, World& world, std::vector<std::unique_ptr<GameObject>>& out,
                                std::string* error) {
    out.clear();
    LoadContext ctx(*this, &world);
    ctx.file = relativePath;
    return MakeOrRefuse(ctx, out, error, lastFault_, [&] {
        auto doc = impl_->Parse(folder_, relativePath);
        const json& j = *doc;
        if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
            throw ContentError(relativePath + ": expected {\"objects\": [...]}");
        CheckKeys(j, {"objects"}, relativePath);
        ContentBuilder b{*this, *impl_, ctx, out, {}};
        b.ChooseWhatToBuild(j["objects"]);
        // Top-level objects have no parent, an empty id scope and depth 0.
        for (auto& node : j["objects"]) b.Object(node, nullptr, "", doc, relativePath, 0);
        b.Fields();
        b.Needs(world);
    });
}

// Copies an object with its children by one of two ways. One that came from content is built again
// from its source node and so starts with the values of the file, not with the original's present
// state. One made by code has no source and is copied field by field as it is now.
bool ContentLibrary::BuildCopy(GameObject& original, World& world, std::vector<std::unique_ptr<GameObject>>& out,
                               std::string* error) {
    out.clear();
    auto src = std::static_pointer_cast<const ContentSource>(original.sourceDoc_);
    if (!src) {
        // Made by code: copied by type, with the values of every registered field.
        std::function<GameObject*(const GameObject&, Transform*)> copy = [&](const GameObject& from, Transform* parent) {
            auto made = std::make_unique<GameObject>(world, from.name_);
            GameObject* go = made.get();
            out.push_back(std::move(made));
            go->tag_ = from.tag_;
            go->layer_ = from.layer_;
            go->activeSelf_ = from.activeSelf_;
            if (parent) go->transform().SetParent(parent, false);
            go->transform().SetLocalPosition(from.transform().localPosition());
            go->transform().SetLocalRotation(from.transform().localRotation());
            go->transform().SetLocalScale(from.transform().localScale());
            for (auto& c : from.components_) {
                // The new object already has its own Transform, whose values were set above; a
                // second one must not be attached.
                if (!c->IsAlive() || dynamic_cast<const Transform*>(c.get())) continue;
                const TypeInfo* info = FindType(typeid(*c));
                if (!info || !info->create)
                    throw ContentError("its component of type " + std::string(typeid(*c).name()) + " is not registered");
                auto* made = static_cast<Component*>(info->create().release());
                // A field without a copy function keeps the value that create gave it.
                for (const FieldInfo& f : info->fields)
                    if (f.copy) f.copy(*made, *c);
                go->Attach(std::unique_ptr<Component>(made));
            }
            for (Transform* child : from.transform().children()) copy(child->gameObject(), &go->transform());
            return go;
        };
        try {
            // Handled apart from MakeOrRefuse, so this way leaves lastFault_ unchanged. As there,
            // a fault empties out.
            copy(original, nullptr);
        } catch (const ContentError& e) {
            if (error) *error = e.what();
            out.clear();
            return false;
        }
        return true;
    }
    LoadContext ctx(*this, &world);
    ctx.copyMode = true;
    ctx.prefix = src->prefix;
    return MakeOrRefuse(ctx, out, error, lastFault_, [&] {
        ContentBuilder b{*this, *impl_, ctx, out, {}};
        // Built without a parent, under the original's prefix, so that references resolve in the
        // scope they were written in. Neither ChooseWhatToBuild nor Needs runs here: instances
        // inside are built whole, and providers are not looked for.
        GameObject* root = b.Object(*src->node, nullptr, src->prefix, src->doc, src->file, 0);
        b.Fields();
        // Copies answer to no content id: references by id keep meaning the originals.
        for (auto& o : out) o->contentId_.clear();
        (void)root;  // made first, so it is out.front()
    });
}

}  // namespace sf
