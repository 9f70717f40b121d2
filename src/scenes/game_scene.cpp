// The game scene's builder, in the order of the file:
//   look and placement  colours and the boxes of every part on the reference canvas
//   helpers             readout labels, the click of the scene's buttons
//   Scene               one method per part, in drawing order: background, bucket, splashes,
//                       upperPanel (machine, bar, info panels, flavour panel, highlighter),
//                       productPicker, question, createDialog, shareScreen
//   buildGameScene      the survivors, the Game object with its controllers, then the parts
#include "scenes/game_scene.h"

#include <utility>

#include "ads/ad_network_controller.h"
#include "ads/show_reward_ad.h"
#include "audio/sound_controller.h"
#include "catalogue/animals.h"
#include "engine/ui/camera.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/world_floor.h"
#include "game/flavours.h"
#include "game/machine.h"
#include "game/main_controller.h"
#include "game/manager.h"
#include "game/popups.h"
#include "game/products.h"
#include "game/readouts.h"
#include "game/teats.h"
#include "globals/global_observer.h"
#include "localization/string_tables.h"
#include "presentation/main_scene_tweens.h"
#include "scenes/game_goal_parts.h"
#include "scenes/question_dialog.h"
#include "scenes/scene_kit.h"
#include "scenes/survivors.h"
#include "scenes/teat_hint_look.h"
#include "share/share.h"

