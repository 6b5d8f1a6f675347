// Libraries loaded at their first use: found by the first of their names that loads, and a
// library or call that is missing is named in the problem.
#include "platform/core/shared_library.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace sf::test {
namespace {

TEST(SharedLibrary, LoadsByTheFirstNameThatWorksAndNamesWhatIsMissing) {
    using Strlen = unsigned long (*)(const char*);
    struct Case {
        const char* what;
        std::initializer_list<const char*> names;
        const char* symbol;
        const char* says;  // "" when the call is found
    };
    const Case cases[] = {
        {"libc", {"libc.so.6"}, "strlen", ""},
        {"libc", {"libnothing-here.so.9", "libc.so.6"}, "strlen", ""},
        {"a library that is not there",
         {"libnothing-here.so.9", "libnor-here.so"},
         "strlen",
         "a library that is not there cannot be loaded (libnothing-here.so.9"},
        {"libc", {"libc.so.6"}, "no_such_call_anywhere", "the libc found has no no_such_call_anywhere"},
        {"nothing", {}, "strlen", "nothing cannot be loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SharedLibrary lib(c.what, c.names);
        Strlen call = nullptr;
        lib.Resolve(c.symbol, call);
        if (*c.says == '\0') {
            EXPECT_EQ(lib.problem(), "");
            ASSERT_NE(call, nullptr);
            EXPECT_EQ(call("four"), 4u);
        } else {
            EXPECT_EQ(call, nullptr);
            EXPECT_NE(lib.problem().find(c.says), std::string::npos) << lib.problem();
        }
    }
}

}  // namespace
}  // namespace sf::test
