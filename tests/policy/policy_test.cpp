/*
 * Runs the consent scene in a test engine and checks what the player meets: a stored consent of 1
 * leads straight on to the menu, while the other values tried show the policy window until OK
 * stores 1. The scene tests share a fixture with the consent scene at index 0, a bare menu at 1,
 * and fakes that record opened addresses and quit calls. Input is queued and takes effect when a
 * frame runs, so tests alternate the two. Others call the text composer and the language table
 * directly, or click a link in a label of known layout.
 */
#include "policy/policy.h"

#include <gtest/gtest.h>

#include "ads/ad_network_controller.h"
#include "engine/platform/device.h"
#include "engine/platform/url_opener.h"
#include "scenes/consent_scene.h"
#include "support/game_fixture.h"

namespace bw::test {
namespace {

using namespace PolicyPopup;

// The centre of an overlay UI object in screen pixels.
Vec2 centreOf(const GameObject& o) {
    const auto corners = o.rectTransform()->worldCorners();
    return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
}

// A point of the label that lies over a link, found by scanning its rectangle.
std::optional<Vec2> pointOverLink(RichText& label) {
    // The scan starts at the lowest corner and steps 4 pixels both ways, so it finds the link
    // without knowing fonts or line breaks. The first hit wins; no hit gives nullopt, which the
    // caller must check before tapping.
    const auto corners = label.gameObject().rectTransform()->worldCorners();
    for (float y = corners[0].y; y <= corners[2].y; y += 4)
        for (float x = corners[0].x; x <= corners[2].x; x += 4)
            if (label.linkAt({x, y})) return Vec2{x, y};
    return std::nullopt;
}

struct ConsentScene : ::testing::Test {
    GameFixture f;
    FakeUrlOpener urls;
    FakeAppQuit quit;
    ContentTables tables;
    int menuBuilds = 0;