namespace bw {

namespace {

using kit::Box;
using kit::localized;
using kit::ref;

// --- look ------------------------------------------------------------------------------------

using kit::kBrown;
using kit::kCream;
constexpr Color kCameraColor = kit::kLetterbox;
using kit::kInvisible;

// --- placement on the reference canvas --------------------------------------------------------
// Named here rather than in a table: they belong to the structure this builder makes (which
// object holds which), so a table would only repeat the names, and the compiler checks these.
// Buttons are at least 140 reference pixels, a thumb on a phone.
// On a taller screen the bar and the buttons under it keep to the top, the animal, its bucket
// and the machine to the bottom (over the banner), the picker, dialogs and share screen to the
// middle.
constexpr kit::Pin kPlayArea = kit::Pin::OverBanner;
constexpr kit::Pin kDialogs = kit::Pin::Middle;

// The bar carries two dark plates for the readouts and the back and sound buttons.
constexpr Box kTopBar{0, 0, 1080, 200};
constexpr Box kLeftPlate{24, 34, 326, 104};
constexpr Box kRightPlate{372, 34, 340, 104};
constexpr Box kBackButton{768, 10, 140, 140};
constexpr Box kSoundButton{916, 10, 140, 140};
// Timed mode: the bucket counter and the stars on the left, the countdown on the right.
// The readouts' font is their box's height (a FontFitter on each), so a box says both.
constexpr float kReadoutHeight = 56;  // reference pixels
constexpr Box kCounterIcon = kit::within(kLeftPlate, {14, 18, 60, 60});
constexpr Box kCounterText = kit::within(kLeftPlate, {76, 22, 112, kReadoutHeight});
constexpr Box kStarIcon = kit::within(kLeftPlate, {190, 18, 60, 60});
constexpr Box kStarText = kit::within(kLeftPlate, {252, 22, 64, kReadoutHeight});
// Right slot: the clock, in both modes.
constexpr Box kClockIcon = kit::within(kRightPlate, {28, 6, 80, 80});
constexpr Box kClockText = kit::within(kRightPlate, {118, 18, 200, kReadoutHeight});
constexpr Box kFreePlate{190, 34, 400, 104};
constexpr Box kFreeClockIcon = kit::within(kFreePlate, {40, 12, 80, 80});
constexpr Box kFreeClockText = kit::within(kFreePlate, {130, 24, 230, kReadoutHeight});

// Left column: the flavour panel's button and the panel that slides out under it.
constexpr Box kFlavourButton{16, 214, 160, 160};
constexpr float kFlavourPanelX = 16;  // where the panel rests while open
constexpr Box kFlavourPanel{kFlavourPanelX - MainSceneTweens::kPanelShift, 390, 200, 716};
constexpr float kFlavourSize = 160, kFlavourGap = 10, kFlavourTop = 26;  // reference pixels
constexpr Box kFlavourLock{96, 96, 70, 70};                              // within a flavour button
constexpr Box kFlavourSelected{-6, -6, 70, 70};                          // within a flavour button

// Right column: the highlighter, the machine (with its lock badge), the product picker toggle.
constexpr Box kHighlightButton{904, 214, 160, 160};
constexpr Box kMachineButton{904, 394, 160, 160};
constexpr Box kMachineLock = kit::within(kMachineButton, {90, 90, 76, 76});
constexpr Box kProductsToggle{904, 574, 160, 160};
// A machine cup on a teat: its width as a share of the teat's, its height per width (the
// picture's), and how much of its height rises over the teat's tip.
constexpr float kCupWidth = 0.82f;
constexpr float kCupAspect = 200.0f / 72.0f;
constexpr float kCupOverTeat = 0.32f;

// The bucket under the teats; splashes fall into it. Its floor is the world's height 0, where
// a splash's fall ends; the splash is hidden 0.3 s into its 0.5 s fall, 84 % of the way down
// from the squirt point (out-quad), inside the bucket.
constexpr Box kBucket{350, 1460, 380, 380};
constexpr float kBucketFloor = 0.1f;   // of the bucket's height, over its box's foot (the art's)
constexpr Box kStream{0, 0, 30, 100};  // laid out by each pour
constexpr Box kSplash{0, 0, 120, 120};
constexpr Box kStar{460, 1200, 160, 160};  // rises from above the bucket

// The product picker's panel and one product button (grid cells). The panel leaves the right
// column free: the machine button and the picker's own toggle stay whole beside it.
constexpr Box kProductPanel{40, 380, 840, 1180};
// Within the panel: the title on the frame's ribbon, the grid of three by three under it.
constexpr Box kProductTitle{180, 66, 480, 84};
constexpr RectOffset kProductGridPadding{30, 30, 180, 40};
constexpr Vec2 kProductCell{240, 300};
constexpr Vec2 kProductSpacing{30, 30};
constexpr Box kProductIcon{24, 20, 192, 192};
constexpr Box kProductName{8, 212, 224, 82};  // a dark plate at the tile's foot, two lines high
constexpr Box kProductLock{156, 6, 80, 80};
constexpr float kProductNameSize = 30;  // reference pixels

// The unlock and end-of-game dialog's picture layer, in the shared dialog frame.
constexpr Box kCreateIcon{430, 660, 220, 220};
constexpr Box kCreateName{160, 880, 760, 90};
constexpr Box kCreateText{160, 960, 760, 140};
constexpr float kCreateTextSize = 44;  // reference pixels

// The share screen: the framed region that is captured, and its two buttons below it.
constexpr Box kShareFrame{90, 230, 900, 1260};
// The frame's picture has a ribbon at the top (the game's name) and a plate at the bottom (the
// result line).
constexpr Box kShareResult{230, 1190, 620, 140};
constexpr Box kShareCaption{260, 296, 560, 100};
// Under the frame: back, try again, share.
constexpr Box kShareBack{90, 1560, 190, 190};
constexpr Box kTryAgain{300, 1575, 480, 160};
constexpr Box kShareButton{800, 1560, 190, 190};

// --- helpers ---------------------------------------------------------------------------------

// A number on the bar: one line, however narrow its box, as high as its box.
Text& readout(GameObject& o, std::string text) {
    Text& t = kit::label(o, std::move(text), kReadoutHeight, kCream);
    t.setWrap(false);
    o.addComponent<FontFitter>();
    return t;
}

// Buttons of the game scene click when pressed.
void clicks(Button& button, Ref<Manager> manager) {
    button.onClick().addListener([manager] {
        if (manager) manager->PlayClick();
    });
}

// --- the scene's parts -------------------------------------------------------------------------

struct Scene {
    Engine& e;
    const ContentTables& tables;
    bool timed;
    GameObject* canvas = nullptr;
    GameObject* menu = nullptr;
    GameObject* templates = nullptr;  // inactive holder of the scene's own templates
    Manager* manager = nullptr;
    MainController* controller = nullptr;
    DugsModeSelection* highlighter = nullptr;
    machineScript* machine = nullptr;
    popupHandler* flavours = nullptr;
    MainSceneTweens* tweens = nullptr;

