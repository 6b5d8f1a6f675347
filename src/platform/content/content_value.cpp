/*
 * Builds JSON values in code by keeping an nlohmann document behind a pointer, so callers need not
 * include that library. The factories start from a null value and replace its document. Set and
 * Add then move other documents into it and return the same value, so calls can be chained.
 */
#include "platform/content/content_value.hpp"

#include "platform/content/content_value_impl.hpp"

namespace sf {

ContentValue::ContentValue() : impl_(std::make_unique<Impl>()) {}
ContentValue::ContentValue(bool value) : impl_(std::make_unique<Impl>(Impl{value})) {}
ContentValue::ContentValue(int value) : impl_(std::make_unique<Impl>(Impl{value})) {}
ContentValue::ContentValue(std::int64_t value) : impl_(std::make_unique<Impl>(Impl{value})) {}
ContentValue::ContentValue(double value) : impl_(std::make_unique<Impl>(Impl{value})) {}
ContentValue::ContentValue(const char* text) : impl_(std::make_unique<Impl>(Impl{text})) {}
ContentValue::ContentValue(std::string text) : impl_(std::make_unique<Impl>(Impl{std::move(text)})) {}
ContentValue::ContentValue(const ContentValue& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
// Leaves `other` without an Impl, so a moved-from value may only be assigned to or destroyed.
ContentValue::ContentValue(ContentValue&& other) noexcept : impl_(std::move(other.impl_)) {}
ContentValue& ContentValue::operator=(const ContentValue& other) {
    if (this != &other) impl_ = std::make_unique<Impl>(*other.impl_);
    return *this;
}
ContentValue& ContentValue::operator=(ContentValue&& other) noexcept {
    impl_ = std::move(other.impl_);
    return *this;
}
ContentValue::~ContentValue() = default;

ContentValue ContentValue::Object() {
    ContentValue v;
    v.impl_->json = nlohmann::json::object();
    return v;
}

ContentValue ContentValue::List() {
    ContentValue v;
    v.impl_->json = nlohmann::json::array();
    return v;
}

ContentValue ContentValue::Pair(double x, double y) {
    ContentValue v;
    v.impl_->json = {x, y};
    return v;
}

ContentValue ContentValue::Ref(std::string id) {
    ContentValue v;
    // The doubled braces matter: a list whose elements are all pairs led by a string becomes an
    // object, here {"ref": id}.
    v.impl_->json = {{"ref", std::move(id)}};
    return v;
}

ContentValue& ContentValue::Set(std::string_view key, ContentValue value) {
    // A key set twice keeps the later value; on a list, number or text the library throws.
    impl_->json[std::string(key)] = std::move(value.impl_->json);
    return *this;
}

ContentValue& ContentValue::Add(ContentValue element) {
    impl_->json.push_back(std::move(element.impl_->json));
    return *this;
}

}  // namespace sf
