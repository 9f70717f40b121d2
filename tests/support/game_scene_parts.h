// A small game scene for the catalogue, dialog, ad and screen tests: the Manager with its
// bucket, the catalogue (made by the game's survivor builder) with one animal and two products
// (cheese locked on a fresh install, butter not), the product picker, both dialogs, the flavour
// panel with plain milk and a locked raspberry milk, the machine, the screen controller with its
// share screen, and the rewarded videos. Everything is made in one build, so the fields are set
// before Awake.
#pragma once

#include "ads/show_reward_ad.h"
#include "catalogue/animals.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/flavours.h"
#include "game/machine.h"
#include "game/main_controller.h"
#include "game/manager.h"
#include "game/popups.h"
#include "game/products.h"
#include "presentation/main_scene_tweens.h"
#include "scenes/game_scene.h"
#include "scenes/survivors.h"
#include "support/game_fixture.h"

namespace bw::test {

// Handles to the scene that buildGameScene makes. The pointers own nothing: the engine owns the
// objects, so a handle is good only until its object is destroyed or the fixture goes away. They
// start null and are filled during the build.
struct GameSceneParts {
    Manager* manager = nullptr;
    Image* bucketFill = nullptr;  // the milk whose fill is the bucket's fill
    Animals* animals = nullptr;

    popProducts* picker = nullptr;
    Image* pickerImage = nullptr;
    GameObject* panel = nullptr;
    CanvasGroup* panelGroup = nullptr;

    // The popup's component and its canvas group share the outer object, while the layers and
    // buttons hang below createBody.
    popupCreate* create = nullptr;
    CanvasGroup* createGroup = nullptr;
    GameObject* createBody = nullptr;
    GameObject* textLayer = nullptr;
    GameObject* graphicLayer = nullptr;
    Text* graphicName = nullptr;
    Image* graphicIco = nullptr;
    Button* createYes = nullptr;
    Button* createClose = nullptr;

    // Here the canvas group is on questionBody and not beside the component, so hiding the body
    // leaves the component's own object active.
    popup* question = nullptr;
    Button* questionDo = nullptr;
    Button* questionClose = nullptr;
    Button* questionNo = nullptr;
    GameObject* questionBody = nullptr;
    CanvasGroup* questionGroup = nullptr;
    Text* questionText = nullptr;

    popupHandler* flavours = nullptr;
    Image* bucketPicture = nullptr;
    selectedMilkType* plain = nullptr;
    selectedMilkType* raspberry = nullptr;

    machineScript* machine = nullptr;
    MainController* screens = nullptr;
    GameObject* shareMenu = nullptr;
    GameObject* gameMenu = nullptr;
    GameObject* selection = nullptr;
    Image* shareImage = nullptr;
    Image* shareIco = nullptr;
    ShowRewardAd* ads = nullptr;

