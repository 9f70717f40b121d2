#include "scenes/menu_scene.h"

#include "ads/ad_network_controller.h"
#include "audio/resource_sounds.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/camera.h"
#include "game/manager.h"
#include "presentation/start_screen.h"
#include "scenes/scene_kit.h"
#include "scenes/survivors.h"
#include "screens/navigation.h"

namespace bw {

namespace {

using kit::Box;
using kit::ref;

constexpr Color kCameraColor = kit::kLetterbox;

// --- placement on the reference canvas --------------------------------------------------------
// Everything stays above the banner strip (the bottom 160 reference px, from y 1760). On a
// taller screen the whole picture keeps to the middle, the sky and grass running on.
constexpr kit::Pin kPin = kit::Pin::Middle;

constexpr Box kLogo{90, 110, 900, 420};
// The glass stands on its foot: it swings about its base while it grows.
constexpr Box kGlass{360, 560, 360, 520};
constexpr Vec2 kGlassPivot{0.5f, 0.0f};
constexpr Box kPlay{370, 1110, 340, 340};
constexpr Box kPlayCaption{360, 1460, 360, 96};
constexpr Box kMoreGames{130, 1460, 160, 160};
// The two small captions share a baseline and grow towards each other, from the frame's outer
// edges: grown to their most (kCaptionGrowth more), each plate still keeps inside the frame and
// clear of the other's shortest.
constexpr Box kMoreGamesCaption{40, 1636, 340, 64};
constexpr Vec2 kMoreGamesCaptionPivot{0, 0.5f};
constexpr Box kPolicy{790, 1460, 160, 160};
constexpr Box kPolicyCaption{700, 1636, 340, 64};
constexpr Vec2 kPolicyCaptionPivot{1, 0.5f};
constexpr float kCaptionSize = 36;      // reference pixels
constexpr float kPlayCaptionSize = 64;  // reference pixels
constexpr float kCaptionPadding = 30;   // the plate's rounded ends, reference pixels
constexpr float kCaptionGrowth = 320;   // reference pixels

// Drops leave the glass's rim and land on the logo, each in its own time; the first lands first
// and sets the logo pulsing.
// Each lands with a splash of its own.
struct DropPath {
    Box from, to;
    float angle;  // the landing rotation, degrees about z
    float jumpForce, duration;
    const char* splash;
};
constexpr DropPath kDrops[] = {
    {{507, 600, 66, 88}, {250, 420, 66, 88}, 24, 260, 0.75f, "splash_1"},
    {{507, 600, 66, 88}, {760, 400, 66, 88}, -28, 300, 0.95f, "splash_2"},
    {{507, 600, 66, 88}, {500, 470, 66, 88}, 0, 340, 1.15f, "splash_3"},
};

// Where the dots may pop up: round the glass and the logo, clear of the buttons' middles.
constexpr Vec2 kDotSpots[] = {{110, 620},  {960, 640},  {230, 800},  {860, 860},
                              {150, 1010}, {930, 1060}, {280, 1220}, {800, 1240},
                              {540, 80},   {980, 150},  {90, 160},   {540, 1590}};
// Each picture may appear several times; half of the list shows at once.
constexpr const char* kDotPictures[] = {"ui/dot.svg",   "ui/dot_2.svg", "ui/dot_3.svg",
                                        "ui/dot_2.svg", "ui/dot_3.svg", "ui/dot.svg"};

// A caption that the XML text source fills at start; the English shows until then. It reads on
// sky, fence and grass alike on its dark plate, one line on the row's baseline: a longer
// translation gets smaller, and past the smallest legible size its plate grows.
void caption(Engine& e, GameObject& parent, Box parentBox, std::string name, Box box, Vec2 pivot,
             const char* key, const char* english, float size) {
    GameObject& o = kit::object(e, &parent, std::move(name), box, parentBox, pivot);
    kit::image(o, "ui/toast.svg");
    kit::shade(o);
    // The big caption in white, bright on its plate; the small ones in the kit's cream.
    const Color color = size >= kPlayCaptionSize ? Color::white() : kit::kCream;
    Text& t = kit::textSourceLine(o, key, english, size, color);
    TextBoxGrow& grow = o.addComponent<TextBoxGrow>();
    grow.label = Ref<TextBase>(t);
    grow.padding = kCaptionPadding;
    grow.maxWidth = box.w + kCaptionGrowth;
}

// A menu button: its picture and, below it, its caption on the same object, so that both fade
// in together.
Button& menuButton(Engine& e, GameObject& parent, std::string name, Box box, Box captionBox,
                   Vec2 captionPivot, std::string picture, const char* key, const char* english,
                   float size) {
    const Box group{std::min(box.x, captionBox.x), box.y,
                    std::max(box.right(), captionBox.right()) - std::min(box.x, captionBox.x),
                    captionBox.bottom() - box.y};
    GameObject& holder = kit::pinned(e, &parent, name, group, kPin);
    Button& b =
        kit::button(kit::object(e, &holder, name + "Button", box, group), std::move(picture));
    caption(e, holder, group, name + "Caption", captionBox, captionPivot, key, english, size);
    return b;
}

}  // namespace

void buildMenuScene(Engine& engine, const ContentTables& tables) {
    ensureSurvivors(engine, tables);
    ensureAdNetworkController(engine);

    kit::camera(engine, kCameraColor);

    GameObject& canvas = kit::canvas(engine);

    GameObject& menu = kit::filler(engine, canvas, "startMenu");
    // The art keeps the frame's size, so its fence runs between the play button and its caption
    // on every screen; past the frame the sky and the grass carry on.
    kit::backdrop(kit::filler(engine, menu, "Background"), "ui/menu_bg.svg", "ui/menu_bg_bleed.svg")
        .setMaxCoverZoom(1);

    GameObject& dots = kit::filler(engine, menu, "Dots");
    GameObject& glass =
        kit::object(engine, &menu, "glassOfMilk", kGlass, Box::screen(), kGlassPivot, kPin);
    kit::image(glass, "ui/glass.svg");
    GameObject& logo = kit::pinned(engine, &menu, "mainLogo", kLogo, kPin);
    kit::image(logo, "ui/logo.svg");
    // Drops fly over the logo: their layer comes after it.
    GameObject& flight = kit::filler(engine, menu, "Drops");

    Button& play = menuButton(engine, menu, "play", kPlay, kPlayCaption, kit::kCenter,
                              "ui/btn_play.svg", "menu_play", "PLAY", kPlayCaptionSize);
    Button& more =
        menuButton(engine, menu, "moreGames", kMoreGames, kMoreGamesCaption, kMoreGamesCaptionPivot,
                   "ui/btn_more_games.svg", "menu_more_games", "More games", kCaptionSize);
    Button& policy =
        menuButton(engine, menu, "privacyPolicy", kPolicy, kPolicyCaption, kPolicyCaptionPivot,
                   "ui/btn_policy.svg", "menu_privacy_policy", "Privacy Policy", kCaptionSize);

    GameObject& controller = engine.createObject("MainMenu");
    auto& menuControl = controller.addComponent<MainMenuControll>();
    menuControl._Do = ref(play);
    menuControl._More = ref(more);
    menuControl._PrivPolice = ref(policy);

    // The splashes load on their first landing and go with the menu; they keep quiet while the
    // player has the game muted.
    auto& sounds = engine.createObject("SoundManager").addComponent<SoundManager>();
    if (const Prefs* prefs = engine.services().get<Prefs>())
        sounds.isMute = prefs->getInt(Manager::kSoundKey, 0) != 0;

    auto& intro = controller.addComponent<StartScreenTweens>();
    intro.mainLogo = ref(logo);
    intro.glassOfMilk = ref(glass);
    int n = 0;
    for (const DropPath& d : kDrops) {
        const std::string suffix = std::to_string(++n);
        GameObject& from = kit::pinned(engine, &flight, "drop_" + suffix, d.from, kPin);
        kit::image(from, "ui/drop.svg");
        GameObject& to = kit::pinned(engine, &flight, "dropTarget_" + suffix, d.to, kPin);
        to.setLocalRotation({0, 0, d.angle});
        intro.drops.push_back({ref(from), ref(to), d.jumpForce, d.duration, d.splash});
    }
    n = 0;
    for (Vec2 p : kDotSpots) {
        GameObject& spot = kit::pinned(engine, &dots, "dot_" + std::to_string(++n),
                                       {p.x - 20, p.y - 20, 40, 40}, kPin);
        intro.dotSpots.push_back(ref(kit::image(spot, "ui/dot.svg")));
    }
    for (const char* picture : kDotPictures)
        intro.dotSprites.emplace_back(picture);
    for (Button* b : {&play, &more, &policy})
        intro.mainButtons.push_back(ref(*b->gameObject().parent()));
}

}  // namespace bw
