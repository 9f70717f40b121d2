/*
 * Checks the probes that tell whether a web host can be reached. send() returns a request that is
 * polled with isDone(), then read through reachable() and error(). The desktop probe is tried
 * against a socket this test opens itself, so the result does not depend on a network. The offline
 * probe fails straight away, and the fake one leaves requests open until the test answers them.
 */
#include "engine/platform/web_probe.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace bw {
namespace {

// A listening socket on the loopback address, so the desktop probe has something real to
// reach on a machine without a network.
class LocalListener {
  public:
    // Nothing ever accepts a connection here. The kernel completes connections to a listening
    // socket by itself and queues them, which is enough for a probe that wants to connect.
    LocalListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroing the address leaves the port at 0, which asks the kernel for any free port, so
        // parallel runs do not collide.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 4);
        // getsockname reads this as the buffer size and overwrites it. The call is what reveals
        // the port the kernel chose.
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~LocalListener() { close(); }
    // Resetting fd_ to -1 makes a second close harmless: the test closes early, and the destructor
    // would otherwise close a number that may belong to another file by then.
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

bool waitDone(const ProbeRequest& request) {
    // The limit turns a probe that never finishes into a failed assertion instead of a hanging
    // test. It is well above the 2 s given to the probe, and the steady clock does not jump when
    // the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!request.isDone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return request.isDone();
}

TEST(DesktopWebProbe, ReachesAListeningHostAndReportsARefusal) {
    LocalListener listener;
    DesktopWebProbe probe(std::chrono::milliseconds(2000));
    const std::string url = "http://127.0.0.1:" + std::to_string(listener.port()) + "/generate_204";
    auto up = probe.send(url);
    ASSERT_TRUE(waitDone(*up));
    EXPECT_TRUE(up->reachable()) << up->error();
    EXPECT_EQ(up->url(), url);

    // With the socket closed nobody listens on that port, so the same address is now refused.
    listener.close();
    auto down = probe.send(url);
    ASSERT_TRUE(waitDone(*down));
    EXPECT_FALSE(down->reachable());
    EXPECT_FALSE(down->error().empty());
}

TEST(DesktopWebProbe, AddressesItCannotProbeFailAtOnce) {
    DesktopWebProbe probe;
    // The last address opens a bracket for an IPv6 host and does not close it.
    for (const char* url : {"ftp://example.org", "not an address", "https://", "http://[::1"}) {
        auto request = probe.send(url);
        // isDone() is checked straight after send(), without waitDone, so such a failure must be
        // settled before send() returns.
        EXPECT_TRUE(request->isDone()) << url;
        EXPECT_FALSE(request->reachable()) << url;
        EXPECT_FALSE(request->error().empty()) << url;
    }
}

TEST(OfflineWebProbe, EveryProbeFails) {
    OfflineWebProbe probe;
    auto request = probe.send("https://example.org");
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->error(), "no network");
}

TEST(FakeWebProbe, RequestsWaitForTheTestOldestFirst) {
    FakeWebProbe probe;
    auto first = probe.send("https://a.example");
    auto second = probe.send("https://b.example");
    EXPECT_FALSE(first->isDone());
    // An error text makes the answer a failure; answerAll() below answers without one, which
    // counts as reachable.
    EXPECT_TRUE(probe.answerNext("timed out"));
    EXPECT_TRUE(first->isDone());
    EXPECT_FALSE(first->reachable());
    EXPECT_FALSE(second->isDone());
    // Returns how many requests it answered: just the second, since the first was already settled.
    EXPECT_EQ(probe.answerAll(), 1);
    EXPECT_TRUE(second->reachable());
    // With no request left waiting there is nothing to answer, which is reported as false.
    EXPECT_FALSE(probe.answerNext());
    // The first answer stands.
    first->finish("");
    EXPECT_EQ(first->error(), "timed out");
}

}  // namespace
}  // namespace bw
