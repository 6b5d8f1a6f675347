#pragma once
// Runs independent pieces of machine play side by side, each in a child process of its own (a
// level run keeps the game's singletons, so two cannot share a process), at most `jobs` at once.
// Each child returns a line of text; a child that fails says so in its line.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace sf::test {

inline std::vector<std::string> InChildren(int count, int jobs, const std::function<std::string(int)>& piece) {
    std::vector<std::string> out(static_cast<std::size_t>(count));
    struct Child {
        pid_t pid;
        int fd;
        int index;
    };
    std::vector<Child> running;
    auto finish = [&](const Child& c) {
        std::string text;
        char buf[4096];
        for (ssize_t n; (n = read(c.fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
        close(c.fd);
        int status = 0;
        waitpid(c.pid, &status, 0);
        out[static_cast<std::size_t>(c.index)] =
            WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "child failed: " + text;
    };
    for (int i = 0; i < count; ++i) {
        if (static_cast<int>(running.size()) >= jobs) {
            finish(running.front());
            running.erase(running.begin());
        }
        int fds[2];
        if (pipe(fds) != 0) std::abort();
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            setenv("SF_AUDIO", "off", 1);  // sound changes nothing in play
            const std::string line = piece(i);
            for (std::size_t at = 0; at < line.size();) {
                const ssize_t n = write(fds[1], line.data() + at, line.size() - at);
                if (n <= 0) _exit(1);
                at += static_cast<std::size_t>(n);
            }
            _exit(0);
        }
        close(fds[1]);
        running.push_back({pid, fds[0], i});
    }
    for (const Child& c : running) finish(c);
    return out;
}

}  // namespace sf::test
