/*
 * Tests the path an address takes from text to a started program or a browser tab. checkUrl sorts
 * the text into a verdict; the openers act on it, look at the file or at the programs listed for
 * the scheme where needed, and hand one address to a spawner or a tab function. Most tests replace
 * these functions with recorders and compare the calls, the log lines and the notices shown.
 * Notice texts have to be set beforehand, and how a program ended is learnt by polling. The POSIX
 * spawner is tested with real processes.
 */
#include "engine/platform/url_opener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace bw {
namespace {

TEST(CheckUrl, AcceptsWebMailAndStoreAddressesAndTellsPagesAndFilesApart) {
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
        {"file:///etc/passwd", UrlVerdict::File},  // the opener decides: only the game's pages
        {"FILE:///usr/share/games/brindlewick/pages/privacy.html", UrlVerdict::File},
        {"file:", UrlVerdict::Empty},
        {"privacy.html", UrlVerdict::Page},
        {"privacy-ru_2.html", UrlVerdict::Page},
        {".html", UrlVerdict::UnsupportedScheme},
        {".hidden.html", UrlVerdict::UnsupportedScheme},
        {"../privacy.html", UrlVerdict::UnsupportedScheme},
        {"pages/privacy.html", UrlVerdict::UnsupportedScheme},
        {"/etc/privacy.html", UrlVerdict::UnsupportedScheme},
        {"privacy.html?x=1", UrlVerdict::UnsupportedScheme},
        {"privacy.htm", UrlVerdict::UnsupportedScheme},
        {"brindlewick.example", UrlVerdict::UnsupportedScheme},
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

// Stands in for the program starter: it records each argument list and starts nothing. The
// functions it hands out keep a pointer to this object, so it has to outlive the opener that uses
// them.
struct SpawnLog {
    std::vector<std::vector<std::string>> calls;
    std::string answer;           // what the spawner reports: empty means started
    std::optional<int> exitCode;  // how the started programs ended: none while they run
    Spawner spawner() {
        // The answer is copied when the call is made, so it has to be set before open(). The exit
        // code is read afresh at each poll, so a test could change it while the program is
        // supposed to be running.
        return [this](const std::vector<std::string>& argv) {
            calls.push_back(argv);
            return Spawned{answer, [this] { return exitCode; }};
        };
    }
};

TEST(DesktopUrlOpener, AcceptedAddressGoesToXdgOpenAsOneArgument) {
    LogCapture capture;
    Log log(capture.sink());
    SpawnLog spawns;
    DesktopUrlOpener opener(log, spawns.spawner());
    // The ampersand and the quotes would mean something to a shell. They must arrive unchanged
    // inside a single argument, with no quoting added.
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
    // Three refusals for three reasons: a file outside the game's pages, a control character and
    // an empty text. The log lines are compared in this same order.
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
    // A non-empty answer means the program never started, so open() itself can already return
    // false. The system's reason has to reach the log, or a player's report would not tell a
    // missing xdg-open from other failures.
    spawns.answer = "No such file or directory";
    DesktopUrlOpener opener(log, spawns.spawner());
    EXPECT_FALSE(opener.open("https://example.org"));
    ASSERT_EQ(capture.count(LogLevel::Error), 1);
    EXPECT_TRUE(capture.contains("No such file or directory"));
}

// A desktop with no way to open an address tells the player, in the sentence handed over, as
// a phone would offer no app: xdg-open missing, or ending with a failure (no browser, no program
// for the scheme). An address it opens, or one still opening, shows nothing.
TEST(DesktopUrlOpener, AnAddressTheDesktopCannotOpenGivesTheNotice) {
    // Expected outcome of one attempt. A program that cannot be started is logged as an error, and
    // one that started but ended with a failure as a warning; both show the player one notice.
    struct Case {
        const char* what;
        std::string answer;
        std::optional<int> exitCode;
        int notices;
        int warnings, errors;
    };
    // In the third row the answer is empty, so the program counts as started, and its exit code 3
    // gives one warning and one notice. In the last row there is no exit code to poll: the start
    // failed, which gives one error and one notice. Exit code 0 and no exit code yet both stay
    // silent.
    const Case cases[] = {
        {"opened", "", 0, 0, 0, 0},
        {"still opening", "", std::nullopt, 0, 0, 0},
        {"no program for the scheme", "", 3, 1, 1, 0},
        {"no xdg-open", "No such file or directory", std::nullopt, 1, 0, 1},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        Log log(capture.sink());
        SpawnLog spawns;
        spawns.answer = c.answer;
        spawns.exitCode = c.exitCode;
        DesktopUrlOpener opener(log, spawns.spawner());
        std::vector<std::string> shown;
        opener.setNoticeHandler([&](const std::string& n) { shown.push_back(n); });
        // The first sentence is the one the desktop opener shows. The second is for the browser
        // opener and is left empty here.
        opener.setNoticeTexts({"Здесь нечем открыть ссылку.", ""});
        opener.open("market://details?id=brindlewick");
        opener.update();
        // Polling goes on every frame, so an ended program must not be reported again: a second
        // update() may add neither a notice nor a log line.
        opener.update();  // told once
        EXPECT_EQ(static_cast<int>(shown.size()), c.notices) << c.what;
        // Without this check the rows that expect no notice would read the first element of an
        // empty list.
        if (c.notices) {
            EXPECT_EQ(shown[0], "Здесь нечем открыть ссылку.") << c.what;
        }
        EXPECT_EQ(capture.count(LogLevel::Warning), c.warnings) << c.what;
        EXPECT_EQ(capture.count(LogLevel::Error), c.errors) << c.what;
        // Whether warning or error, the line has to name the address that failed.
        if (c.warnings + c.errors) {
            EXPECT_TRUE(capture.contains("market://details?id=brindlewick")) << c.what;
        }
    }
}

// Without a desktop environment xdg-open hands an address it has no program for to a browser,
// which cannot open a store address either: a desktop whose lists name no program for the scheme
// gets the notice at once, and nothing is started. Web addresses are left to xdg-open.
TEST(DesktopUrlOpener, ASchemeWithoutAProgramGivesTheNoticeWithoutStartingXdgOpen) {
    for (const bool registered : {false, true}) {
        LogCapture capture;
        Log log(capture.sink());
        SpawnLog spawns;
        std::vector<std::string> asked;
        // The last argument answers whether a program is registered for a scheme. Recording what
        // it is asked shows both which addresses are looked up and in what spelling. The pages
        // folder is passed only to reach this position.
        DesktopUrlOpener opener(log, spawns.spawner(), pagesFolder(), [&](std::string_view s) {
            asked.emplace_back(s);
            return registered;
        });
        std::vector<std::string> shown;
        opener.setNoticeHandler([&](const std::string& n) { shown.push_back(n); });
        opener.setNoticeTexts({"No app for this link.", ""});
        EXPECT_EQ(opener.open("MARKET://search?q=pub:Brindlewick"), registered);
        EXPECT_TRUE(opener.open("https://example.org"));
        // The address was written with MARKET, so the scheme is put into lower case before the
        // lookup.
        EXPECT_EQ(asked, std::vector<std::string>{"market"}) << "web addresses are not asked about";
        // With a program registered, both addresses are spawned: two calls, no notice, no log
        // line. Without one, only the https address is spawned, and the store address gives one
        // notice and one log line.
        EXPECT_EQ(spawns.calls.size(), registered ? 2u : 1u);
        EXPECT_EQ(shown.size(), registered ? 0u : 1u);
        EXPECT_EQ(capture.lines.size(), registered ? 0u : 1u);
    }
}

TEST(SchemeHandlers, TheDesktopsListsNameAProgramForTheScheme) {
    struct Case {
        const char* text;
        bool listed;
    };
    // What counts as a listed program: the key is compared without regard to case, a line may end
    // in a carriage return, and the value must hold more than nothing or a lone semicolon. An
    // entry under Removed Associations does not count, and marketplace must not match market
    // merely because it begins the same way.
    const Case cases[] = {
        {"[Default Applications]\nx-scheme-handler/market=store.desktop\n", true},
        {"[MIME "
         "Cache]\nx-scheme-handler/https=chromium.desktop;\nx-scheme-handler/"
         "market=a.desktop;b;\r\n",
         true},
        {"[Added Associations]\nX-Scheme-Handler/Market=store.desktop;\n", true},
        {"[MIME Cache]\nx-scheme-handler/https=chromium.desktop;\n", false},
        {"[Default Applications]\nx-scheme-handler/market=\nx-scheme-handler/market=;\n", false},
        {"[Removed Associations]\nx-scheme-handler/market=store.desktop\n", false},
        {"[Default Applications]\nx-scheme-handler/marketplace=shop.desktop\n", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listsSchemeHandler(c.text, "market"), c.listed) << c.text;
}

TEST(SchemeHandlers, TheListsAreReadFromTheXdgFoldersAndRelativeOnesAreIgnored) {
    const auto env = [](std::map<std::string, std::string, std::less<>> vars) -> EnvLookup {
        // The map is captured by value, so the lookup stays usable after the helper has returned.
        // Its std::less<> comparison lets find() take a string_view without building a string
        // first.
        return [vars](std::string_view name) -> std::optional<std::string> {
            auto it = vars.find(name);
            if (it == vars.end()) return std::nullopt;
            return it->second;
        };
    };
    using Files = std::vector<std::filesystem::path>;
    // With only HOME set the usual XDG defaults apply. The order is part of the result: the user's
    // configuration before the system's, then the user's data folder before the shared ones. A
    // configuration folder gives mimeapps.list alone, a data folder gives mimeapps.list and then
    // mimeinfo.cache.
    EXPECT_EQ(
        mimeAppsFiles(env({{"HOME", "/home/p"}})),
        (Files{"/home/p/.config/mimeapps.list", "/etc/xdg/mimeapps.list",
               "/home/p/.local/share/applications/mimeapps.list",
               "/home/p/.local/share/applications/mimeinfo.cache",
               "/usr/local/share/applications/mimeapps.list",
               "/usr/local/share/applications/mimeinfo.cache",
               "/usr/share/applications/mimeapps.list", "/usr/share/applications/mimeinfo.cache"}));
    // Relative entries are dropped one at a time: of "rel:/etc/a" only /etc/a remains. A relative
    // XDG_DATA_HOME counts as unset, so the folder under HOME returns in its place.
    EXPECT_EQ(mimeAppsFiles(env({{"HOME", "/home/p"},
                                 {"XDG_CONFIG_HOME", "/c"},
                                 {"XDG_CONFIG_DIRS", "rel:/etc/a"},
                                 {"XDG_DATA_HOME", "relative"},
                                 {"XDG_DATA_DIRS", "/d"}})),
              (Files{"/c/mimeapps.list", "/etc/a/mimeapps.list",
                     "/home/p/.local/share/applications/mimeapps.list",
                     "/home/p/.local/share/applications/mimeinfo.cache",
                     "/d/applications/mimeapps.list", "/d/applications/mimeinfo.cache"}));

    // Now the whole chain with a real file: the environment gives the folders, the folders give
    // the lists, and the lists answer for a scheme.
    const test::TempFolder temp("mimeapps");
    std::filesystem::create_directories(temp.path() / "data" / "applications");
    std::ofstream(temp.path() / "data" / "applications" / "mimeinfo.cache")
        << "[MIME Cache]\nx-scheme-handler/market=store.desktop;\n";
    // HOME points at the temporary folder too, so the lists of the user running the test are not
    // read through it.
    const SchemeHandlers handlers = desktopSchemeHandlers(
        env({{"HOME", temp.path().string()}, {"XDG_DATA_DIRS", (temp.path() / "data").string()}}));
    EXPECT_TRUE(handlers("market"));
    EXPECT_FALSE(handlers("mailto"));
}

TEST(DesktopUrlOpener, RefusedAddressesAndMissingTextsShowNothing) {
    LogCapture capture;
    Log log(capture.sink());
    SpawnLog spawns;
    // A failing exit code, so the first address would give a notice if there were a text for it.
    spawns.exitCode = 4;
    DesktopUrlOpener opener(log, spawns.spawner());
    std::vector<std::string> shown;
    opener.setNoticeHandler([&](const std::string& n) { shown.push_back(n); });
    opener.open("https://example.org");
    opener.update();  // no sentence handed over: only the log says it
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(capture.count(LogLevel::Warning), 1);
    opener.setNoticeTexts({"No app for this link.", ""});
    opener.open("file:///etc/passwd");  // the allow-list's refusal is no missing app
    opener.update();
    EXPECT_TRUE(shown.empty());
    // Still the one call for the https address: the refused file started nothing.
    EXPECT_EQ(spawns.calls.size(), 1u);
}

// The game's pages open from the folder they were installed in, as file: addresses; of files,
// nothing else is opened, however the address is written.
TEST(DesktopUrlOpener, TheGamesOwnPagesOpenAsFilesAndNoOtherFileDoes) {
    const test::TempFolder temp("pages");
    // The space in the folder's name is deliberate. It has to become %20 in the address handed
    // over, and %20 in an incoming address has to be turned back before the file is looked for.
    const std::filesystem::path pages = temp.path() / "data dir" / "pages";
    std::filesystem::create_directories(pages);
    std::ofstream(pages / "privacy.html") << "<!doctype html>";
    // An existing file one level above the pages, so its refusal can only come from where it lies
    // and not from its being missing.
    std::ofstream(temp.path() / "data dir" / "secret.html") << "x";
    // A folder named like a page: the name fits, but it is not a file to open.
    std::filesystem::create_directories(pages / "folder.html");
    // The one spelling expected at the spawner. Each accepted form below, whether a bare name, a
    // localhost address or a path with dots in it, has to end up as exactly this.
    const std::string page = "file://" + temp.path().string() + "/data%20dir/pages/privacy.html";
    struct Case {
        std::string url;
        bool opened;
    };
    const Case cases[] = {
        {"privacy.html", true},
        {page, true},
        {"file://localhost" + page.substr(7), true},
        {"file://" + temp.path().string() + "/data%20dir/pages/../pages/privacy.html", true},
        {"file://" + temp.path().string() + "/data%20dir/secret.html", false},
        {"file://" + temp.path().string() + "/data%20dir/pages/../secret.html", false},
        {"file://" + temp.path().string() + "/data%20dir/pages/folder.html", false},
        {"file://" + temp.path().string() + "/data%20dir/pages/privacy.html%00.png", false},
        {"file://elsewhere" + page.substr(7), false},
        {"file:" + temp.path().string() + "/data%20dir/pages/privacy.html", false},
        {"missing.html", false},
        {"file:///etc/passwd", false},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        Log log(capture.sink());
        SpawnLog spawns;
        DesktopUrlOpener opener(log, spawns.spawner(), pages);
        EXPECT_EQ(opener.open(c.url), c.opened) << c.url;
        if (c.opened) {
            ASSERT_EQ(spawns.calls.size(), 1u) << c.url;
            // Comparing with page rather than c.url shows that the checked and normalised address
            // is what gets opened, not the text that came in.
            EXPECT_EQ(spawns.calls[0], (std::vector<std::string>{"xdg-open", page})) << c.url;
            EXPECT_TRUE(capture.lines.empty()) << c.url;
        } else {
            EXPECT_TRUE(spawns.calls.empty()) << c.url;
            EXPECT_EQ(capture.lines.size(), 1u) << c.url;
        }
    }
}

// A browser opens web addresses and the game's pages in a tab (a page by the name it is served
// under beside the game); a store address, which only the store app opens, gets the notice.
TEST(BrowserUrlOpener, OpensWebAddressesAndPagesInATabAndSaysWhatItCannotOpen) {
    struct Case {
        const char* url;
        bool tab;
        int notices;
    };
    // Only the store address gives a notice. The file and javascript addresses are refused in the
    // log alone, since no app could be missing for them.
    const Case cases[] = {
        {"https://example.org/privacy", true, 0},
        {"privacy.html", true, 0},
        {"mailto:farm@example.org", true, 0},
        {"market://search?q=pub:Brindlewick", false, 1},
        {"file:///usr/share/games/brindlewick/pages/privacy.html", false, 0},
        {"javascript:alert(1)", false, 0},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        Log log(capture.sink());
        std::vector<std::string> tabs, shown;
        // Stands in for the browser: it records the address and answers that a tab was opened.
        BrowserUrlOpener opener(log, [&](const std::string& url) {
            tabs.push_back(url);
            return true;
        });
        opener.setNoticeHandler([&](const std::string& n) { shown.push_back(n); });
        opener.setNoticeTexts({"No app on this computer.", "The browser cannot open it."});
        EXPECT_EQ(opener.open(c.url), c.tab) << c.url;
        // The address goes to the tab unchanged; privacy.html stays a relative name, which the
        // browser resolves against the game's own address.
        EXPECT_EQ(tabs, c.tab ? std::vector<std::string>{c.url} : std::vector<std::string>{})
            << c.url;
        EXPECT_EQ(static_cast<int>(shown.size()), c.notices) << c.url;
        if (c.notices) {
            // The second sentence, not the first: a browser words the failure differently from a
            // desktop.
            EXPECT_EQ(shown[0], "The browser cannot open it.");
        }
        EXPECT_EQ(capture.lines.size(), c.tab ? 0u : 1u) << c.url;
    }
    // Without a page to open a tab from (the node runner), nothing opens and the log says so.
    LogCapture capture;
    Log log(capture.sink());
    // A false answer from the tab function has to become the result of open(), even for an address
    // that passed the check.
    BrowserUrlOpener opener(log, [](const std::string&) { return false; });
    EXPECT_FALSE(opener.open("privacy.html"));
    EXPECT_EQ(capture.lines.size(), 1u);
}

TEST(PosixSpawner, StartsAProgramWithoutAShellAndReportsAMissingOne) {
    Spawner spawn = posixSpawner();
    // The second element is a plain argument, which true ignores. The error field tells only
    // whether the program could be started, not how it ended.
    EXPECT_EQ(spawn({"true", "; exit 1"}).error, "");
    EXPECT_NE(spawn({"bw-no-such-program-anywhere"}).error, "");
    // An empty list names no program and has to be reported like a missing one.
    EXPECT_NE(spawn({}).error, "");
}

TEST(PosixSpawner, TellsHowAProgramEndedWithoutWaitingForIt) {
    Spawner spawn = posixSpawner();
    const Spawned ok = spawn({"true"});
    const Spawned failed = spawn({"sh", "-c", "exit 3"});
    const Spawned running = spawn({"sleep", "3"});
    // The polls below call these functions, and calling an empty std::function would throw.
    ASSERT_TRUE(ok.exitCode && failed.exitCode && running.exitCode);
    // Both end at once; polled, not waited for, as the game's frames do.
    std::optional<int> a, b;
    // At most 500 rounds of 10 milliseconds, so about five seconds, before a hanging program makes
    // the comparisons below fail.
    for (int i = 0; i < 500 && !(a && b); ++i) {
        a = ok.exitCode();
        b = failed.exitCode();
        if (!(a && b)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 3);
    // The system hands out a child's exit status only once, so the spawner has to remember it for
    // later calls.
    EXPECT_EQ(failed.exitCode(), 3) << "asked again";
    EXPECT_EQ(running.exitCode(), std::nullopt);  // it ends by itself, after the test
}

TEST(FakeUrlOpener, RecordsEveryAddress) {
    FakeUrlOpener opener;
    opener.open("market://search?q=pub:Quillon");
    // Sets what open() returns from here on. The address is recorded even when the answer is
    // false.
    opener.result = false;
    EXPECT_FALSE(opener.open("not an address"));
    EXPECT_EQ(opener.opened,
              (std::vector<std::string>{"market://search?q=pub:Quillon", "not an address"}));
}

}  // namespace
}  // namespace bw
