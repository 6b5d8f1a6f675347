#pragma once
// A copy of the shipped content that a test may change (a designer's edits); removed when the
// test ends.
#include <unistd.h>

#include <filesystem>
#include <string>

namespace sf::test {

class ContentCopy {
  public:
    ContentCopy() {
        static int n = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("springfoot-content-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::remove_all(root_);
        std::filesystem::copy(SF_CONTENT_DIR, root_, std::filesystem::copy_options::recursive);
    }
    ~ContentCopy() { std::filesystem::remove_all(root_); }
    ContentCopy(const ContentCopy&) = delete;
    ContentCopy& operator=(const ContentCopy&) = delete;
    const std::filesystem::path& path() const { return root_; }
    std::filesystem::path Map(int level) const {
        return root_ / "levels" / ("level" + std::to_string(level) + ".tmj");
    }

  private:
    std::filesystem::path root_;
};

}  // namespace sf::test