    void SetUp() override {
        Services& s = f.engine.services();
        s.provide<UrlOpener>(urls);
        s.provide<AppQuit>(quit);
        // The builders run at each load, not here, and reach `tables` and `menuBuilds` through the
        // fixture. Scene 1 has to exist, since accepting the policy asks for it.
        f.engine.scenes().add(0, "Consent", [this](Engine& e) { buildConsentScene(e, tables); });
        f.engine.scenes().add(1, "Menu", [this](Engine& e) {
            ++menuBuilds;
            e.createObject("menu");
        });
    }
    // Loads the consent scene and runs its first frame.
    void open() {
        // loadSceneNow builds the objects at once, while the window comes with the first frame. A
        // test that must change the manager in between loads the scene itself instead of calling
        // this.
        f.engine.scenes().loadSceneNow(0);
        f.frame();
    }
    PolicyManager* manager() { return f.engine.findObjectOfType<PolicyManager>(); }
    PolicyView* view() { return f.engine.findObjectOfType<PolicyView>(); }
    PolicyWindow& window() { return *view()->activeWindow(); }
    void tap(Vec2 at) {
        // Press and release get a frame each, so the UI sees a held pointer before it ends. A tap
        // thus advances the game by two frames.
        f.down(0, at);
        f.frame();
        f.up(0, at);
        f.frame();
    }
    void tapOk() { tap(centreOf(window().okButton->gameObject())); }
};

TEST_F(ConsentScene, AStoredConsentMovesOnAtCreation) {
    f.prefs.setInt(PolicyManager::PREFS_KEY, 1);
    f.engine.scenes().loadSceneNow(0);
    EXPECT_EQ(f.engine.scenes().pendingSceneIndex(), 1) << "asked for before any frame";
    f.frame();
    EXPECT_EQ(f.engine.scenes().activeSceneIndex(), 1);
    EXPECT_EQ(menuBuilds, 1);
    EXPECT_EQ(f.engine.find("PolicyManager"), nullptr);
}

TEST_F(ConsentScene, WithoutAConsentTheWindowShowsAndOkStoresOneAndLoadsTheMenu) {
    // Missing, 0 and 2 all count as no consent, so what matters is the value 1 and not the key's
    // presence. Each round ends with 1 stored, which is why the next must overwrite or delete the
    // key before it opens the scene again.
    for (std::optional<int> stored : {std::optional<int>{}, std::optional<int>{0}, {2}}) {
        if (stored)
            f.prefs.setInt(PolicyManager::PREFS_KEY, *stored);
        else
            f.prefs.deleteKey(PolicyManager::PREFS_KEY);
        open();
        ASSERT_EQ(f.engine.scenes().activeSceneIndex(), 0);
        ASSERT_NE(view()->activeWindow(), nullptr);
        EXPECT_TRUE(window().gameObject().activeInHierarchy());
        EXPECT_FALSE(f.engine.scenes().loadPending());

        tapOk();
        EXPECT_EQ(f.prefs.getInt(PolicyManager::PREFS_KEY), 1);
        f.frame();
        EXPECT_EQ(f.engine.scenes().activeSceneIndex(), 1);
    }
    EXPECT_EQ(menuBuilds, 3);
}

TEST_F(ConsentScene, TheBackKeyQuitsAndStoresNothing) {
    open();
    f.queue.keys.push_back({Key::Escape, true});
    f.frame();
    EXPECT_EQ(quit.calls, 0) << "the back key acts on release";
    f.queue.keys.push_back({Key::Escape, false});
    f.frame();
    EXPECT_EQ(quit.calls, 1);
    EXPECT_FALSE(f.prefs.hasKey(PolicyManager::PREFS_KEY));
    EXPECT_EQ(f.engine.scenes().activeSceneIndex(), 0);
}

TEST_F(ConsentScene, TheMainTextLinksToThePolicyAddress) {
    open();
    RichText& main = *window().mainText;
    EXPECT_EQ(main.links(), std::vector<std::string>{manager()->urlLink});
    EXPECT_TRUE(main.text().find("<#0099ff>") != std::string::npos);
    EXPECT_NE(main.gameObject().getComponent<LinkOpener>(), nullptr);
}

TEST_F(ConsentScene, TheWindowTakesTheChosenLook) {
    struct Case {
        PolicyTypeStyleEnum wanted;
        bool onlyDark;
        const char* picture;
    };
    for (const Case c : {Case{PolicyTypeStyleEnum::Dark, false, "ui/policy_window_dark.svg"},
                         Case{PolicyTypeStyleEnum::Light, false, "ui/policy_window_light.svg"},
                         Case{PolicyTypeStyleEnum::Light, true, "ui/policy_window_dark.svg"}}) {
        // Reloading gives each case a new manager, and the look has to be set before the first
        // frame, when the window is chosen from it.
        f.engine.scenes().loadSceneNow(0);
        manager()->typeStyle = c.wanted;
        // With dark as the sole style, a wish for Light has nothing to match and must fall back to
        // what the list holds.
        if (c.onlyDark) manager()->styles = {DefaultDarkStyle()};
        f.frame();
        // The dark style is expected first in the list and the light one last; in the dark-only
        // case front is that single entry. Wrapping the literal in std::string compares
        // characters, not pointers.
        const PolicyViewStyle& look = c.picture == std::string("ui/policy_window_dark.svg")
                                          ? manager()->styles.front()
                                          : manager()->styles.back();
        EXPECT_EQ(window().windowImage->picture(), c.picture);
        EXPECT_EQ(window().headerText->color(), look.headerTextColor);
        EXPECT_EQ(window().mainText->color(), look.mainTextColor);
        EXPECT_EQ(window().okText->color(), look.okTextColor);
        EXPECT_EQ(window().okButton->gameObject().getComponent<Image>()->picture(),
                  "ui/policy_button_ok.svg");
    }
}

TEST_F(ConsentScene, TheWindowFadesIn) {
    open();
    CanvasGroup& fade = *view()->transitionCanvas;
    EXPECT_LT(fade.alpha(), 0.2f);
    f.wait(view()->transitionsDuration);
    EXPECT_FLOAT_EQ(fade.alpha(), 1.0f);
}

TEST_F(ConsentScene, TheBannerControllerIsMadeHere) {
    open();
    EXPECT_NE(f.engine.findObjectOfType<AdNetworkController>(), nullptr);
    // With consent now stored, the second load passes through the consent scene to the menu. One
    // controller afterwards means that building the consent scene twice left no duplicate.
    f.prefs.setInt(PolicyManager::PREFS_KEY, 1);
    f.engine.scenes().loadSceneNow(0);
    f.frames(2);
    EXPECT_EQ(f.engine.findObjectsOfType<AdNetworkController>(true).size(), 1u);
    EXPECT_EQ(AdNetworkController::Instance(f.engine)->loadingsCount, 0)
        << "leaving the consent scene is not counted";
}

// The texts come from the XML text source; the layout of the main text from the device.
TEST_F(ConsentScene, TextsInTheDeviceLanguage) {
    struct Case {
        SystemLanguage device;
        const char* code;
        const char* header;
        const char* ok;
    };
    for (const Case c :
         {Case{SystemLanguage::English, "EN", "Privacy Policy", "OK"},
          Case{SystemLanguage::Russian, "RU", "Политика конфиденциальности", "Хорошо"},
          Case{SystemLanguage::Korean, "KO", "Privacy Policy", "OK"}}) {
        // Set before open(), because the texts are chosen as the scene comes up. Korean shows that
        // code and text can differ: the code is KO, yet the header and button fall back to the
        // English words.
        f.language.value = c.device;
        open();
        EXPECT_EQ(view()->languageCode(), c.code);
        EXPECT_EQ(window().headerText->text(), c.header);
        EXPECT_EQ(window().okText->text(), c.ok);
        EXPECT_EQ(window().mainText->links().size(), 1u);
    }
}

TEST_F(ConsentScene, ATapOnTheLinkOpensThePolicyAddress) {
    open();
    RichText& main = *window().mainText;
    const auto over = pointOverLink(main);
    ASSERT_TRUE(over) << "no link text in: " << main.text();
    tap(*over);
    EXPECT_EQ(urls.opened, std::vector<std::string>{manager()->urlLink});
    const Vec2 corner = centreOf(window().headerText->gameObject());
    tap(corner);
    EXPECT_EQ(urls.opened.size(), 1u);
    EXPECT_FALSE(f.prefs.hasKey(PolicyManager::PREFS_KEY));
}

TEST(PolicyMainText, LinkPlacementPerLanguage) {
    const std::string link = "<link=https://x.example/p><#0099ff>Policy.</color></link>";
    // Placement depends on the code: KO puts the link first with a space after it, JP puts it
    // first with none, and the other codes tried, the empty one included, put it after the text.
    // So "EN" gives "Text " followed by the link.
    EXPECT_EQ(PolicyView::ComposeMainText("KO", "Text", "Policy.", "https://x.example/p"),
              link + " Text");
    EXPECT_EQ(PolicyView::ComposeMainText("JP", "Text", "Policy.", "https://x.example/p"),
              link + "Text");
    for (const char* code : {"EN", "RU", "DE", "PT", ""})
        EXPECT_EQ(PolicyView::ComposeMainText(code, "Text", "Policy.", "https://x.example/p"),
                  "Text " + link)
            << code;
}

TEST(PolicyLanguages, SixCodesKoreanButNoChinese) {
    const auto& table = PolicyView::_SystemLanguagesToCodes();
    ASSERT_EQ(table.size(), 6u);
    EXPECT_EQ(table[5], std::make_pair(SystemLanguage::Korean, std::string("KO")));
    for (const auto& [lang, code] : table)
        EXPECT_NE(lang, SystemLanguage::ChineseSimplified);
}

// A label of its own, so the link's place is known whatever the text source says.
struct LinkOpening : ::testing::Test {
    GameFixture f;
    FakeUrlOpener urls;
    RichText* label = nullptr;