    GameObject& layer(const char* name) { return kit::filler(e, *menu, name); }

    void background() {
        GameObject& bg = layer("bg_");
        manager->bg_ = ref(bg);
        bg.addComponent<bgChanger>();  // the animal's background changes on this layer
        manager->backgroundImage = ref(kit::backdrop(bg, ""));
    }

    void bucket() {
        GameObject& bucket = kit::pinned(e, menu, "bucket_", kBucket, kPlayArea);
        manager->bucket_ = ref(bucket);
        manager->butcketIconFull = ref(bucket);
        const Box local{0, 0, kBucket.w, kBucket.h};
        kit::image(kit::object(e, &bucket, "back", local, local), tables.bucket.back);
        GameObject& milk = kit::object(e, &bucket, "milk", local, local);
        Image& m = kit::image(milk, tables.flavours.front().bucketSprite);
        m.setType(Image::Type::Filled);
        m.setFillMethod(Image::FillMethod::Vertical);
        m.setFillOrigin(Image::OriginVertical::Bottom);
        m.setFillAmount(0);
        manager->bucketFull = ref(milk);
        flavours->bucketImage = ref(m);
        if (!tables.bucket.front.empty())
            kit::image(kit::object(e, &bucket, "front", local, local), tables.bucket.front);
        std::vector<Color> colors;
        for (const FlavourEntry& f : tables.flavours)
            colors.push_back(f.stream);
        manager->brim = ref(buildBucketBrim(e, bucket, kBucket.w, std::move(colors)));
        // The world's height 0 lies on the bucket's floor and moves with it.
        const Box floor{kBucket.w / 2, kBucket.h * (1 - kBucketFloor), 0, 0};
        kit::object(e, &bucket, "floor", floor, local).addComponent<WorldFloor>();
    }

    void splashes() {
        GameObject& splash = layer("splash_");
        manager->splash_ = ref(splash);
        manager->milkSplashAll = ref(kit::filler(e, splash, "milkSplashAll"));
        GameObject& t = kit::object(e, templates, "milkSplash", kSplash);
        kit::image(t, tables.flavours.front().splashList.front());
        manager->milkSplash = ref(t);

        // The stream from the pulled teat into the bucket, over the splashes' layer.
        GameObject& s =
            kit::object(e, &splash, "milkStream", kStream, Box::screen(), kit::kTopCenter);
        kit::image(s, "bucket/milk_stream.svg").setColor(kInvisible);
        auto& stream = s.addComponent<MilkStream>();
        stream.bucket = manager->bucket_;
        for (const FlavourEntry& f : tables.flavours)
            stream.flavourColors.push_back(f.stream);
        s.setActive(false);
        manager->milkStream = ref(stream);
    }

    // The mode's info panel. The clock sits in the panel of the mode being played, since the
    // Manager writes one clock label in both modes.
    void infoPanels(GameObject& up) {
        GameObject& free = kit::filler(e, up, "staticalInfoPanel");
        GameObject& timer = kit::filler(e, up, "TimerInfoPanel");
        free.setActive(false);
        timer.setActive(false);
        controller->staticalInfoPanel = ref(free);
        controller->TimerInfoPanel = ref(timer);

        // Free mode: the clock alone, in the middle of the bar's free space.
        GameObject& freePlate = kit::object(e, &free, "plate", kFreePlate);
        kit::image(freePlate, "ui/toast.svg");
        kit::shade(freePlate);
        kit::image(kit::object(e, &free, "clock", kFreeClockIcon), "ui/clock.svg");
        // Timed mode: the bucket counter and stars, and the countdown.
        for (auto [name, box] : {std::pair{"leftPlate", kLeftPlate}, {"rightPlate", kRightPlate}}) {
            GameObject& plate = kit::object(e, &timer, name, box);
            kit::image(plate, "ui/toast.svg");
            kit::shade(plate);
        }
        kit::image(kit::object(e, &timer, "clock", kClockIcon), "ui/clock.svg");
        manager->timeText = ref(readout(
            kit::object(e, timed ? &timer : &free, "timeText", timed ? kClockText : kFreeClockText),
            "00:00"));

        kit::image(kit::object(e, &timer, "bucket_counter", kCounterIcon), "ui/bucket_counter.svg");
        manager->counterText =
            ref(readout(kit::object(e, &timer, "counterText", kCounterText), "0|0"));
        kit::image(kit::object(e, &timer, "star_counter", kStarIcon), "ui/star_counter.svg");
        manager->starsText = ref(readout(kit::object(e, &timer, "starsText", kStarText), "0"));
        buildLevelReadout(e, up, timer);
    }

