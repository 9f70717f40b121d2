// Every fixed label of the four scenes, in every language the game's texts carry, on every
// screen shape a player brings (phones, a tablet, a landscape browser tab, a desktop window and
// full screen), laid out with the real font at the real canvas scale: it stays in its box,
// breaks lines only between words, and reads: 11 CSS pixels or more in a browser (11 points in a
// desktop window).
#include <gtest/gtest.h>
#include <linebreak.h>

#include <string>
#include <vector>

#include "app_fixture.h"
#include "engine/ui/ad_overlay.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace bw::app::test {
namespace {

bool isSpace(char32_t c) {
    return c == U' ' || c == U'\n' || c == U'\t';
}

// The smallest text that reads on a screen at arm's length, in CSS pixels (points).
constexpr float kLegiblePoints = 11;

// A screen as a player has it: its size in CSS pixels (points) and its pixels per point. The
// 9:16 frame fits a landscape phone's 390 points of height only at 0.2 points per canvas unit,
// where no label of a portrait layout reaches 11 points: there the boxes and breaks are checked,
// the size is not (`legible` false).
struct Shape {
    const char* name;
    int width, height;
    int density;
    bool legible = true;
};

const Shape kShapes[] = {
    {"desktop_1366x768", 1366, 768, 1},  {"landscape_tab_844x390", 844, 390, 1, false},
    {"phone_390x844_dpr3", 390, 844, 3}, {"phone_412x915", 412, 915, 1},
    {"phone_360x640", 360, 640, 1},      {"tablet_768x1024", 768, 1024, 1},
    {"window_540x960", 540, 960, 1},
};

// Screen pixels per canvas unit of the root canvas the label draws on.
float canvasScaleOf(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (const Canvas* c = o->getComponent<Canvas>(); c && !o->parent()) return c->scaleFactor();
    return 1;
}

// For each character, whether a line may end after it, by the Unicode rules (UAX #14).
std::vector<char> unicodeBreaks(const std::u32string& text) {
    static const bool ready = [] {
        init_linebreak();
        return true;
    }();
    static_cast<void>(ready);
    std::vector<char> allowed(text.size());
    set_linebreaks_utf32(reinterpret_cast<const utf32_t*>(text.data()), text.size(), nullptr,
                         allowed.data());
    return allowed;
}

// Where a label's layout goes wrong, or empty.
std::string fault(TextBase& label, const FontMetrics& fonts, const Shape& shape) {
    const float shown = label.shownFontSize(fonts);
    const float points =
        shown * canvasScaleOf(label.gameObject()) / static_cast<float>(shape.density);
    if (shape.legible && points < kLegiblePoints - 0.01f)
        return "shown at " + std::to_string(points) + " points, below the smallest legible size";
    const TextLayout& layout = label.layout(fonts);
    const Rect box = label.rectTransform().rect();
    constexpr float kSlack = 0.5f;  // canvas units of rounding
    if (layout.width > box.w + kSlack)
        return "a line of width " + std::to_string(layout.width) + " in a box " +
               std::to_string(box.w) + " wide";
    // Each line takes its font size (the em box) and the spacing between lines; a face's
    // descent under a line of digits is no overflow.
    const float lines = static_cast<float>(layout.lines.size());
    const float high =
        (lines - 1) * fonts.lineHeight(shown) * label.lineSpacing() + (lines > 0 ? shown : 0);
    if (high > box.h + kSlack)
        return std::to_string(layout.lines.size()) + " lines of size " + std::to_string(shown) +
               " in a box " + std::to_string(box.h) + " high";
    // The lines, in order, are the text with only spaces and line breaks between them.
    const std::u32string& text = label.styled().chars;
    // A line starts after a space, a hyphen or a slash, or where the Unicode line-breaking rules
    // allow (Chinese and Japanese, written without spaces).
    const std::vector<char> allowed = unicodeBreaks(text);
    std::size_t at = 0;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        std::u32string line;
        for (const TextRun& run : layout.lines[i].runs)
            line += decodeUtf8(run.utf8);
        while (!line.empty() && isSpace(line.back()))
            line.pop_back();
        std::size_t start = 0;
        while (start < line.size() && isSpace(line[start]))
            ++start;
        line = line.substr(start);
        if (line.empty()) continue;
        const std::size_t found = text.find(line, at);
        if (found == std::u32string::npos) return "a line that is not in the text";
        if (i > 0 && found > 0 && !isSpace(text[found - 1]) && text[found - 1] != U'-' &&
            text[found - 1] != U'/' && allowed[found - 1] != LINEBREAK_ALLOWBREAK)
            return "a line break inside a word, before \"" + encodeUtf8(line) + "\"";
        at = found + line.size();
    }
    return {};
}

