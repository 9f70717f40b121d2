#include "scenes/game_goal_parts.h"

#include <cctype>

#include "game/timed_goal.h"

namespace bw {

namespace {

using kit::Box;

// The game's colours for a celebration: the logo's gold, the ribbon's red, cream and milk.
constexpr Color kGold{0.95f, 0.76f, 0.31f, 1};
constexpr Color kRibbonRed{0.78f, 0.27f, 0.23f, 1};
constexpr Color kMilk{0.97f, 0.95f, 0.91f, 1};

// The level plate hangs from the bar between the two button columns.
constexpr Box kLevelPlate{365, 206, 350, 92};
constexpr Box kLevelText = kit::within(kLevelPlate, {24, 18, 302, 56});
// The banner of a completed level, over the animal's back, and the burst behind it.
constexpr Box kBanner{200, 600, 680, 210};
constexpr Box kBannerText = kit::within(kBanner, {40, 30, 600, 150});
constexpr float kBannerSize = 120;  // reference pixels
constexpr Box kBurst{490, 655, 100, 100};
constexpr float kSparkSize = 96;  // reference pixels
constexpr int kSparks = 16;

// On the pail (its picture's 420 units drawn at the bucket's size): the dome swelling over the
// rim, whose middle is 72 units down, and the drops leaving the rim's ends and its front lip.
constexpr float kPailArt = 420;
constexpr Box kDome{40, -46, 340, 156};
constexpr float kDropW = 54, kDropH = 72;
constexpr float kDropXs[] = {58, 158, 262, 362};
constexpr float kDropY = 70;

// Within the captured frame (900 x 1260): the logo under the ribbon, the animal's (or the
// product's) picture, the animal's nameplate under it (its icon and name), the heading, the
// level with its stars, and the score plate of the frame's picture below them.
constexpr Box kLogo{280, 194, 340, 158};
constexpr Box kTimedPicture{230, 352, 440, 330};
constexpr Box kFreePicture{200, 396, 500, 444};
constexpr float kNameGap = 4;                   // under the picture
constexpr float kNameIconX = 270, kNameH = 84;  // the icon's left edge; the row's height
constexpr float kNameTextW = 360;
constexpr float kNameSize = 64;  // reference pixels
constexpr Box kHeading{80, 784, 740, 84};
constexpr float kHeadingSize = 72;  // reference pixels
constexpr Box kLevel{100, 874, 270, 68};
constexpr float kStarSize = 58, kStarStep = 62;  // reference pixels
constexpr float kStarsX = 392, kStarsY = 879;
constexpr int kStars = 7;

// A line of text inside the frame: `box` in the frame's own units.
Text& frameLine(Engine& e, GameObject& parent, const char* name, Box frameBox, Box box,
                std::string text, float size, Color color, TextAnchor align) {
    GameObject& o = kit::object(e, &parent, name, kit::within(frameBox, box), frameBox);
    Text& t = kit::label(o, std::move(text), size, color, align);
    t.setWrap(false);
    t.setBestFit(true, std::min(kMinLegibleFontSize, static_cast<int>(size)),
                 static_cast<int>(size));
    return t;
}

}  // namespace

void buildLevelReadout(Engine& e, GameObject& up, GameObject& timerPanel) {
    GameObject& plate = kit::object(e, &timerPanel, "levelPlate", kLevelPlate);
    kit::image(plate, "ui/toast.svg");
    kit::shade(plate);
    GameObject& text = kit::object(e, &timerPanel, "levelText", kLevelText);
    Text& readout = kit::label(text, levelCaption(e, 1), kLevelText.h, kit::kCream);
    readout.setWrap(false);
    text.addComponent<FontFitter>();

    GameObject& burst = kit::pinned(e, &up, "levelBurst", kBurst, kit::Pin::Middle);
    burst.setActive(false);
    GameObject& banner = kit::pinned(e, &up, "levelBanner", kBanner, kit::Pin::Middle);
    banner.setActive(false);
    kit::image(banner, "ui/toast.svg");
    kit::shade(banner);
    CanvasGroup& group = kit::group(banner, 1, false);
    Text& bannerText =
        kit::label(kit::object(e, &banner, "Text", kBannerText, kBanner), "", kBannerSize, kGold);
    bannerText.setWrap(false);
    bannerText.setBestFit(true, kMinLegibleFontSize, static_cast<int>(kBannerSize));

    auto& level = timerPanel.addComponent<LevelReadout>();
    level.readout = kit::ref(readout);
    level.banner = kit::ref(banner);
    level.bannerText = kit::ref(bannerText);
    level.bannerGroup = kit::ref(group);
    level.burst = kit::ref(burst);
    static constexpr const char* kPictures[] = {"bucket/star.svg", "ui/drop.svg", "ui/dot.svg",
                                                "bucket/star.svg", "ui/dot.svg"};
    static constexpr Color kColors[] = {Color::white(), kMilk, kGold, Color::white(), kRibbonRed};
    const Box spark{(kBurst.w - kSparkSize) / 2, (kBurst.h - kSparkSize) / 2, kSparkSize,
                    kSparkSize};
    for (int i = 0; i < kSparks; ++i) {
        GameObject& s = kit::object(e, &burst, "spark_" + std::to_string(i + 1),
                                    kit::within(kBurst, spark), kBurst);
        const std::size_t k = static_cast<std::size_t>(i) % std::size(kPictures);
        Image& image = kit::image(s, kPictures[k]);
        image.setPreserveAspect(true);
        image.setColor(kColors[k]);
        level.sparks.push_back(kit::ref(image));
    }
}

BucketBrim& buildBucketBrim(Engine& e, GameObject& bucket, float size,
                            std::vector<Color> flavourColors) {
    const float k = size / kPailArt;
    const Box local{0, 0, size, size};
    auto scaled = [k](Box b) { return Box{b.x * k, b.y * k, b.w * k, b.h * k}; };
    auto& brim = bucket.addComponent<BucketBrim>();
    brim.flavourColors = std::move(flavourColors);
    // It rises from the rim: scaled about a point near its foot.
    GameObject& dome = kit::object(e, &bucket, "brimDome", scaled(kDome), local, Vec2{0.5f, 0.2f});
    brim.dome = kit::ref(kit::image(dome, "bucket/milk_brim.svg"));
    dome.setActive(false);
    int n = 0;
    for (const float x : kDropXs) {
        const Box box{x - kDropW / 2, kDropY, kDropW, kDropH};
        GameObject& drop =
            kit::object(e, &bucket, "brimDrop_" + std::to_string(++n), scaled(box), local);
        Image& image = kit::image(drop, "ui/drop.svg");
        image.setPreserveAspect(true);
        brim.drops.push_back(kit::ref(image));
        drop.setActive(false);
    }
    return brim;
}

Box resultPictureBox(Box frameBox, bool timed) {
    return kit::within(frameBox, timed ? kTimedPicture : kFreePicture);
}

void buildResultCard(Engine& e, GameObject& share, GameObject& frame, Box frameBox,
                     const std::string& animalId, const std::string& animalIcon, bool timed) {
    GameObject& logo = kit::object(e, &frame, "logo", kit::within(frameBox, kLogo), frameBox);
    kit::image(logo, "ui/logo.svg").setPreserveAspect(true);

    std::string english = animalId;
    if (!english.empty())
        english[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(english[0])));
    const Box picture = timed ? kTimedPicture : kFreePicture;
    const float row = picture.bottom() + kNameGap;
    GameObject& icon =
        kit::object(e, &frame, "animalIcon",
                    kit::within(frameBox, {kNameIconX, row, kNameH, kNameH}), frameBox);
    kit::image(icon, animalIcon).setPreserveAspect(true);
    const Box nameBox{kNameIconX + kNameH + 16, row, kNameTextW, kNameH};
    GameObject& name =
        kit::object(e, &frame, "animalName", kit::within(frameBox, nameBox), frameBox);
    kit::textSourceLine(name, "sel_animal_" + animalId, english, kNameSize, kit::kBrown)
        .setAlignment(TextAnchor::MiddleLeft);