    void SetUp() override {
        f.engine.services().provide<UrlOpener>(urls);
        GameObject& root = f.canvas();
        // The box is 1000 wide and centred, so on a canvas of 1080 by 1920 it begins at x = 40 and
        // its middle line is y = 960. The clicks below build on this: 40 + 136 + 70 = 246 is past
        // "Read " and inside "policy", while 40 + 60 = 100 is still over "Read". Changing the box,
        // font size or alignment moves these points.
        label = &f.box("Main", root, {0, 0}, {1000, 200}).addComponent<RichText>();
        label->setFontSize(50);
        label->setAlignment(TextAnchor::MiddleLeft);
        label->gameObject().addComponent<LinkOpener>();
        f.frame();
    }
    void show(const std::string& url) {
        label->setText("Read <link=" + url + "><#0099ff>policy</color></link> here");
    }
    void click(Vec2 at) {
        f.down(0, at);
        f.frame();
        f.up(0, at);
        f.frame();
    }
};

TEST_F(LinkOpening, AClickOnTheLinkOpensItAndBesideItNothing) {
    show("https://brindlewick.example/privacy");
    click({40 + 136 + 70, 960});
    EXPECT_EQ(urls.opened, std::vector<std::string>{"https://brindlewick.example/privacy"});
    click({40 + 60, 960});  // over "Read"
    EXPECT_EQ(urls.opened.size(), 1u);
}

// The game's own page, by its name or as a file: address (which the opener checks against the
// game's pages folder), is a policy page too.
TEST_F(LinkOpening, TheGamesOwnPageOpensLikeAWebPage) {
    for (const char* url :
         {"privacy.html", "file:///usr/share/games/brindlewick/pages/privacy.html"}) {
        urls.opened.clear();
        show(url);
        click({40 + 136 + 70, 960});
        EXPECT_EQ(urls.opened, std::vector<std::string>{url});
    }
}

TEST_F(LinkOpening, AnAddressThatIsNotWebIsRefusedWithOneLine) {
    for (const char* url : {"ftp://brindlewick.example/privacy", "javascript:alert(1)",
                            "mailto:privacy@brindlewick.example", "brindlewick.example"}) {
        show(url);
        // The capture keeps the lines of earlier passes, so only the growth in errors tells that
        // this click logged exactly one.
        const auto errorsBefore = f.capture.count(LogLevel::Error);
        click({40 + 136 + 70, 960});
        EXPECT_TRUE(urls.opened.empty()) << url;
        EXPECT_EQ(f.capture.count(LogLevel::Error), errorsBefore + 1) << url;
        EXPECT_TRUE(f.capture.contains(url));
    }
    show("HTTPS://brindlewick.example/privacy");
    click({40 + 136 + 70, 960});
    EXPECT_EQ(urls.opened.size(), 1u) << "the scheme is read without regard to case";
}

}  // namespace
}  // namespace bw::test
