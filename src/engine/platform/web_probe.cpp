/*
 * Tests whether a host accepts a TCP connection, without sending it any data.
 * DesktopWebProbe::send parses the address on the caller's thread and finishes the request at once
 * when that fails; otherwise a detached thread resolves the host, connects and calls finish. The
 * request's mutex guards the done flag and the error text, which finish sets under one lock. The
 * offline and fake probes hand out the same kind of request, answered at once or when a test says
 * so.
 */
#include "engine/platform/web_probe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

namespace bw {

namespace {

struct Endpoint {
    std::string host;
    std::string port;
};

std::optional<Endpoint> parseEndpoint(std::string_view url, std::string& error) {
    std::string_view rest;
    std::string port;
    auto scheme = url.find("://");
    // Without "://" the name is empty and ends in the error branch, so the scheme + 3 below is
    // reached only with a real position.
    std::string name(url.substr(0, scheme == std::string_view::npos ? 0 : scheme));
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "http")
        port = "80";
    else if (name == "https")
        port = "443";
    else {
        error = "only http and https addresses can be probed";
        return std::nullopt;
    }
    rest = url.substr(scheme + 3);
    // The path and query go first, so that an '@' or ':' in them is not taken for user info or a
    // port.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    std::string host;
    // An IPv6 host has colons of its own and stands in brackets: "[::1]:8080" gives host "::1" and
    // port "8080".
    if (rest.starts_with('[')) {
        auto close = rest.find(']');
        if (close == std::string_view::npos) {
            error = "the address has a broken host";
            return std::nullopt;
        }
        host = rest.substr(1, close - 1);
        rest.remove_prefix(close + 1);
        if (rest.starts_with(':')) port = rest.substr(1);
    } else {
        auto colon = rest.find(':');
        host = rest.substr(0, colon);
        if (colon != std::string_view::npos) port = rest.substr(colon + 1);
    }
    if (host.empty() || port.empty()) {
        error = "the address has no host";
        return std::nullopt;
    }
    return Endpoint{host, port};
}

// Tries every address of the host until one accepts a connection.
std::string connectWithin(const Endpoint& endpoint, std::chrono::milliseconds timeout) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int rc = ::getaddrinfo(endpoint.host.c_str(), endpoint.port.c_str(), &hints, &found);
    if (rc != 0) return std::string("cannot resolve ") + endpoint.host + ": " + gai_strerror(rc);
    // One deadline serves all addresses together. It starts after the name lookup, whose time it
    // does not count.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string error = "no address to connect to";
    for (addrinfo* a = found; a; a = a->ai_next) {
        int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            error = std::strerror(errno);
            continue;
        }
        // The socket does not block, so a connection still under way shows as EINPROGRESS and is
        // waited for with poll.
        int result = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
        if (result == EINPROGRESS) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{fd, POLLOUT, 0};
            int ready = left.count() > 0 ? ::poll(&p, 1, static_cast<int>(left.count())) : 0;
            // Becoming writable only means that the attempt has ended; SO_ERROR then overwrites
            // result with 0 or the reason it failed. Anything but one ready descriptor counts as a
            // time-out.
            if (ready == 1) {
                socklen_t len = sizeof result;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &len);
            } else {
                result = ETIMEDOUT;
            }
        }
        ::close(fd);
        if (result == 0) {
            ::freeaddrinfo(found);
            return {};
        }
        error = std::strerror(result);
        if (std::chrono::steady_clock::now() >= deadline) break;
    }
    ::freeaddrinfo(found);
    return error;
}

}  // namespace

bool ProbeRequest::isDone() const {
    std::lock_guard lock(mutex_);
    return done_;
}

std::string ProbeRequest::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

bool ProbeRequest::reachable() const {
    // Reads both fields under one lock instead of calling isDone() and error(), which would lock
    // the same non-recursive mutex. A pending probe is not reachable.
    std::lock_guard lock(mutex_);
    return done_ && error_.empty();
}

void ProbeRequest::finish(std::string error) {
    std::lock_guard lock(mutex_);
    if (done_) return;
    done_ = true;
    error_ = std::move(error);
}

std::shared_ptr<ProbeRequest> DesktopWebProbe::send(std::string_view url) {
    auto request = std::make_shared<ProbeRequest>(std::string(url));
    std::string error;
    auto endpoint = parseEndpoint(url, error);
    if (!endpoint) {
        request->finish(std::move(error));
        return request;
    }
    // Detached: the thread owns copies only, so a slow lookup never holds up the game's exit.
    std::thread([request, endpoint = *endpoint, timeout = timeout_] {
        request->finish(connectWithin(endpoint, timeout));
    }).detach();
    return request;
}

std::shared_ptr<ProbeRequest> OfflineWebProbe::send(std::string_view url) {
    auto request = std::make_shared<ProbeRequest>(std::string(url));
    request->finish("no network");
    return request;
}

std::shared_ptr<ProbeRequest> FakeWebProbe::send(std::string_view url) {
    requests.push_back(std::make_shared<ProbeRequest>(std::string(url)));
    return requests.back();
}

bool FakeWebProbe::answerNext(std::string error) {
    for (auto& request : requests) {
        if (request->isDone()) continue;
        // Moving is fine here because the loop returns straight after; answerAll has to copy the
        // text for every request.
        request->finish(std::move(error));
        return true;
    }
    return false;
}

int FakeWebProbe::answerAll(std::string error) {
    int answered = 0;
    for (auto& request : requests) {
        if (request->isDone()) continue;
        request->finish(error);
        ++answered;
    }
    return answered;
}

}  // namespace bw
