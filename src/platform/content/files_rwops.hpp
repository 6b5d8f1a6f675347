#pragma once
// For the platform's SDL code (images, fonts): the SDL_RWops that files::Read reads through,
// for libraries that read an SDL_RWops themselves (IMG_Load_RW, TTF_OpenFontRW). A mounted
// file is served from memory that lives as long as its mount. Never for game code.
#include <SDL_rwops.h>

#include <filesystem>
#include <string>

namespace sf::files {

// Null, with *error saying why, when the file cannot be opened. The caller closes it.
SDL_RWops* OpenRWops(const std::filesystem::path& path, std::string* error);

}  // namespace sf::files