    GameObject& part = kit::filler(e, frame, "timedResult");
    auto& summary = share.addComponent<ResultSummary>();
    summary.timedPart = kit::ref(part);
    summary.heading = kit::ref(frameLine(e, part, "heading", frameBox, kHeading, "", kHeadingSize,
                                         kRibbonRed, TextAnchor::MiddleCenter));
    summary.levelText = kit::ref(frameLine(e, part, "level", frameBox, kLevel, "", kit::kTitleSize,
                                           kit::kBrown, TextAnchor::MiddleRight));
    for (int i = 0; i < kStars; ++i) {
        const Box star{kStarsX + kStarStep * static_cast<float>(i), kStarsY, kStarSize, kStarSize};
        GameObject& s = kit::object(e, &part, "star_" + std::to_string(i + 1),
                                    kit::within(frameBox, star), frameBox);
        summary.stars.push_back(kit::ref(kit::image(s, "bucket/star.svg")));
    }
}

Button& buildTryAgain(Engine& e, GameObject& share, Box box) {
    GameObject& o = kit::pinned(e, &share, "tryAgain", box, kit::Pin::Middle);
    Button& b = kit::button(o, "ui/popup_button_yes.svg");
    kit::textSourceLine(kit::filler(e, o, "Caption"), "share_try_again", "Try again",
                        kit::kResultSize, kit::kCream);
    return b;
}

}  // namespace bw
