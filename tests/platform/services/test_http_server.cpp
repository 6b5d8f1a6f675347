#include "test_http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace sf::test {
namespace {

using Clock = std::chrono::steady_clock;

// The server ends itself after this long, whatever the test does.
constexpr auto kLifetime = std::chrono::seconds(120);
constexpr int kPollMs = 20;
constexpr int kReadTimeoutMs = 5000;
constexpr std::size_t kMaxRequestBytes = 8 * 1024 * 1024;

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Reads more bytes into buffer; false on close, error or a quiet peer.
bool ReadMore(int fd, std::string& buffer) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, kReadTimeoutMs) <= 0) return false;
    char chunk[16384];
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(n));
    return buffer.size() <= kMaxRequestBytes;
}

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 400:
            return "Bad Request";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

}  // namespace

TestHttpServer::~TestHttpServer() {
    Stop();
}

bool TestHttpServer::Start(std::uint16_t port) {
    Stop();
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return false;
    const int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listener, 16) != 0) {
        close(listener);
        return false;
    }
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    stop_ = false;
    thread_ = std::thread([this, listener] { Serve(listener); });
    return true;
}

void TestHttpServer::Stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool TestHttpServer::Running() const {
    return thread_.joinable() && !stop_;
}

std::string TestHttpServer::Url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/v1/events";
}

void TestHttpServer::SetStatus(int status) {
    std::lock_guard lock(mutex_);
    status_ = status;
}

void TestHttpServer::SetHolding(bool holding) {
    {
        std::lock_guard lock(mutex_);
        holding_ = holding;
    }
    changed_.notify_all();
}

std::vector<TestHttpServer::Request> TestHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t TestHttpServer::RequestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

bool TestHttpServer::WaitForRequests(std::size_t n, int maxWaitMs) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(maxWaitMs),
                             [&] { return requests_.size() >= n; });
}

void TestHttpServer::Serve(int listener) {
    const auto end = Clock::now() + kLifetime;
    while (!stop_ && Clock::now() < end) {
        pollfd p{listener, POLLIN, 0};
        if (poll(&p, 1, kPollMs) <= 0) continue;
        const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        Handle(client);
        close(client);
    }
    close(listener);
}

void TestHttpServer::Handle(int client) {
    std::string buffer;
    std::size_t headerEnd;
    while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (stop_ || !ReadMore(client, buffer)) return;
    }
    Request request;
    std::size_t lineEnd = buffer.find("\r\n");
    const std::string requestLine = buffer.substr(0, lineEnd);
    const auto sp1 = requestLine.find(' ');
    const auto sp2 = requestLine.find(' ', sp1 + 1);
    request.method = requestLine.substr(0, sp1);
    request.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    std::size_t at = lineEnd + 2;
    while (at < headerEnd) {
        lineEnd = buffer.find("\r\n", at);
        const std::string line = buffer.substr(at, lineEnd - at);
        const auto colon = line.find(':');
        if (colon != std::string::npos) {
            request.headers[Lower(line.substr(0, colon))] = Trim(line.substr(colon + 1));
        }
        at = lineEnd + 2;
    }
    std::size_t length = 0;
    if (auto it = request.headers.find("content-length"); it != request.headers.end()) {
        length = std::stoul(it->second);
    }
    const std::size_t bodyStart = headerEnd + 4;
    while (buffer.size() < bodyStart + length) {
        if (stop_ || !ReadMore(client, buffer)) return;
    }
    request.body = buffer.substr(bodyStart, length);

    int status;
    {
        std::unique_lock lock(mutex_);
        status = status_;
        request.answeredStatus = status;
        requests_.push_back(request);
        changed_.notify_all();
        changed_.wait_for(lock, kLifetime, [&] { return !holding_ || stop_; });
        if (stop_) return;  // a held request is never answered
        status = status_;
        requests_.back().answeredStatus = status;
    }
    const std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
                              "\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                              "Connection: close\r\n\r\n{}";
    std::size_t sent = 0;
    while (sent < reply.size()) {
        const ssize_t n = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace sf::test