    // The product buttons the picker made, in list order.
    std::vector<callButton*> productButtons() const {
        // Inactive buttons count too, because the panel starts switched off. The template is not
        // among the results, since it lives under a separate parent.
        return panel->getComponentsInChildren<callButton>(true);
    }
};

// Makes a 100 by 100 child with picture and button on the same object; callers that need the
// object go through the returned button's gameObject(), as makeFlavour does.
inline Button& buttonOn(UiFixture& f, const std::string& name, GameObject& parent) {
    GameObject& o = f.box(name, parent, {}, {100, 100});
    o.addComponent<Image>();
    return o.addComponent<Button>();
}

// One cow; two products, cheese locked on a fresh install, butter not; plain milk and a raspberry
// milk locked on a fresh install.
inline ContentTables smallGameTables() {
    // The order of the lists matters: buildGameScene takes flavours by index, 0 for plain and 1
    // for raspberry, and tests that read productButtons() by position rely on cheese coming before
    // butter.
    ContentTables t;
    AnimalEntry cow;
    cow.number = 1;
    cow.id = "cow";
    cow.shareAnimalImage = "share/cow.svg";
    t.animals.push_back(cow);
    calls cheese;
    cheese.id = "cheese";
    cheese.Name_L18N_Key = "cheese";
    cheese.IF_Start_Lock = true;
    cheese.KEY_GLOBAL_LOCK = "cheese";
    cheese.KEY_GLOBAL_LOCK_NUMBER = 1;
    cheese.ICON_GAME = "products/cheese_big.svg";
    cheese.ICON_IN_POPUP = "products/cheese.svg";
    // Butter starts as a copy, so whatever is not overwritten below stays as for cheese, such as
    // the lock number 1. A field added to cheese above this line reaches butter as well.
    calls butter = cheese;
    butter.id = "butter";
    butter.Name_L18N_Key = "butter";
    butter.IF_Start_Lock = false;
    // Its own key, so that the two products do not share one lock.
    butter.KEY_GLOBAL_LOCK = "butter";
    butter.ICON_GAME = "products/butter_big.svg";
    butter.ICON_IN_POPUP = "products/butter.svg";
    t.products = {cheese, butter};
    FlavourEntry plain;
    plain.id = "plain";
    // The table holds the type as a plain int, hence the cast from the enum.
    plain.tType = static_cast<int>(milkType::standart);
    plain.bucketSprite = "bucket/plain.svg";
    plain.splashList = {"splash/plain1.svg"};
    plain.LockKey = "flavour_plain";
    FlavourEntry raspberry;
    raspberry.id = "raspberry";
    raspberry.tType = static_cast<int>(milkType::malin);
    raspberry.bucketSprite = "bucket/raspberry.svg";
    // Two splashes against one for plain, so the tables cover both a single picture and a choice
    // of several.
    raspberry.splashList = {"splash/r1.svg", "splash/r2.svg"};
    raspberry.needScale = true;
    raspberry.LockKey = "flavour_raspberry";
    raspberry.isStartLock = true;
    t.flavours = {plain, raspberry};
    return t;
}

// Builds the whole scene in one go and returns the handles. Since the components wake after the
// function passed to build has run, the wiring inside can go in any order that has the objects
// ready, but a field set after build returns is too late for Awake.
inline GameSceneParts buildGameScene(GameFixture& f) {
    const ContentTables tables = smallGameTables();
    GameSceneParts p;
    f.engine.build([&](Engine& e) {
        GameObject& canvas = f.canvas();

        // The catalogue as the game's survivor builder makes it, from a small table.
        buildCatalogue(e, tables);
        // buildCatalogue's result is not used here, so the component is searched for, with
        // inactive objects included.
        p.animals = e.findObjectOfType<Animals>(true);

        GameObject& managerObject = e.createObject("Manager");
        p.manager = &managerObject.addComponent<Manager>();
        GameObject& bucket = f.box("bucket", canvas, {}, {200, 200});
        p.bucketPicture = &bucket.addComponent<Image>();
        GameObject& milk = f.box("bucketFull", bucket, {}, {200, 200});
        p.bucketFill = &milk.addComponent<Image>();
        // The manager is given the object, while the handle above points at the Image on that same
        // object; a test can read the fill there.
        p.manager->bucketFull = milk;
        p.shareIco = &f.image("ShareImageICO", canvas, {}, {100, 100});
        // The share icon starts switched off, so a test can tell when something turns it on.
        p.shareIco->gameObject().setActive(false);
        p.manager->ShareImageICO = *p.shareIco;

        // Product picker: the toggle, its panel, and the button template out of sight.
        GameObject& toggle = f.box("popProducts", canvas, {}, {100, 100});
        p.pickerImage = &toggle.addComponent<Image>();
        // The picker gets no button field below, unlike the flavour handler with ActivePOPUp, so
        // the button has to sit on the same object.
        toggle.addComponent<Button>();
        p.picker = &toggle.addComponent<popProducts>();
        p.panel = &f.box("productPanel", canvas, {}, {600, 600});
        p.panelGroup = &p.panel->addComponent<CanvasGroup>();
        // Closed means both transparent and inactive here; a test of opening should look at the
        // group's alpha as well as at the panel's active state.
        p.panelGroup->setAlpha(0);
        p.panel->setActive(false);
        GameObject& templates = e.createObject("templates", &canvas);
        // An inactive parent keeps the template inactive in the scene whatever its own flag says,
        // so it neither draws nor takes clicks.
        templates.setActive(false);
        GameObject& templ = f.box("productButton", templates, {}, {100, 100});
        auto& cb = templ.addComponent<callButton>();
        // The clickable part is a child of the template, so a test that presses a product goes
        // through This_Call_Button and not through the product object itself.
        cb.This_Call_Button = buttonOn(f, "click", templ);
        cb.Name_Text = f.box("name", templ, {}, {100, 30}).addComponent<Text>();
        cb.ICO = f.image("ico", templ, {}, {50, 50});
        cb.Lock_Object = f.box("lock", templ, {}, {20, 20});
        p.picker->POP_OBJECT = *p.panel;
        p.picker->Call_Button_Template = templ;
        p.picker->Statical_sprite = "ui/products.svg";
        p.picker->Selected_sprite = "ui/products_open.svg";

        // The end-of-game / unlock popup.
        GameObject& createObject = f.box("popupCreate", canvas, {}, {500, 500});
        p.createGroup = &createObject.addComponent<CanvasGroup>();
        p.createGroup->setAlpha(0);
        // The popup's object stays active while closed, so transparency alone would still let it
        // catch clicks meant for what lies beneath; this turns that off.
        p.createGroup->setBlocksRaycasts(false);
        p.create = &createObject.addComponent<popupCreate>();
        p.createBody = &f.box("body", createObject, {}, {500, 500});
        p.textLayer = &f.box("text", *p.createBody, {}, {400, 100});
        p.graphicLayer = &f.box("graphic", *p.createBody, {}, {400, 100});
        p.graphicName = &f.box("name", *p.graphicLayer, {}, {300, 40}).addComponent<Text>();
        p.graphicIco = &f.image("ico", *p.graphicLayer, {}, {80, 80});
        // Both buttons belong to the body and not to the text or graphic layer, so they remain
        // when one layer is switched off in favour of the other.
        p.createYes = &buttonOn(f, "yes", *p.createBody);
        p.createClose = &buttonOn(f, "close", *p.createBody);
        p.create->POP_Body = *p.createBody;
        p.create->TEXT_layer = *p.textLayer;
        p.create->GRAPHIC_layer = *p.graphicLayer;
        p.create->GRAPHIC_layer_name = *p.graphicName;
        p.create->GRAPHIC_layer_ICO = *p.graphicIco;
        p.create->Yes_Button = *p.createYes;
        p.create->Close_Button = *p.createClose;

        // The yes/no question.
        GameObject& questionObject = f.box("popup", canvas, {}, {500, 300});
        p.question = &questionObject.addComponent<popup>();
        p.questionBody = &f.box("StatObj", questionObject, {}, {500, 300});
        p.questionGroup = &p.questionBody->addComponent<CanvasGroup>();
        p.questionText = &f.box("text", *p.questionBody, {}, {400, 100}).addComponent<Text>();
        p.questionDo = &buttonOn(f, "do", *p.questionBody);
        p.questionClose = &buttonOn(f, "close", *p.questionBody);
        p.questionNo = &buttonOn(f, "no", *p.questionBody);
        // Starts closed by switching off the body alone; the component sits on the parent and
        // still wakes with the rest of the scene.
        p.questionBody->setActive(false);
        p.question->StatObj = *p.questionBody;
        p.question->CG = *p.questionGroup;
        p.question->DescriptionText = *p.questionText;
        p.question->do_ = *p.questionDo;
        p.question->close_ = *p.questionClose;
        p.question->no_ = *p.questionNo;

        // Flavours: plain milk and a raspberry milk locked on a fresh install.
        GameObject& handler = e.createObject("popupHandler");
        p.flavours = &handler.addComponent<popupHandler>();
        // The same Image that sits on the manager's bucket, so a flavour change made through the
        // handler shows on the bucket the other tests look at.
        p.flavours->bucketImage = *p.bucketPicture;
        p.flavours->ActivePOPUp = buttonOn(f, "flavourToggle", canvas);
        p.flavours->spStatical = "ui/flavours.svg";
        p.flavours->spSelect = "ui/flavours_open.svg";
        // Makes one flavour button with its selected and lock marks, then hands it to addFlavour
        // together with its table entry. The marks are set first, so they are in place when
        // addFlavour runs. The returned pointer is to the component, which outlives the lambda.
        auto makeFlavour = [&](const FlavourEntry& flavour) {
            Button& b = buttonOn(f, flavour.id, canvas);
            auto& s = b.gameObject().addComponent<selectedMilkType>();
            s.selectedObject = f.box("selected", b.gameObject(), {}, {10, 10});
            s.lockObject = f.box("lock", b.gameObject(), {}, {10, 10});
            addFlavour(*p.flavours, s, flavour);
            return &s;
        };
        p.plain = makeFlavour(tables.flavours[0]);
        p.raspberry = makeFlavour(tables.flavours[1]);

        GameObject& machineObject = e.createObject("machine");
        p.machine = &machineObject.addComponent<machineScript>();

        // Screens: the game menu and the share screen with its captured region.
        GameObject& controller = e.createObject("MainController");
        p.screens = &controller.addComponent<MainController>();
        p.gameMenu = &f.box("gameMenu", canvas, {}, {1080, 1920});
        // Just the game menu is switched off; the share menu and the selection object are left
        // active, which is the state the screen controller wakes to.
        p.gameMenu->setActive(false);
        p.shareMenu = &f.box("shareMenu", canvas, {}, {1080, 1920});
        // The region has no handle of its own: it is the parent of shareImage, and at 300 by 200
        // it is larger than the 100 by 100 picture inside it.
        GameObject& region = f.box("bg_share", *p.shareMenu, {}, {300, 200});
        p.shareImage = &f.image("animal", region, {}, {100, 100});
        p.selection = &f.box("ProdectSelectionObject", canvas, {}, {100, 100});
        p.screens->gameMenu = *p.gameMenu;
        p.screens->shareMenu = *p.shareMenu;
        p.screens->shareImage = *p.shareImage;
        p.screens->ProdectSelectionObject = *p.selection;
        auto& sceneTweens = e.createObject("MainSceneTweens").addComponent<MainSceneTweens>();
        // The tweens and the screen controller refer to the same share menu object, so a change of
        // its active state or position by one is seen by the other.
        sceneTweens.sharePopup = *p.shareMenu;

        p.ads = &e.createObject("ShowRewardAd").addComponent<ShowRewardAd>();
    });
    // The build function has filled the handles by now, so they can be copied out; the tables were
    // needed only while it ran.
    return p;
}

}  // namespace bw::test
