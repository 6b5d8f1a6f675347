#pragma once
// A small HTTP/1.1 server for the upload tests: plain POSIX sockets on 127.0.0.1 only, one
// connection at a time on its own thread. It records every request, answers with the status the
// test sets, and stops itself after a bounded lifetime.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sf::test {

class TestHttpServer {
  public:
    struct Request {
        std::string method;
        std::string target;
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;
        int answeredStatus = 0;
    };

    TestHttpServer() = default;
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // Listens on 127.0.0.1:port (0: the kernel picks one). False when the port cannot be had.
    bool Start(std::uint16_t port = 0);
    // Closes the listener: connections are then refused. Start(Port()) brings it back.
    void Stop();
    bool Running() const;

    std::uint16_t Port() const { return port_; }
    std::string Url() const;  // http://127.0.0.1:<port>/v1/events

    void SetStatus(int status);
    // While holding, a request is read and recorded but not answered until Release().
    void SetHolding(bool holding);

    std::vector<Request> Requests() const;
    std::size_t RequestCount() const;
    // Waits, bounded, until at least n requests were recorded.
    bool WaitForRequests(std::size_t n, int maxWaitMs = 10'000) const;

  private:
    void Serve(int listener);
    void Handle(int client);

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Request> requests_;
    int status_ = 200;
    bool holding_ = false;
    std::atomic<bool> stop_{false};
    std::uint16_t port_ = 0;
    std::thread thread_;
};

}  // namespace sf::test
