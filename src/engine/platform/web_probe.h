// Reachability probes: a request to an address that is answered later. The caller keeps the
// request and polls it once per frame (a routine waits on isDone()).
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

// One probe, shared by the prober (which may answer from another thread) and the waiter.
class ProbeRequest {
  public:
    explicit ProbeRequest(std::string url) : url_(std::move(url)) {}
    const std::string& url() const { return url_; }

    bool isDone() const;
    // Once done: empty when the address answered, else what went wrong.
    std::string error() const;
    bool reachable() const;

    // The answer; the first call wins, later ones are ignored.
    void finish(std::string error);

  private:
    const std::string url_;
    mutable std::mutex mutex_;
    bool done_ = false;
    std::string error_;
};

class WebProbe {
  public:
    virtual ~WebProbe() = default;
    virtual std::shared_ptr<ProbeRequest> send(std::string_view url) = 0;
};

// The desktop: a TCP connection to the address's host and port (80 for http, 443 for https)
// in a background thread, given up after the time-out. Only http and https addresses.
class DesktopWebProbe : public WebProbe {
  public:
    explicit DesktopWebProbe(std::chrono::milliseconds timeout = std::chrono::seconds(3))
        : timeout_(timeout) {}
    std::shared_ptr<ProbeRequest> send(std::string_view url) override;

  private:
    std::chrono::milliseconds timeout_;
};

// For runs that must not touch the network: every probe fails at once.
class OfflineWebProbe : public WebProbe {
  public:
    std::shared_ptr<ProbeRequest> send(std::string_view url) override;
};

// Test double: requests stay open until the test answers them.
class FakeWebProbe : public WebProbe {
  public:
    std::shared_ptr<ProbeRequest> send(std::string_view url) override;
    // Answers the oldest open request ("" = reachable); false when none was open.
    bool answerNext(std::string error = {});
    // Answers every open request alike; returns how many there were.
    int answerAll(std::string error = {});
    std::vector<std::shared_ptr<ProbeRequest>> requests;  // all, in order
};

}  // namespace bw
