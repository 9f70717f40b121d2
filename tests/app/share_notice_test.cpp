// The notice after Share on the desktop, as the player sees it: the game's sentence in the
// device language, naming the file and its folder as the player knows it, over no button of the
// share screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "engine/ui/picture.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/main_controller.h"
#include "support/scoped_env.h"

namespace bw::app::test {
namespace {

// A free game made short, a product chosen, and its share button pressed.
constexpr const char* kShare = R"(frames 2
set @Manager.isNeedEditorTest true
repeat 6
  drag Canvas/gameMenu/layer_2/teat_2 0 -80 0.2
  wait 0.1
end
wait 0.4
tap Canvas/gameMenu/popup_/POP_Body/Yes_Button
wait 0.4
tap @callButton[5]
wait 0.5
tap Canvas/gameMenu/share_/shareButton
waituntil AdOverlay/Toast.activeSelf == true 2
)";

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(ShareNotice, ARussianGameSaysInRussianWhichFileIsInWhichFolderOverNoButton) {
    TempFolder home("home");
    bw::test::ScopedEnv env;
    env.set("HOME", home.path().c_str());
    AppOptions options;
    options.scene = 3;
    options.language = SystemLanguage::Russian;
    // Given as a folder with a slash at its end: the game adds its own before the name.
    options.dataDir = home.path().string() + "/.local/share/brindlewick/";
    HeadlessApp game(registerGameScenes, options);
    ASSERT_TRUE(game.ok());
    const ScriptResult r = game.run(kShare);
    ASSERT_EQ(r.code, kExitOk) << r.out << r.err;

    Engine& engine = game.app().engine();
    GameObject* label = engine.find("AdOverlay/Toast/Label");
    ASSERT_NE(label, nullptr);
    const std::string notice = label->getComponent<Text>()->text();
    EXPECT_EQ(notice.rfind("Картинка img_", 0), 0u) << notice;
    EXPECT_NE(notice.find(".png сохранена в ~/.local/share/brindlewick, текст скопирован в буфер "
                          "обмена."),
              std::string::npos)
        << notice;
    EXPECT_EQ(notice.find("//"), std::string::npos) << notice;
    EXPECT_EQ(notice.find(home.path().string()), std::string::npos) << notice;

    // Wrapped between words: every word of it lies whole on one line.
    const UiSystem* ui = engine.services().get<UiSystem>();
    ASSERT_NE(ui, nullptr);
    const TextLayout& layout = label->getComponent<Text>()->layout(ui->fonts());
    std::vector<std::string> lines;
    for (const TextLine& line : layout.lines) {
        std::string text;
        for (const TextRun& run : line.runs)
            text += run.utf8;
        lines.push_back(text);
    }
    EXPECT_GE(lines.size(), 2u);
    std::istringstream words(notice);
    for (std::string word; words >> word;)
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(word) != std::string::npos;
        })) << word;

    const auto toast = game.app().screenRect(*engine.find("AdOverlay/Toast"));
    ASSERT_TRUE(toast);
    for (const char* button :
         {"Canvas/gameMenu/share_/back", "Canvas/gameMenu/share_/shareButton"}) {
        const auto rect = game.app().screenRect(*engine.find(button));
        ASSERT_TRUE(rect) << button;
        EXPECT_FALSE(overlap(*toast, *rect)) << button;
    }
}

// The notice is the platform's, not the game's: a second share while the first one's notice is
// up captures the same picture as the first, with no notice across it.
TEST(ShareNotice, TwoSharesHalfASecondApartGiveTwoPicturesWithoutTheNotice) {
    AppOptions options;
    options.scene = 3;
    HeadlessApp game(registerGameScenes, options);
    ASSERT_TRUE(game.ok());
    ScriptResult r = game.run(kShare);
    ASSERT_EQ(r.code, kExitOk) << r.out << r.err;
    Engine& engine = game.app().engine();
    MainController* screens = MainController::instance(engine);
    ASSERT_NE(screens, nullptr);
    const Picture first = screens->tex();
    ASSERT_FALSE(first.empty());

    r = game.run(
        "wait 0.5\ntap Canvas/gameMenu/share_/shareButton\nwait 0.2\n"
        "expect @MainController.shares == 2\nexpect AdOverlay/Toast.activeSelf == true\n");
    ASSERT_EQ(r.code, kExitOk) << r.out << r.err;
    const Picture second = screens->tex();
    ASSERT_EQ(second.width, first.width);
    ASSERT_EQ(second.height, first.height);
    int differ = 0;
    for (std::size_t i = 0; i < first.rgba.size(); ++i)
        differ += first.rgba[i] != second.rgba[i];
    EXPECT_EQ(differ, 0);
    // The screen itself still shows the notice over the share card.
    const auto toast = game.app().screenRect(*engine.find("AdOverlay/Toast"));
    const auto card = game.app().screenRect(*engine.find("Canvas/gameMenu/share_/bg_share"));
    ASSERT_TRUE(toast && card);
    EXPECT_TRUE(overlap(*toast, *card));
}

// A long folder makes the plate taller: every line of the notice lies inside it, at the label's
// own size.
TEST(ShareNotice, ALongFolderStaysInsideThePlate) {
    TempFolder root("notice");
    std::string folder = root.path().string() + "/";
    while (folder.size() < 200)
        folder += "folder" + std::to_string(folder.size()) + "/";
    AppOptions options;
    options.scene = 3;
    options.dataDir = folder;
    HeadlessApp game(registerGameScenes, options);
    ASSERT_TRUE(game.ok());
    const ScriptResult r = game.run(kShare);
    ASSERT_EQ(r.code, kExitOk) << r.out << r.err;

    Engine& engine = game.app().engine();
    UiSystem* ui = engine.services().get<UiSystem>();
    ASSERT_NE(ui, nullptr);
    ui->updateLayout();
    Text* label = engine.find("AdOverlay/Toast/Label")->getComponent<Text>();
    ASSERT_NE(label->text().find(folder.substr(folder.size() - 40, 30)), std::string::npos)
        << label->text();
    const TextLayout& layout = label->layout(ui->fonts());
    const float size = label->shownFontSize(ui->fonts());
    EXPECT_EQ(size, label->fontSize());
    ASSERT_GE(layout.lines.size(), 3u);
    const float lines = static_cast<float>(layout.lines.size());
    const float high = (lines - 1) * ui->fonts().lineHeight(size) * label->lineSpacing() + size;
    const Rect box = label->rectTransform().rect();
    EXPECT_LE(high, box.h) << layout.lines.size() << " lines";
    EXPECT_LE(layout.width, box.w);
    const auto plate = game.app().screenRect(*engine.find("AdOverlay/Toast"));
    const auto text = game.app().screenRect(label->gameObject());
    ASSERT_TRUE(plate && text);
    EXPECT_GE(text->y, plate->y);
    EXPECT_LE(text->y + text->h, plate->y + plate->h);
    EXPECT_GE(plate->y, 0);
    EXPECT_LE(plate->y + plate->h, ui->windowSize().y);
}

}  // namespace
}  // namespace bw::app::test