    void flavourPanel(GameObject& up) {
        GameObject& toggle = kit::object(e, &up, "ActivePOPUp", kFlavourButton);
        flavours->ActivePOPUp = ref(kit::button(toggle, "ui/btn_flavour_open.svg"));
        flavours->spStatical = "ui/btn_flavour_open.svg";
        flavours->spSelect = "ui/btn_flavour_close.svg";

        GameObject& panel = kit::object(e, &up, "milkTypePopup", kFlavourPanel);
        kit::image(panel, "ui/flavour_panel.svg", true);  // taps on the panel stay on it
        panel.setActive(false);
        tweens->milkTypePopup = ref(panel);
        float y = kFlavourTop;
        const Box panelBox{0, 0, kFlavourPanel.w, kFlavourPanel.h};
        const Box cell{0, 0, kFlavourSize, kFlavourSize};
        for (const FlavourEntry& f : tables.flavours) {
            const Box at{(kFlavourPanel.w - kFlavourSize) / 2, y, kFlavourSize, kFlavourSize};
            y += kFlavourSize + kFlavourGap;
            GameObject& b = kit::object(e, &panel, f.id, at, panelBox);
            kit::button(b, f.buttonPicture);
            GameObject& selected = kit::object(e, &b, "selected", kFlavourSelected, cell);
            kit::image(selected, "ui/selected.svg");
            selected.setActive(false);
            GameObject& lock = kit::object(e, &b, "lock", kFlavourLock, cell);
            kit::image(lock, "ui/lock.svg");
            auto& choice = b.addComponent<selectedMilkType>();
            choice.selectedObject = ref(selected);
            choice.lockObject = ref(lock);
            addFlavour(*flavours, choice, f);
        }
        flavours->thisType = milkType::standart;
    }

    void machineParts(GameObject& up) {
        GameObject& button = kit::object(e, &up, "machineButton", kMachineButton);
        Button& b = kit::button(button, "machine/button_on.svg");
        clicks(b, ref(*manager));
        manager->machineButton = ref(b);
        // The button shows what a press does: start while stopped, pause while running.
        controller->MachineDisabled = "machine/button_on.svg";
        controller->MachineEnabled = "machine/button_off.svg";
        GameObject& lock = kit::object(e, &up, "lockMachineObject", kMachineLock);
        kit::image(lock, "machine/lock_badge.svg");
        manager->lockMachineObject = ref(lock);

        GameObject& body = kit::filler(e, up, "machineObject");
        body.setActive(false);
        machine->machineObject = ref(body);
        int n = 0;
        for (const MachinePartEntry& p : tables.machineParts) {
            GameObject& part = kit::pinned(e, &body, "part_" + std::to_string(++n),
                                           {p.x, p.y, p.w, p.h}, kPlayArea);
            kit::image(part, p.picture).setColor(kInvisible);
            if (p.mirrored) part.setLocalScale({-1, 1, 1});
            machine->detals.push_back({p.isAnimation, ref(part)});
        }
        // A cup on the tip of each teat of the animal in play, its hose into the bucket.
        if (const AnimalEntry* animal = tables.animal(GlobalObserver::of(e).numeric_value)) {
            for (const AnimalLayerEntry& layer : animal->layers) {
                for (const TeatEntry& t : layer.teats) {
                    const float w = t.w * kCupWidth;
                    const float h = w * kCupAspect;
                    const Box box{t.x + (t.w - w) / 2, t.y + t.h - h * kCupOverTeat, w, h};
                    GameObject& cup =
                        kit::pinned(e, &body, "cup_" + std::to_string(++n), box, kPlayArea);
                    kit::image(cup, "machine/cup.svg").setColor(kInvisible);
                    machine->detals.push_back({true, ref(cup)});  // shakes with the teats
                }
            }
        }
    }

