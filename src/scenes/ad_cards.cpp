#include "scenes/ad_cards.h"

#include <algorithm>
#include <string>
#include <utility>

#include "ads/ad_card_texts.h"
#include "engine/ui/canvas.h"
#include "scenes/scene_kit.h"

namespace bw {

namespace {

using kit::Box;
using kit::kBrown;
using kit::kCream;

constexpr Box kCardArt = Box::screen();           // the frame the cards' parts are laid out on
constexpr Box kBannerArt{0, 0, 1080, 160};        // the strip's art, in reference pixels
constexpr Vec2 kToastSize{900, 140};              // the smallest plate: one or two lines
constexpr Vec2 kToastMargin{60, 14};              // between the plate's edges and its text
constexpr Color kOrange{0.96f, 0.61f, 0.14f, 1};  // the video's progress
constexpr float kToastTextSize = 34;              // reference pixels

// A part laid out on the art's frame, given by its centre in the frame's pixels (origin
// top-left). The frame stays centred on the screen, whatever its shape (the canvas is at least
// the frame's size), so the part keeps its distance from the screen's middle; a part `onTop`
// keeps its distance from the top edge instead (the badge and the close button, in the corner).
GameObject& overArt(Engine& e, GameObject& parent, std::string name, Box art, Vec2 centre,
                    Vec2 size, bool onTop = false) {
    const Box box{centre.x - size.x / 2, centre.y - size.y / 2, size.x, size.y};
    return kit::object(e, &parent, std::move(name), box, art, kit::kCenter,
                       onTop ? kit::Pin::Top : kit::Pin::Middle);
}

// One line of the game's words: a longer translation shrinks to fit its plate, down to the
// smallest size that still reads.
Text& caption(GameObject& o, std::string text, float size, Color color) {
    Text& t = kit::label(o, std::move(text), size, color);
    t.setWrap(false);
    t.setBestFit(true, std::min(static_cast<int>(size), kMinLegibleFontSize),
                 static_cast<int>(size));
    return t;
}

// A line of an ad's own text: it wraps at word boundaries within its box.
Text& line(GameObject& o, float size, Color color) {
    Text& t = caption(o, "", size, color);
    t.setWrap(true);
    return t;
}

Image& picture(GameObject& o, std::string path) {
    Image& i = kit::image(o, std::move(path));
    i.setPreserveAspect(true);
    return i;
}

struct Cards {
    Engine& e;
    AdCardTexts& texts;
    AdOverlayParts parts;

    // A caption the XML text `key` fills.
    Text& words(GameObject& o, const char* key, std::string english, float size, Color color) {
        Text& t = caption(o, std::move(english), size, color);
        texts.add(t, key);
        return t;
    }

    // A pill button with a word on it.
    Button& pill(GameObject& parent, std::string name, Vec2 centre, Vec2 size, const char* key,
                 std::string word, bool onTop = false) {
        GameObject& o = overArt(e, parent, std::move(name), kCardArt, centre, size, onTop);
        o.addComponent<Image>("ui/popup_button_no.svg");
        Button& button = o.addComponent<Button>();
        // The word keeps clear of the pill's round ends.
        GameObject& label = kit::filler(e, o, "Label");
        label.rectTransform()->setOffsetMin({size.y * 0.55f, 0});
        label.rectTransform()->setOffsetMax({-size.y * 0.55f, 0});
        words(label, key, std::move(word), size.y * 0.4f, Color::white());
        return button;
    }

    // The "Ad" badge in the card's top-left corner.
    void badge(GameObject& card) {
        GameObject& o = overArt(e, card, "Badge", kCardArt, {140, 72}, {200, 64}, true);
        kit::image(o, "ui/ad_badge.svg");
        // The word keeps clear of the badge's rounded ends.
        GameObject& word = kit::filler(e, o, "Word");
        word.rectTransform()->setOffsetMin({18, 0});
        word.rectTransform()->setOffsetMax({-18, 0});
        words(word, "ads_badge", "Ad", 40, kBrown);
    }

    void banner(GameObject& root) {
        // A banner keeps its own size, centred on its edge, as a phone's banner view does.
        const Box atFoot{0, kit::kReferenceHeight - kBannerArt.h, kBannerArt.w, kBannerArt.h};
        GameObject& banner = kit::pinned(e, &root, "Banner", atFoot, kit::Pin::Bottom, {0.5f, 0});
        banner.addComponent<Image>("ui/ad_banner.svg");
        // The ad itself: the game's glass on the blue tile, a line of its text beside it.
        picture(overArt(e, banner, "Picture", kBannerArt, {80, 80}, {64, 72}), "ui/glass.svg");
        // Clear of the offer button at its widest.
        texts.add(line(overArt(e, banner, "Line", kBannerArt, {375, 80}, {460, 110}), 34, kBrown),
                  "ads_banner_line");
        // On the strip's green button, where a real ad names its offer. The button keeps its
        // right edge and grows to the left when a translation needs more room.
        GameObject& offer = overArt(e, banner, "Label", kBannerArt, {925, 80}, {210, 72});
        offer.rectTransform()->setPivot({1, 0.5f});
        offer.rectTransform()->setAnchoredPosition({1030 - kBannerArt.w / 2, 0});
        kit::image(offer, "ui/ad_offer.svg");
        TextBoxGrow& grow = offer.addComponent<TextBoxGrow>();
        grow.label = &words(offer, "ads_test_ad", "Test ad", 40, Color::white());
        grow.padding = 60;  // the pill's round ends
        grow.maxWidth = 420;
        parts.banner = kit::ref(banner);
    }

