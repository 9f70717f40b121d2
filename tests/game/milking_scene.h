// A small game scene for the milking tests: the game menu with its layers, the game's catalogue
// and sound player (the survivors' builder), the controller wired to bucket, labels and splash
// template, and helpers for strokes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/sound_controller.h"
#include "catalogue/animals.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/machine.h"
#include "game/manager.h"
#include "game/teats.h"
#include "globals/global_observer.h"
#include "scenes/survivors.h"
#include "support/game_fixture.h"
#include "support/game_tables.h"

namespace bw::test {

struct MilkingScene : GameFixture {
    GameObject& root = canvas("Canvas");
    GameObject& menu = box("gameMenu", root, {0, 0}, {1080, 1920});
    Animals* animals = nullptr;
    Manager* manager = nullptr;
    SoundController* sounds = nullptr;
    Image* bucket = nullptr;
    Text* timeText = nullptr;
    Text* counterText = nullptr;
    Text* starsText = nullptr;
    GameObject* splashTemplate = nullptr;
    GameObject* splashLayer = nullptr;

    // Layers made by the scene before the controller orders them; deliberately out of order.
    GameObject& share = box("share_", menu, {}, {10, 10});
    GameObject& popup = box("popup_", menu, {}, {10, 10});
    GameObject& upPanel = box("upPanel_", menu, {}, {10, 10});
    GameObject& bucketLayer = box("bucket_", menu, {}, {10, 10});
    GameObject& popADS = box("popADS_", menu, {}, {10, 10});
    GameObject& bg = box("bg_", menu, {}, {10, 10});
    GameObject& popProd = box("popProd_", menu, {}, {10, 10});
    GameObject& splash = box("splash_", menu, {}, {10, 10});

    // The game's own catalogue and sound player, made by the game's survivor builder from the
    // game's tables; the tests give the cow the layers they need.
    std::shared_ptr<const ContentTables> tables = gameTables();

    MilkingScene() {
        engine.build([&](Engine& e) {
            buildCatalogue(e, *tables);
            buildSoundPlayer(e, *tables);
        });
        animals = engine.findObjectOfType<Animals>(true);
        sounds = engine.findObjectOfType<SoundController>(true);
        animals->This_List[0].AnimalObjects.clear();
    }

    // The cow's stroke sounds and the flavours' lists, as the tables give them.
    const std::vector<std::string>& cowStrokes() const { return tables->animals[0].DilinkList; }
    bool playingAny(const std::vector<std::string>& names) const {
        for (const std::string& name : names)
            if (sounds->IsPlaying(name)) return true;
        return false;
    }

    // A layer template of the animal, inactive until the controller copies it.
    GameObject& layer(const std::string& name, bool peredBucket) {
        GameObject& t = engine.createObject(name);
        t.setActive(false);
        animals->This_List[0].AnimalObjects.push_back({t.ref(), peredBucket});
        return t;
    }

    // The controller with its fields; Start runs with the next frame.
    Manager& makeManager(type_game mode) {
        GlobalObserver::of(engine).actual_type = mode;
        Image& fill = image("milk", bucketLayer, {0, 0}, {100, 100});
        bucket = &fill;
        timeText = &box("time", upPanel, {}, {100, 40}).addComponent<Text>();
        counterText = &box("counter", upPanel, {}, {100, 40}).addComponent<Text>();
        starsText = &box("stars", upPanel, {}, {100, 40}).addComponent<Text>();
        splashLayer = &box("splashes", splash, {}, {1080, 1920});
        splashTemplate = &engine.createObject("splashTemplate");
        splashTemplate->addComponent<Image>();
        splashTemplate->setActive(false);

        Manager& m = engine.createObject("Manager").addComponent<Manager>();
        m.bg_ = bg;
        m.bucket_ = bucketLayer;
        m.splash_ = splash;
        m.upPanel_ = upPanel;
        m.popProd_ = popProd;
        m.popADS_ = popADS;
        m.popup_ = popup;
        m.share_ = share;
        m.bucketFull = fill.gameObject();
        m.timeText = *timeText;
        m.counterText = *counterText;
        m.starsText = *starsText;
        m.milkSplash = *splashTemplate;
        m.milkSplashAll = *splashLayer;
        manager = &m;
        return m;
    }

    // Strokes by hand, each given the time to finish its fill tween.
    void strokes(int n, bool wait = true) {
        for (int i = 0; i < n; ++i) {
            manager->AddScore({100, 900, 0}, true);
            if (wait) frames(13);
        }
    }

    std::vector<std::string> childNames(const GameObject& parent) const {
        std::vector<std::string> out;
        for (GameObject* c : parent.children())
            out.push_back(c->name());
        return out;
    }
    int activeSplashes() const {
        int n = 0;
        for (const auto& o : manager->splashStack.objects)
            n += o && o->activeSelf();
        return n;
    }
};

}  // namespace bw::test