    void upperPanel() {
        GameObject& up = layer("upPanel_");
        up.addComponent<SafeArea>();  // the bar and its buttons keep clear of a notch
        manager->upPanel_ = ref(up);
        Ref<Manager> m = ref(*manager);
        Ref<MainController> c = ref(*controller);

        // The machine and the first game's hand are drawn over the animal, under the bar and
        // its buttons.
        machineParts(up);
        buildTeatHint(e, up);
        // The bar runs from edge to edge of any screen: past the frame its plank carries on
        // mirrored, at its own size.
        GameObject& bar = kit::object(e, &up, "top_panel", kTopBar);
        RectTransform& barRect = *bar.rectTransform();
        barRect.setAnchorMin({0, barRect.anchorMin().y});
        barRect.setAnchorMax({1, barRect.anchorMax().y});
        barRect.setSizeDelta({kTopBar.w - kit::kReferenceWidth, barRect.sizeDelta().y});
        barRect.setAnchoredPosition(
            {kTopBar.centerX() - kit::kReferenceWidth / 2, barRect.anchoredPosition().y});
        Image& plank = kit::image(bar, "ui/top_panel.svg");
        plank.setCover(true);
        plank.setMaxCoverZoom(1);
        infoPanels(up);

        GameObject& sound = kit::object(e, &up, "soundIcon", kSoundButton);
        kit::button(sound, "ui/btn_sound_on.svg").onClick().addListener([m] {
            if (!m) return;
            m->CheckSound(false);
            m->PlayClick();
        });
        manager->soundIcon = ref(sound);
        manager->soundOn = "ui/btn_sound_on.svg";
        manager->soundOff = "ui/btn_sound_off.svg";

        GameObject& back = kit::object(e, &up, "backButton", kBackButton);
        Button& backButton = kit::button(back, "ui/btn_back.svg");
        clicks(backButton, m);
        backButton.onClick().addListener([c] {
            if (c) c->Back();
        });

        flavourPanel(up);

        GameObject& change = kit::object(e, &up, "ChangeButton", kHighlightButton);
        Button& changeButton = kit::button(change, "ui/btn_highlight_off.svg");
        clicks(changeButton, m);
        highlighter->ChangeButton = ref(changeButton);
        highlighter->Statical = "ui/btn_highlight_off.svg";
        highlighter->selected = "ui/btn_highlight_on.svg";
        highlighter->isDugRandomizer = false;

        GameObject& star = kit::pinned(e, templates, "starTemplate", kStar, kPlayArea);
        kit::image(star, "bucket/star.svg");
        star.addComponent<DoStars>();
        manager->starTemplate = ref(star);
    }

    void productPicker() {
        GameObject& layerObject = layer("popProd_");
        manager->popProd_ = ref(layerObject);
        GameObject& selection = kit::filler(e, layerObject, "ProdectSelectionObject");
        selection.setActive(false);
        controller->ProdectSelectionObject = ref(selection);

        GameObject& panel = kit::pinned(e, &selection, "POP_OBJECT", kProductPanel, kDialogs);
        kit::image(panel, "ui/share_frame.svg", true);
        kit::group(panel, 0, false);
        auto& grid = panel.addComponent<GridLayoutGroup>();
        grid.padding = kProductGridPadding;
        grid.cellSize = kProductCell;
        grid.spacing = kProductSpacing;
        grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
        grid.constraintCount = 3;
        grid.childAlignment = TextAnchor::MiddleCenter;
        const Box panelBox{0, 0, kProductPanel.w, kProductPanel.h};
        GameObject& title = kit::object(e, &panel, "Title", kProductTitle, panelBox);
        title.addComponent<LayoutElement>().ignoreLayout = true;  // on the ribbon, not a cell
        kit::textSourceLine(title, "picker_choose_product", "Choose a product", kit::kBodySize,
                            kCream);
        panel.setActive(false);

        GameObject& toggle = kit::object(e, &selection, "popProducts", kProductsToggle);
        kit::button(toggle, "ui/btn_products_open.svg");
        auto& picker = toggle.addComponent<popProducts>();
        picker.POP_OBJECT = ref(panel);
        picker.Statical_sprite = "ui/btn_products_open.svg";
        picker.Selected_sprite = "ui/btn_products_close.svg";

        // The template is active under the inactive holder, so its copies are active.
        const Box cell{0, 0, kProductCell.x, kProductCell.y};
        GameObject& t = kit::object(e, templates, "callButton", cell);
        Button& b = kit::button(t, "ui/animal_button.svg");
        GameObject& icon = kit::object(e, &t, "ICO", kProductIcon, cell);
        Image& iconImage = kit::image(icon, "");
        iconImage.setPreserveAspect(true);
        GameObject& plate = kit::object(e, &t, "plate", kProductName, cell);
        kit::image(plate, "ui/toast.svg");
        kit::shade(plate);
        Text& name = kit::label(kit::filler(e, plate, "Name_Text"), "", kProductNameSize, kCream);
        // Two-line names get smaller, down to the smallest legible size.
        name.setBestFit(true, kMinLegibleFontSize, static_cast<int>(kProductNameSize));
        GameObject& lock = kit::object(e, &t, "Lock_Object", kProductLock, cell);
        kit::image(lock, "ui/lock.svg");
        auto& product = t.addComponent<callButton>();
        product.This_Call_Button = ref(b);
        product.ICO = ref(iconImage);
        product.Name_Text = ref(name);
        product.Lock_Object = ref(lock);
        picker.Call_Button_Template = ref(t);
    }