    // The card's backdrop: a picture over the whole screen that takes every tap, while the
    // card's parts keep clear of a notch or a home indicator.
    void cardBackdrop(GameObject& card, std::string picture) {
        card.addComponent<SafeArea>();
        GameObject& back = kit::filler(e, card, "Backdrop");
        back.addComponent<SafeArea>().extend = true;
        kit::backdrop(back, std::move(picture)).setRaycastTarget(true);
    }

    void interstitial(GameObject& root) {
        GameObject& card = kit::filler(e, root, "Interstitial");
        cardBackdrop(card, "ui/ad_interstitial.svg");
        picture(overArt(e, card, "Panel", kCardArt, {540, 930}, {848, 1108}),
                "ui/ad_interstitial_panel.svg");
        // The ad's picture: the game's logo over its glass of milk, on the panel's sky.
        picture(overArt(e, card, "Glass", kCardArt, {540, 730}, {250, 400}), "ui/glass.svg");
        picture(overArt(e, card, "Logo", kCardArt, {540, 560}, {640, 230}), "ui/logo.svg");
        texts.add(line(overArt(e, card, "Line", kCardArt, {540, 1100}, {700, 220}), 50, kBrown),
                  "ads_interstitial_line");
        badge(card);
        // On the panel's green pill, clear of its round ends.
        words(overArt(e, card, "Title", kCardArt, {540, 1312}, {390, 116}), "ads_test_ad",
              "Test ad", 64, Color::white());
        parts.interstitialClose =
            kit::ref(pill(card, "Close", {880, 110}, {280, 112}, "ads_close", "Close", true));
        parts.interstitial = kit::ref(card);
    }

    void rewardedCard(GameObject& root) {
        GameObject& card = kit::filler(e, root, "RewardedCard");
        cardBackdrop(card, "ui/ad_video.svg");
        badge(card);
        words(overArt(e, card, "Title", kCardArt, {540, 400}, {900, 140}), "ads_test_video",
              "Test video", 96, kCream);
        picture(overArt(e, card, "Player", kCardArt, {540, 870}, {908, 628}),
                "ui/ad_video_player.svg");
        // The video: see-through over the art's player, so that a tap on it is an ad click.
        GameObject& video = overArt(e, card, "Video", kCardArt, {540, 870}, {900, 620});
        video.addComponent<Image>().setColor({1, 1, 1, 0});
        parts.video = kit::ref(video.addComponent<Button>());
        // The video's progress: the bar fills and the knob moves as the countdown runs.
        GameObject& bar = overArt(e, card, "Progress", kCardArt, {540, 1272}, {800, 24});
        bar.addComponent<Image>("ui/ad_progress.svg").setColor({1, 1, 1, 0.25f});
        Image& fill = kit::filler(e, bar, "Fill").addComponent<Image>("ui/ad_progress.svg");
        fill.setColor(kOrange);
        fill.setType(Image::Type::Filled);
        fill.setFillMethod(Image::FillMethod::Horizontal);
        fill.setFillOrigin(Image::OriginHorizontal::Left);
        fill.setFillAmount(0);
        GameObject& knob = e.createObject("Knob", &bar);
        RectTransform& rt = knob.addRectTransform();
        rt.setAnchors({0, 0.5f}, {0, 0.5f});
        rt.setSizeDelta({48, 48});
        knob.addComponent<Image>("ui/ad_knob.svg");
        parts.progressFill = kit::ref(fill);
        parts.progressKnob = kit::ref(knob);
        GameObject& plate = overArt(e, card, "CaptionPlate", kCardArt, {540, 1400}, {480, 40});
        plate.addComponent<Image>("ui/ad_progress.svg").setColor({1, 1, 1, 0.2f});
        words(overArt(e, card, "Caption", kCardArt, {540, 1400}, {480, 60}), "ads_reward_in",
              "Reward in", 40, kCream);
        parts.countdown =
            kit::ref(caption(overArt(e, card, "Countdown", kCardArt, {540, 1530}, {400, 160}), "",
                             128, Color::white()));
        parts.videoSkip = kit::ref(pill(card, "Skip", {540, 1740}, {440, 144}, "ads_skip", "Skip"));
        parts.rewardedCard = kit::ref(card);
    }

    void toast(GameObject& root) {
        // Where it stands on the screen is the overlay's to choose.
        GameObject& toast = e.createObject("Toast", &root);
        toast.addRectTransform().setSizeDelta(kToastSize);
        kit::image(toast, "ui/toast.svg");
        toast.addComponent<KeptOutOfCaptures>();  // a phone draws its notices outside the app
        CanvasGroup& group = kit::group(toast, 1, false);
        group.setInteractable(false);
        // The overlay grows the plate to the label's lines and these margins.
        GameObject& text = kit::filler(e, toast, "Label");
        text.rectTransform()->setOffsetMin({kToastMargin.x, kToastMargin.y});
        text.rectTransform()->setOffsetMax({-kToastMargin.x, -kToastMargin.y});
        Text& t = caption(text, "", kToastTextSize, kCream);
        t.setWrap(true);
        t.setBestFit(false);  // a long notice makes the plate taller, never its text smaller
        parts.toast = kit::ref(toast);
        parts.toastLabel = kit::ref(t);
        parts.toastGroup = kit::ref(group);
    }
};

}  // namespace

AdOverlay& buildAdOverlay(Engine& engine) {
    AdOverlay& overlay = AdOverlay::create(engine);
    if (overlay.hasParts()) return overlay;
    AdCardTexts& texts = engine.services().emplace<AdCardTexts>();
    // Bottom to top: the strip, the cards, the notice over everything.
    Cards cards{engine, texts, {}};
    GameObject& root = overlay.gameObject();
    cards.banner(root);
    cards.interstitial(root);
    cards.rewardedCard(root);
    cards.toast(root);
    overlay.setParts(cards.parts);
    return overlay;
}

}  // namespace bw
