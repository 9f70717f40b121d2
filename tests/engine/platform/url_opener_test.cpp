#include "engine/platform/url_opener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bw {
namespace {

TEST(CheckUrl, AcceptsWebMailAndStoreAddressesOnly) {
    const std::pair<std::string, UrlVerdict> cases[] = {
        {"https://example.org/privacy", UrlVerdict::Accepted},
        {"http://example.org", UrlVerdict::Accepted},
        {"HTTPS://EXAMPLE.ORG", UrlVerdict::Accepted},
        {"market://search?q=pub:Quillon", UrlVerdict::Accepted},
        {"mailto:farm@example.org", UrlVerdict::Accepted},
        {"https://example.org/a b", UrlVerdict::Accepted},  // no shell, so a space is harmless
        {"", UrlVerdict::Empty},
        {"https://", UrlVerdict::Empty},
        {"mailto:", UrlVerdict::Empty},
        {"this is URL on Priv police", UrlVerdict::UnsupportedScheme},
        {"file:///etc/passwd", UrlVerdict::UnsupportedScheme},
        {"javascript:alert(1)", UrlVerdict::UnsupportedScheme},
        {"ftp://example.org", UrlVerdict::UnsupportedScheme},
        {"--help", UrlVerdict::UnsupportedScheme},
        {"httpx://example.org", UrlVerdict::UnsupportedScheme},
        {"https:example.org", UrlVerdict::UnsupportedScheme},
        {"https://example.org/\n--new-window", UrlVerdict::ControlCharacter},
        {"https://example.org/\r", UrlVerdict::ControlCharacter},
        {std::string("https://example.org/\0x", 21), UrlVerdict::ControlCharacter},
        {"https://example.org/\x7f", UrlVerdict::ControlCharacter},
        {"\thttps://example.org", UrlVerdict::ControlCharacter},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(checkUrl(url), expected) << '"' << url << '"';
}

struct SpawnLog {
    std::vector<std::vector<std::string>> calls;
    std::string answer;  // what the spawner reports: empty means started
    Spawner spawner() {
        return [this](const std::vector<std::string>& argv) {
            calls.push_back(argv);
            return answer;
        };
    }
};

TEST(DesktopUrlOpener, AcceptedAddressGoesToXdgOpenAsOneArgument) {
    LogCapture capture;
    Log log(capture.sink());
    SpawnLog spawns;
    DesktopUrlOpener opener(log, spawns.spawner());
    EXPECT_TRUE(opener.open("https://example.org/policy?a=1&b=\"2\""));
    ASSERT_EQ(spawns.calls.size(), 1u);
    EXPECT_EQ(spawns.calls[0],
              (std::vector<std::string>{"xdg-open", "https://example.org/policy?a=1&b=\"2\""}));
    EXPECT_TRUE(capture.lines.empty());
}

TEST(DesktopUrlOpener, RefusedAddressesSpawnNothingAndLogOneLineEach) {
    LogCapture capture;
    Log log(capture.sink());
    SpawnLog spawns;
    DesktopUrlOpener opener(log, spawns.spawner());
    EXPECT_FALSE(opener.open("file:///etc/passwd"));
    EXPECT_FALSE(opener.open("https://x.org/\nrm"));
    EXPECT_FALSE(opener.open(""));
    EXPECT_TRUE(spawns.calls.empty());
    ASSERT_EQ(capture.lines.size(), 3u);
    EXPECT_NE(capture.lines[0].text.find("file:///etc/passwd"), std::string::npos);
    // The control character is shown escaped, so the log line stays one line.
    EXPECT_NE(capture.lines[1].text.find("\\n"), std::string::npos);
    EXPECT_EQ(capture.lines[1].text.find('\n'), std::string::npos);
}

TEST(DesktopUrlOpener, ProgramThatDoesNotStartIsAnError) {
    LogCapture capture;
    Log log(capture.sink());
    SpawnLog spawns;
    spawns.answer = "No such file or directory";
    DesktopUrlOpener opener(log, spawns.spawner());
    EXPECT_FALSE(opener.open("https://example.org"));
    ASSERT_EQ(capture.count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.contains("No such file or directory"));
}

TEST(PosixSpawner, StartsAProgramWithoutAShellAndReportsAMissingOne) {
    Spawner spawn = posixSpawner();
    EXPECT_EQ(spawn({"true", "; exit 1"}), "");
    EXPECT_NE(spawn({"bw-no-such-program-anywhere"}), "");
    EXPECT_NE(spawn({}), "");
}

TEST(FakeUrlOpener, RecordsEveryAddress) {
    FakeUrlOpener opener;
    opener.open("market://search?q=pub:Quillon");
    opener.result = false;
    EXPECT_FALSE(opener.open("not an address"));
    EXPECT_EQ(opener.opened,
              (std::vector<std::string>{"market://search?q=pub:Quillon", "not an address"}));
}

}  // namespace
}  // namespace bw
