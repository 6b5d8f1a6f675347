/*
 * Opens a library under the first name that loads and looks up its symbols, keeping the text of
 * the first failure in problem_.
 */
#include "platform/core/shared_library.hpp"

#include <dlfcn.h>

namespace sf {

SharedLibrary::SharedLibrary(const char* shown, std::initializer_list<const char*> names) : shown_(shown) {
    for (const char* name : names) {
        handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (handle_) {
            // Failures of earlier names no longer count, and Find needs problem_ empty to report a
            // missing symbol.
            problem_.clear();
            return;
        }
        if (problem_.empty()) problem_ = std::string(shown) + " cannot be loaded (" + dlerror() + ")";
    }
    if (problem_.empty()) problem_ = std::string(shown) + " cannot be loaded (no name to load it by)";
}

void* SharedLibrary::Find(const char* symbol) {
    if (!handle_) return nullptr;
    void* found = dlsym(handle_, symbol);
    if (!found && problem_.empty()) problem_ = std::string("the ") + shown_ + " found has no " + symbol;
    return found;
}

}  // namespace sf