    void question() { manager->popADS_ = ref(buildQuestionDialog(e, *menu).gameObject()); }

    void createDialog() {
        GameObject& layerObject = layer("popup_");
        manager->popup_ = ref(layerObject);
        kit::group(layerObject, 0, false);
        auto& dialog = layerObject.addComponent<popupCreate>();
        GameObject& body = kit::filler(e, layerObject, "POP_Body");
        body.setActive(false);
        dialog.POP_Body = ref(body);
        kit::dim(e, body);
        kit::image(kit::pinned(e, &body, "window", kit::kDialogWindow, kDialogs),
                   "ui/popup_body.svg");

        GameObject& textLayer = kit::filler(e, body, "TEXT_layer");
        dialog.TEXT_layer = ref(textLayer);
        dialog.TEXT_layer_description = ref(localized(
            kit::pinned(e, &textLayer, "description", kit::kDialogText, kDialogs), "wantCreate",
            "Do you want to make something from milk?", kit::kBodySize, kBrown));

        GameObject& graphicLayer = kit::filler(e, body, "GRAPHIC_layer");
        dialog.GRAPHIC_layer = ref(graphicLayer);
        Image& icon = kit::image(kit::pinned(e, &graphicLayer, "ICO", kCreateIcon, kDialogs), "");
        icon.setPreserveAspect(true);
        dialog.GRAPHIC_layer_ICO = ref(icon);
        Text& name = kit::label(kit::pinned(e, &graphicLayer, "name", kCreateName, kDialogs), "",
                                kit::kTitleSize, kBrown);
        // A two-line name gets smaller, down to the smallest legible size.
        name.setBestFit(true, kMinLegibleFontSize, static_cast<int>(kit::kTitleSize));
        dialog.GRAPHIC_layer_name = ref(name);
        dialog.GRAPHIC_layer_description = ref(
            localized(kit::pinned(e, &graphicLayer, "description", kCreateText, kDialogs),
                      "openProduct", "Open the product for viewing ads?", kCreateTextSize, kBrown));

        dialog.Yes_Button = ref(kit::captionButton(e, body, "Yes_Button", kit::kDialogYes,
                                                   "ui/popup_button_yes.svg", "do", "Yes",
                                                   Box::screen(), kDialogs));
        dialog.Close_Button =
            ref(kit::captionButton(e, body, "Close_Button", kit::kDialogNo,
                                   "ui/popup_button_no.svg", "no", "No", Box::screen(), kDialogs));
    }