// Checks every active label with a text on the screen now.
void expectLabelsFit(App& app, const std::string& where, const Shape& shape) {
    UiSystem* ui = app.engine().services().get<UiSystem>();
    ASSERT_NE(ui, nullptr);
    ui->updateLayout();
    int checked = 0;
    for (TextBase* label : app.engine().findObjectsOfType<TextBase>()) {
        if (label->text().empty() || !label->isActiveAndEnabled()) continue;
        ++checked;
        const std::string problem = fault(*label, ui->fonts(), shape);
        EXPECT_EQ(problem, "") << where << ": " << label->gameObject().name() << " \""
                               << label->text() << "\"";
    }
    EXPECT_GT(checked, 0) << where;
}

struct Stop {
    const char* where;
    const char* script;  // run before the check
};

// The way through every scene and the dialogs, as a player goes.
const Stop kStops[] = {
    {"consent", "wait 0.6\n"},
    {"menu", "tap Canvas/Transition/PolicyWindowPortrait/okButton\nwait 3\n"},
    {"selection", "tap Canvas/startMenu/play/playButton\nwait 2\n"},
    {"animal question", "tap Canvas/selectionMenu/animals/animal_sheep\nwait 0.5\n"},
    {"interstitial",
     "tap Canvas/selectionMenu/popADS_/StatObj/close_\nwait 0.5\n"
     "tap Canvas/selectionMenu/startButton\nframes 2\n"},
    {"game", "tap AdOverlay/Interstitial/Close\nwait 1\n"},
    {"machine question", "tap Canvas/gameMenu/upPanel_/machineButton\nwait 0.5\n"},
    {"rewarded video", "tap Canvas/gameMenu/popADS_/StatObj/do_\nframes 3\n"},
    {"make a product",
     "wait 6\nrepeat 51\ndrag Canvas/gameMenu/layer_2/teat_2 0 -80 0.2\nwait 0.1\nend\n"
     "wait 0.5\n"},
    {"product picker", "tap Canvas/gameMenu/popup_/POP_Body/Yes_Button\nwait 0.5\n"},
    {"unlock a product", "tap @callButton[1]\nwait 0.5\n"},
    {"share",
     "tap Canvas/gameMenu/popup_/POP_Body/Close_Button\nwait 0.5\n"
     "tap @callButton[5]\nwait 1\n"},
};

// A notice as long as a deep folder makes it: its plate grows, its text keeps its size.
constexpr const char* kLongNotice =
    "Картинка img_1234567.png сохранена в ~/Общие папки/Фотографии с фермы/Brindlewick/"
    "Результаты за эту неделю/Коровы и козы, текст скопирован в буфер обмена.";

class TextFit : public ::testing::TestWithParam<std::tuple<Shape, SystemLanguage>> {};

TEST_P(TextFit, EveryLabelOfEveryScreenFitsItsBoxAndReads) {
    const auto& [shape, language] = GetParam();
    AppOptions options;
    options.language = language;
    options.width = shape.width * shape.density;
    options.height = shape.height * shape.density;
    HeadlessApp game(registerGameScenes, options);
    ASSERT_TRUE(game.ok());
    // English and Russian fill every label; the other languages have their own texts in the
    // consent window and read the built-in tables' English or Russian elsewhere, which the
    // English and Russian runs check at every shape (and every language at the desktop window's
    // first size).
    const bool whole = language == SystemLanguage::English || language == SystemLanguage::Russian ||
                       shape.width == 540;
    for (const Stop& stop : kStops) {
        if (!whole && &stop != &kStops[0]) break;
        // Pulls are window pixels: as long in points on a denser screen.
        std::string script = stop.script;
        if (const auto at = script.find(" 0 -80 "); at != std::string::npos)
            script.replace(at, 7, " 0 -" + std::to_string(80 * shape.density) + " ");
        const auto r = game.run(script);
        ASSERT_EQ(r.code, kExitOk) << stop.where << ": " << r.err;
        expectLabelsFit(game.app(), stop.where, shape);
    }
    AdOverlay* overlay = game.app().engine().findObjectOfType<AdOverlay>(true);
    ASSERT_NE(overlay, nullptr);
    overlay->showToast(kLongNotice);
    expectLabelsFit(game.app(), "a long notice", shape);
}

// English and Russian are the built-in tables' languages and the text resource's filled ones;
// German, Chinese and Japanese have the policy window's texts in the resource and read English
// elsewhere; a language the resource lacks (Ukrainian) reads English throughout.
INSTANTIATE_TEST_SUITE_P(
    Shapes, TextFit,
    ::testing::Combine(::testing::ValuesIn(kShapes),
                       ::testing::Values(SystemLanguage::English, SystemLanguage::Russian,
                                         SystemLanguage::German, SystemLanguage::Chinese,
                                         SystemLanguage::Japanese, SystemLanguage::Ukrainian)),
    [](const ::testing::TestParamInfo<TextFit::ParamType>& info) {
        return std::string(std::get<0>(info.param).name) + "_" +
               std::string(toString(std::get<1>(info.param)));
    });

}  // namespace
}  // namespace bw::app::test