    void shareScreen() {
        GameObject& share = layer("share_");
        share.setActive(false);
        manager->share_ = ref(share);
        controller->shareMenu = ref(share);
        tweens->sharePopup = ref(share);
        kit::dim(e, share);

        // The captured region: centred pivot, scale 1, as the capture expects.
        GameObject& frame = kit::pinned(e, &share, "bg_share", kShareFrame, kDialogs);
        kit::image(frame, "ui/share_frame.svg");
        const Box picture = resultPictureBox(kShareFrame, timed);
        GameObject& animal = kit::object(e, &frame, "shareImage", picture, kShareFrame);
        Image& animalImage = kit::image(animal, "");
        animalImage.setPreserveAspect(true);
        controller->shareImage = ref(animalImage);
        GameObject& product = kit::object(e, &frame, "ShareImageICO", picture, kShareFrame);
        Image& productImage = kit::image(product, "");
        productImage.setPreserveAspect(true);
        product.setActive(false);
        manager->ShareImageICO = ref(productImage);

        auto& result = share.addComponent<textScoreOnShare>();
        result.thisText =
            ref(kit::label(kit::object(e, &frame, "thisText", kShareResult, kShareFrame), "",
                           kit::kResultSize, kBrown));
        // The ribbon's caption comes from the XML texts; English shows until the first frame.
        GameObject& caption = kit::object(e, &frame, "getText", kShareCaption, kShareFrame);
        result.getText = ref(kit::textSourceLabel(caption, "share_your_result", "Your result",
                                                  kit::kResultSize, kCream));
        if (const AnimalEntry* a = tables.animal(GlobalObserver::of(e).numeric_value))
            buildResultCard(e, share, frame, kShareFrame, a->id, a->icon, timed);

        Ref<Manager> m = ref(*manager);
        Ref<MainController> c = ref(*controller);
        Button& back =
            kit::button(kit::pinned(e, &share, "back", kShareBack, kDialogs), "ui/btn_back.svg");
        clicks(back, m);
        back.onClick().addListener([c] {
            if (c) c->Back();
        });
        Button& again = buildTryAgain(e, share, kTryAgain);
        clicks(again, m);
        again.onClick().addListener([c] {
            if (c) c->TryAgain();
        });
        Button& shareButton = kit::button(
            kit::pinned(e, &share, "shareButton", kShareButton, kDialogs), "ui/btn_share.svg");
        clicks(shareButton, m);
        shareButton.onClick().addListener([c] {
            if (c) c->Share();
        });
    }
};

}  // namespace

void addFlavour(popupHandler& flavours, selectedMilkType& button, const FlavourEntry& flavour) {
    button.thisType = static_cast<milkType>(flavour.tType);
    button.isStartLock = flavour.isStartLock;
    button.LockKey = flavour.LockKey;
    flavours.sMT.push_back(ref(button));

    ClassificationThisPOP c;
    c.tType = static_cast<milkType>(flavour.tType);
    c.bucketSprite = flavour.bucketSprite;
    c.splashList = flavour.splashList;
    c.needScale = flavour.needScale;
    flavours.classesForPOPUP.push_back(std::move(c));
}

void buildGameScene(Engine& engine, const ContentTables& tables) {
    GlobalObserver& globals = GlobalObserver::of(engine);
    if (!tables.animal(globals.numeric_value)) {
        engine.log().error("Game scene: there is no animal number " +
                           std::to_string(globals.numeric_value) + "; playing animal 1");
        globals.numeric_value = 1;
    }
    ensureSurvivors(engine, tables);
    ensureAdNetworkController(engine);

    kit::camera(engine, kCameraColor);

    GameObject& game = engine.createObject("Game");
    Scene s{engine, tables, globals.actual_type == type_game::timer};
    s.manager = &game.addComponent<Manager>();
    s.controller = &game.addComponent<MainController>();
    s.highlighter = &game.addComponent<DugsModeSelection>();
    s.machine = &game.addComponent<machineScript>();
    s.flavours = &game.addComponent<popupHandler>();
    s.tweens = &game.addComponent<MainSceneTweens>();

    GameObject& canvas = kit::canvas(engine);
    s.canvas = &canvas;
    GameObject& menu = kit::filler(engine, canvas, "gameMenu");
    s.menu = &menu;
    s.controller->gameMenu = ref(menu);
    GameObject& templates = kit::filler(engine, canvas, "Templates");
    templates.setActive(false);
    s.templates = &templates;

    // In the drawing order the Manager sets up again at start, the animal's layers aside.
    s.background();
    s.bucket();
    s.splashes();
    s.upperPanel();
    s.productPicker();
    s.question();
    s.createDialog();
    s.shareScreen();
}

}  // namespace bw
