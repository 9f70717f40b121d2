/*
 * Builds the game's scenes in a test engine and checks the result: the objects made for an animal
 * and mode, their drawing order and refs, and what strokes and the milking machine do. The
 * fixture's start() writes the animal and mode into the engine's GlobalObserver, registers the
 * scenes and loads the game scene, which is built from them. Tests then reach Manager,
 * MainController and the other shared objects through the engine. Many expectations are read from
 * the content tables, so they move with the table data. The last tests measure objects in screen
 * pixels, after a layout pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/sound_controller.h"
#include "catalogue/animals.h"
#include "engine/core/field_visitor.h"
#include "game/flavours.h"
#include "game/machine.h"
#include "game/main_controller.h"
#include "game/manager.h"
#include "game/teats.h"
#include "globals/global_observer.h"
#include "presentation/view_effects.h"
#include "scenes/game_scenes.h"
#include "share/native_features.h"
#include "support/game_fixture.h"
#include "support/game_tables.h"

namespace bw {
namespace {

using test::gameTables;

struct GameSceneFixture : test::GameFixture {
    // Loads the game scene for an animal and mode and runs its first frames.
    void start(int animal, type_game mode,
               std::shared_ptr<const ContentTables> tables = gameTables()) {
        ASSERT_TRUE(tables);
        // The animal and mode must be in the observer before the load, since loadSceneNow builds
        // the scene from them. The three frames after it let the new components start before a
        // test looks at them.
        GlobalObserver& g = GlobalObserver::of(engine);
        g.numeric_value = animal;
        g.actual_type = mode;
        registerGameScenes(engine.scenes(), std::move(tables));
        engine.scenes().loadSceneNow(kGameSceneIndex);
        frames(3);
    }
    std::vector<std::string> errorLines() const {
        std::vector<std::string> out;
        for (const auto& line : capture.lines)
            if (line.level == LogLevel::Error) out.push_back(line.text);
        return out;
    }
    // The names of the game menu's children, back to front.
    std::vector<std::string> menuOrder() {
        std::vector<std::string> names;
        for (const GameObject* child : MainController::instance(engine)->gameMenu->children())
            names.push_back(child->name());
        return names;
    }
};

TEST(GameScene, RegistersTheFourScenesInPlayingOrder) {
    LogCapture capture;
    Log log(capture.sink());
    Engine engine(log);
    ASSERT_TRUE(registerGameScenes(engine.scenes()));
    for (int index : {kConsentSceneIndex, kMenuSceneIndex, kSelectionSceneIndex, kGameSceneIndex})
        EXPECT_TRUE(engine.scenes().has(index)) << index;
    EXPECT_EQ(engine.scenes().sceneCount(), 4u);
    EXPECT_TRUE(capture.lines.empty());
}

TEST(GameScene, EveryAnimalInBothModesBuildsWithoutErrors) {
    const auto tables = gameTables();
    ASSERT_TRUE(tables);
    for (const AnimalEntry& animal : tables->animals) {
        for (type_game mode : {type_game::statical, type_game::timer}) {
            GameSceneFixture f;
            f.start(animal.number, mode);
            const std::string what = animal.id + (mode == type_game::timer ? " timed" : " free");
            EXPECT_EQ(f.errorLines(), std::vector<std::string>{}) << what;
            // Every teat of the animal is in play, and nothing of the templates is.
            EXPECT_EQ(f.engine.findObjectsOfType<DugController>().size(), animal.teatCount())
                << what;
            Manager* manager = Manager::instance(f.engine);
            ASSERT_NE(manager, nullptr) << what;
            EXPECT_EQ(manager->backgroundImage->picture(), animal.bg) << what;
            MainController* controller = MainController::instance(f.engine);
            const bool timed = mode == type_game::timer;
            EXPECT_EQ(controller->TimerInfoPanel->activeSelf(), timed) << what;
            EXPECT_EQ(controller->staticalInfoPanel->activeSelf(), !timed) << what;
            // The clock lives in the panel that is shown.
            EXPECT_TRUE(manager->timeText->gameObject().activeInHierarchy()) << what;
        }
    }
}

TEST(GameScene, TheBarsReadoutsFitTheirBoxesOnShadedPlates) {
    GameSceneFixture f;
    f.start(1, type_game::timer);
    Manager* manager = Manager::instance(f.engine);
    ASSERT_NE(manager, nullptr);
    for (Text* readout :
         {manager->timeText.get(), manager->counterText.get(), manager->starsText.get()}) {
        ASSERT_NE(readout, nullptr);
        const float height = readout->rectTransform().rect().h;
        // Rules out a box without height, for which a font size of 0 would match as well. The
        // expected size is the box height cut to a whole number, so a box 43.7 high needs size 43.
        EXPECT_GE(height, 1);
        EXPECT_EQ(readout->fontSize(), std::trunc(height)) << readout->gameObject().name();
        EXPECT_NE(readout->getComponent<FontFitter>(), nullptr);
    }
    // The plates behind them are darker at the foot than at the top.
    for (const char* plate : {"leftPlate", "rightPlate"}) {
        GameObject* o = manager->timeText->gameObject().parent()->findChild(plate);
        ASSERT_NE(o, nullptr) << plate;
        const Gradient* shade = o->getComponent<Gradient>();
        ASSERT_NE(shade, nullptr) << plate;
        EXPECT_LT(shade->blend(0).r, shade->blend(1).r);
        EXPECT_GT(shade->yMax, shade->yMin) << plate << " was drawn";
    }
}

TEST(GameScene, LayersAreDrawnAroundTheBucketInOrder) {
    GameSceneFixture f;
    f.start(1, type_game::statical);  // the cow: legs and body behind the bucket, udder in front
    // A layer whose peredBucket is true comes before bucket_ in this list and so is drawn behind
    // it; one with false comes after splash_. The popups stand near the end and so are drawn over
    // the layers.
    EXPECT_EQ(f.menuOrder(), (std::vector<std::string>{"bg_", "layer_0", "layer_1", "bucket_",
                                                       "splash_", "layer_2", "upPanel_", "popProd_",
                                                       "popADS_", "popup_", "share_"}));
}

TEST(GameScene, WithoutLayersBehindTheBucketTheBucketComesSecond) {
    // The edit is made on a copy, so what gameTables() hands out stays as it is. With the flag off
    // for each layer of the first animal, the bucket moves up to the place right after the
    // background.
    auto tables = std::make_shared<ContentTables>(*gameTables());
    for (AnimalLayerEntry& layer : tables->animals[0].layers)
        layer.peredBucket = false;
    GameSceneFixture f;
    f.start(1, type_game::statical, tables);
    EXPECT_EQ(f.menuOrder(), (std::vector<std::string>{"bg_", "bucket_", "splash_", "layer_0",
                                                       "layer_1", "layer_2", "upPanel_", "popProd_",
                                                       "popADS_", "popup_", "share_"}));
}

// Collects every empty ref of a component, by field path.
class EmptyRefs final : public FieldVisitor {
  public:
    std::vector<std::string> found;
    std::string prefix;

    void onObjectRef(std::string_view name, RefBase& ref) override { check(name, ref); }
    void onComponentRef(std::string_view name, RefBase& ref, std::string_view) override {
        check(name, ref);
    }
    void onList(std::string_view name, ListField& list) override {
        // The prefix is saved by value because elements may hold lists or records that lengthen
        // it, and it is put back for the fields that follow. An empty ref `a` in element 2 of a
        // list `items` inside a record `r` is reported as r.items[2].a.
        const std::string outer = prefix;
        for (std::size_t i = 0; i < list.size(); ++i) {
            prefix = outer + std::string(name) + "[" + std::to_string(i) + "].";
            list.visitElement(i, *this);
        }
        prefix = outer;
    }
    void onRecord(std::string_view name, RecordField& record) override {
        const std::string outer = prefix;
        prefix = outer + std::string(name) + ".";
        record.visit(*this);
        prefix = outer;
    }

  private:
    void check(std::string_view name, RefBase& ref) {
        if (!ref.getObject()) found.push_back(prefix + std::string(name));
    }
};

// Takes the object's components, then its children, depth first. Each component gets a new
// visitor, so its paths start with an empty prefix, and an entry reads object name, component
// type, field path, as in Game.DugsModeSelection.ActualDug. The name is not a full path, so two
// objects of one name can give equal entries.
void walk(GameObject& object, std::vector<std::string>& empty) {
    for (Component* c : object.components()) {
        EmptyRefs refs;
        c->visit(refs);
        for (const std::string& field : refs.found)
            empty.push_back(object.name() + "." + std::string(c->typeName()) + "." + field);
    }
    for (GameObject* child : object.children())
        walk(*child, empty);
}

TEST(GameScene, EveryRefOfEveryComponentIsSet) {
    for (type_game mode : {type_game::statical, type_game::timer}) {
        GameSceneFixture f;
        f.start(1, mode);
        std::vector<std::string> empty;
        // Objects that outlive a scene load, the animal catalogue among them, hang from the
        // survivor roots and would be missed by walking the scene roots alone.
        for (const auto* roots : {&f.engine.sceneRoots(), &f.engine.survivorRoots()})
            for (GameObject* root : *roots)
                walk(*root, empty);
        // Empty by design: the highlighted teat is picked when the random way starts.
        std::erase_if(empty, [](const std::string& s) {
            // No teat is highlighted before the first switch; an empty text source
            // reads the shared one.
            return s == "Game.DugsModeSelection.ActualDug" || s.ends_with("DLocalizeMe.textSource");
        });
        EXPECT_EQ(empty, std::vector<std::string>{});
    }
}

TEST(GameScene, LayerCopiesPointIntoThemselvesAndTheTemplatesStayApart) {
    GameSceneFixture f;
    f.start(1, type_game::statical);
    const auto teats = f.engine.findObjectsOfType<DugController>();
    ASSERT_EQ(teats.size(), 4u);
    GameObject& menu = *MainController::instance(f.engine)->gameMenu;
    // A set, so four entries at the end prove four different squirt objects; copies that shared
    // one would collapse into it. Together with the parent checks this shows that copying a layer
    // pointed each ref at the copy's own child and not at the template's.
    std::set<const GameObject*> squirts;
    for (DugController* teat : teats) {
        GameObject& o = teat->gameObject();
        EXPECT_TRUE(o.isChildOf(menu)) << o.name();
        ASSERT_TRUE(teat->spreyobj && teat->digVisualize && teat->digVisualizeIMG) << o.name();
        EXPECT_EQ(teat->spreyobj->parent(), &o);
        EXPECT_EQ(teat->digVisualize->parent(), &o);
        EXPECT_EQ(&teat->digVisualizeIMG->gameObject(), teat->digVisualize.get());
        squirts.insert(teat->spreyobj.get());
    }
    EXPECT_EQ(squirts.size(), 4u);

    // The catalogue's templates keep their own refs, outside the scene's game menu.
    const callObj& udder = Animals::Instance(f.engine)->This_List[0].AnimalObjects[2];
    EXPECT_FALSE(udder.peredBucket);
    EXPECT_FALSE(udder.obj->isChildOf(menu));
    const auto* templateTeat = udder.obj->children()[0]->getComponent<DugController>();
    ASSERT_NE(templateTeat, nullptr);
    // The reverse check: placing copies in the scene must not have turned the template's own ref
    // towards a copy, or later copies would start from a wrong one.
    EXPECT_EQ(templateTeat->spreyobj->parent(), &templateTeat->gameObject());
}

TEST(GameScene, SurvivorsAreBuiltOnceAcrossReloads) {
    GameSceneFixture f;
    f.start(1, type_game::statical);
    Animals* animals = Animals::Instance(f.engine);
    ASSERT_NE(animals, nullptr);
    // The second load replaces the first scene. The catalogue must be the same object afterwards,
    // and four teats, not eight, show that the old layers are gone.
    f.engine.scenes().loadSceneNow(kGameSceneIndex);
    f.frames(3);
    EXPECT_EQ(Animals::Instance(f.engine), animals);
    EXPECT_EQ(f.engine.findObjectsOfType<Animals>(true).size(), 1u);
    EXPECT_EQ(f.engine.findObjectsOfType<NativeFeatues>(true).size(), 1u);
    EXPECT_TRUE(NativeFeatues::inst(f.engine)->gameObject().survivesSceneLoad());
    EXPECT_EQ(f.engine.findObjectsOfType<DugController>().size(), 4u);
    EXPECT_EQ(f.errorLines(), std::vector<std::string>{});
}

// A stroke throws a splash of the chosen flavour; candy pieces land squashed, the rest at full
// size.
TEST(GameScene, AStrokeThrowsASplashOfTheFlavourAndCandyLandsSquashed) {
    GameSceneFixture f;
    f.start(1, type_game::statical);
    Manager* manager = Manager::instance(f.engine);
    popupHandler* flavours = popupHandler::Instance(f.engine);
    ASSERT_TRUE(manager && flavours);
    for (const std::string_view id : kMilkTypeNames) {
        SCOPED_TRACE(id);
        const FlavourEntry* flavour = gameTables()->flavour(id);
        ASSERT_NE(flavour, nullptr);
        // The flavour is selected by the number in its table entry, which ties the name list, the
        // table and milkType together: a wrong number would throw another flavour's picture. The
        // new splash is read from the end of `milks`.
        flavours->SetActualType(static_cast<milkType>(flavour->tType));
        manager->AddScore({540, 900, 0}, true);
        ASSERT_FALSE(manager->milks.empty());
        GameObject& splash = *manager->milks.back();
        const Image* picture = splash.getComponentInChildren<Image>(true);
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->picture().starts_with("bucket/splash_" + std::string(id) + "_"))
            << picture->picture();
        const Vec3 size = id == "mandms" ? Vec3{0.4f, 1, 0.8f} : Vec3{1, 1, 1};
        EXPECT_EQ(splash.localScale(), size);
        f.wait(1);  // the splash lands and hides
    }
}

// A stroke sounds from its flavour's list of the sound table: the animal's strokes for plain
// milk and juice, the fruit list for raspberry, the candy list for candy; nothing of another list.
TEST(GameScene, AStrokeSoundsFromItsFlavoursOwnList) {
    const auto tables = gameTables();
    ASSERT_TRUE(tables);
    GameSceneFixture f;
    f.start(1, type_game::statical);
    Manager* manager = Manager::instance(f.engine);
    popupHandler* flavours = popupHandler::Instance(f.engine);
    SoundController* sounds = SoundController::Instance(f.engine);
    ASSERT_TRUE(manager && flavours && sounds);
    const std::vector<std::string>& animal = tables->animals.front().DilinkList;
    const std::vector<std::string>& fruit = tables->sounds.fruitSNDList;
    const std::vector<std::string>& candy = tables->sounds.candlSNDList;
    const struct {
        milkType type;
        const std::vector<std::string>& own;
    } cases[] = {{milkType::standart, animal},
                 {milkType::malin, fruit},
                 {milkType::mandms, candy},
                 {milkType::juice, animal}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        sounds->StopAllSrc();
        flavours->SetActualType(c.type);
        manager->AddScore({540, 900, 0}, true);
        int own = 0;
        for (const auto* list : {&animal, &fruit, &candy})
            for (const std::string& name : *list)
                if (sounds->IsPlaying(name)) {
                    EXPECT_NE(std::find(c.own.begin(), c.own.end(), name), c.own.end()) << name;
                    // `own` in a case refers to one of the three vectors of the loop, so comparing
                    // addresses tells whether the hit came from the flavour's list. A playing name
                    // that is not in that list fails above, and the final count of 1 demands one
                    // sound, neither silence nor two.
                    own += list == &c.own;
                }
        EXPECT_EQ(own, 1);
        f.wait(1);
    }
}

// The parts the machine table marks shake while the machine works; the others stay still. The
// cups it puts on the teats after them shake too.
TEST(GameScene, TheMachineShakesThePartsItsTableMarks) {
    GameSceneFixture f;
    f.prefs.setString(machineScript::kKey, "False");  // unlocked
    f.start(1, type_game::statical);
    const auto& table = gameTables()->machineParts;
    // The table has to hold both kinds of part; otherwise one side of the comparison below would
    // never be tried.
    ASSERT_TRUE(std::any_of(table.begin(), table.end(), [](auto& p) { return p.isAnimation; }));
    ASSERT_TRUE(std::any_of(table.begin(), table.end(), [](auto& p) { return !p.isAnimation; }));
    Manager::instance(f.engine)->machineButton->press();
    f.wait(0.5f);
    machineScript* machine = machineScript::Instance(f.engine);
    ASSERT_TRUE(machine && machine->isStarted);
    const auto parts = machine->machineObject->children();
    // The machine's children are its table parts in table order, followed by one cup per teat.
    // That order lets the index decide: below table.size() the part's own flag says whether it
    // shakes, and from there on a cup is expected to.
    ASSERT_EQ(parts.size(), table.size() + 4);  // the cow's four teats
    for (std::size_t i = 0; i < parts.size(); ++i)
        EXPECT_EQ(f.engine.tweens().isTweening(parts[i]->id()),
                  i >= table.size() || table[i].isAnimation)
            << parts[i]->name();
}

TEST(GameScene, AnAnimalOutsideTheTablesPlaysTheFirstWithOneLine) {
    GameSceneFixture f;
    f.start(42, type_game::statical);
    // Besides the single error line, the fallback writes 1 back into the observer, so later
    // readers see the animal actually played and not 42.
    EXPECT_EQ(f.errorLines(), std::vector<std::string>{
                                  "Game scene: there is no animal number 42; playing animal 1"});
    EXPECT_EQ(GlobalObserver::of(f.engine).numeric_value, 1);
    EXPECT_EQ(f.engine.findObjectsOfType<DugController>().size(), 4u);
}

TEST(MenuScene, TheGlassGrowsPastItsSizeAndSettlesOnIt) {
    GameSceneFixture f;
    ASSERT_TRUE(gameTables());
    registerGameScenes(f.engine.scenes(), gameTables());
    f.engine.scenes().loadSceneNow(kMenuSceneIndex);
    GameObject* glass = f.engine.find("glassOfMilk");
    ASSERT_NE(glass, nullptr);
    // Out-back over 0.6 s peaks at 1.10 of the size at 0.35 s.
    float peak = 0;
    double peakTime = 0;
    // Sixty frames make one second at 60 frames a second, well past the 0.6 s of the growth, so
    // both the peak and the rest are seen. The strict comparison keeps the first frame of the
    // peak. The final size is compared exactly, as the tween must end on its target.
    for (int i = 0; i < 60; ++i) {
        f.frame();
        const float s = glass->localScale().x;
        if (s > peak) {
            peak = s;
            peakTime = f.engine.time().time;
        }
    }
    EXPECT_NEAR(peak, 1.10f, 0.01f);
    EXPECT_NEAR(peakTime, 0.35, 0.05);
    EXPECT_EQ(glass->localScale(), (Vec3{1, 1, 1}));
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

// The screen rectangle of a UI object: lower-left corner and size, y up.
Rect screenBox(const GameObject& o) {
    const auto c = o.rectTransform()->worldCorners();
    return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

// Pulls `teat` down until its stroke counts (it stays held): the frame of the stroke.
void strokeOn(GameSceneFixture& f, const GameObject& teat, Vec2 window) {
    const Vec2 at = screenCenterOf(teat);
    // A stroke shows as a new entry in `milks`, so the count before the pull is the mark to beat.
    // The pointer goes down by 0.6 % of the window height per frame, measured from the start
    // point: on 1920 pixels 11.52, 23.04 and so on to 115.2 at the tenth step. Stopping at once
    // lets callers examine the stroke's own frame. If no step counts, the function just returns,
    // so callers check `milks` themselves.
    const std::size_t before = Manager::instance(f.engine)->milks.size();
    f.down(0, at);
    f.frame();
    for (int i = 1; i <= 10 && Manager::instance(f.engine)->milks.size() == before; ++i) {
        f.move(0, {at.x, at.y - window.y * 0.006f * static_cast<float>(i)});
        f.frame();
    }
}

// Every teat of every animal, on every screen shape: a stroke's stream hangs from the teat's
// squirt point and its foot lies in the bucket's mouth, inside both its sides, a little below
// its rim.
TEST(GameScene, EveryTeatsStreamPoursIntoTheBucketsMouthOnEveryScreenShape) {
    const auto tables = gameTables();
    ASSERT_TRUE(tables);
    for (const Vec2 window : {Vec2{1080, 1920}, Vec2{1080, 2340}, Vec2{1440, 1920}}) {
        for (const AnimalEntry& animal : tables->animals) {
            GameSceneFixture f;
            // The window size has to be in place before the scene is built; the extra layout pass
            // then brings the rectangles read below up to date.
            f.backend.size = window;
            f.start(animal.number, type_game::statical);
            f.ui.updateLayout();
            Manager& m = *Manager::instance(f.engine);
            const Rect bucket = screenBox(*m.bucket_);
            const float inset = bucket.w * MilkStream::kMouthInset;
            // With y running upwards, the depth is taken off the top: for a bucket at 100 that is
            // 400 high, a depth of 0.1 would give 100 + 400 * 0.9 = 460. The inset narrows the
            // mouth by the same share of the width on both sides.
            const float rim = bucket.y + bucket.h * (1 - MilkStream::kMouthDepth);
            int n = 0;
            for (const DugController* dug : f.engine.findObjectsOfType<DugController>()) {
                const GameObject& teat = dug->gameObject();
                const std::string where = std::to_string(static_cast<int>(window.x)) + "x" +
                                          std::to_string(static_cast<int>(window.y)) + " " +
                                          animal.id + " " + teat.name();
                ++n;
                strokeOn(f, teat, window);
                // `n` counts the strokes so far and `milks` must match it: one new splash per
                // teat, with the earlier ones still in the list. A missed stroke ends the test
                // here, before the stream of a previous teat is measured by mistake.
                ASSERT_EQ(m.milks.size(), static_cast<std::size_t>(n)) << where;
                const GameObject& s = m.milkStream->gameObject();
                ASSERT_TRUE(s.activeInHierarchy()) << where;
                const Vec3 squirt = teat.findChild("squirt")->position();
                EXPECT_NEAR(s.position().x, squirt.x, 0.5f) << where;
                EXPECT_NEAR(s.position().y, squirt.y, 0.5f) << where;
                // The stream's origin sits on the squirt point, so its foot is one height below
                // that in its own space. transformPoint carries the foot through turn and scale,
                // so a slanted stream is measured at its real end.
                const Vec3 foot = s.transformPoint({0, -s.rectTransform()->rect().h, 0});
                EXPECT_GE(foot.x, bucket.x + inset - 0.5f) << where;
                EXPECT_LE(foot.x, bucket.x + bucket.w - inset + 0.5f) << where;
                EXPECT_NEAR(foot.y, rim, 0.5f) << where;
                // Released before the next teat, so that its pull begins with a press of its own.
                f.up(0, {squirt.x, squirt.y});
                f.frame();
            }
            EXPECT_GE(n, 2) << animal.id;
        }
    }
}

// The stream pours in the flavour's colour, and the stroke's splash falls until it is hidden,
// inside the bucket.
TEST(GameScene, AStreamPoursInItsFlavoursColourAndItsSplashDropsIntoTheBucket) {
    Color plain{}, juice{};
    for (const milkType flavour : {milkType::standart, milkType::juice}) {
        const std::string where = "flavour " + std::to_string(static_cast<int>(flavour));
        GameSceneFixture f;
        f.start(2, type_game::statical);  // the goat
        popupHandler::Instance(f.engine)->SetActualType(flavour);
        f.ui.updateLayout();
        GameObject* teat = f.engine.find("Canvas/gameMenu/layer_2/teat_1");
        ASSERT_NE(teat, nullptr);
        strokeOn(f, *teat, {1080, 1920});
        Manager& m = *Manager::instance(f.engine);
        ASSERT_EQ(m.milks.size(), 1u) << where;
        const Rect bucket = screenBox(*m.bucket_);
        const MilkStream& stream = *m.milkStream;
        const Color c = stream.gameObject().getComponent<Image>()->color();
        EXPECT_EQ(c.a, 1.0f) << where;
        // The colour table is indexed by the milkType number, so its entries must stand in the
        // enum's order.
        const Color expected = stream.flavourColors[static_cast<std::size_t>(flavour)];
        EXPECT_EQ(c.r, expected.r) << where;
        EXPECT_EQ(c.b, expected.b) << where;
        (flavour == milkType::juice ? juice : plain) = c;

        GameObject& splash = *m.milks.front();
        Vec3 last = splash.position();
        // The position is noted before each frame, so when the splash hides, `last` is the last
        // place it was seen at. Sixty frames is the limit; the check after the loop fails if it
        // ran out with the splash still showing.
        for (int i = 0; i < 60 && splash.activeSelf(); ++i) {
            last = splash.position();
            f.frame();
        }
        EXPECT_FALSE(splash.activeSelf()) << where;
        EXPECT_GT(last.x, bucket.x) << where;
        EXPECT_LT(last.x, bucket.x + bucket.w) << where;
        EXPECT_GT(last.y, bucket.y) << where;
        EXPECT_LT(last.y, bucket.y + bucket.h) << where;
    }
    // Plain milk pours near white, juice orange: each flavour its own colour.
    EXPECT_GT(plain.b, 0.8f);
    EXPECT_GT(juice.r - juice.b, 0.5f);
}

// The milking machine puts one cup on each teat of the animal in play, where the animal table
// has it, and leaves the bucket's milk in sight.
TEST(GameScene, TheMachinesCupsSitOnTheAnimalsTeatsAndLeaveTheMilkInSight) {
    const auto tables = gameTables();
    ASSERT_TRUE(tables);
    for (const AnimalEntry& animal : tables->animals) {
        GameSceneFixture f;
        f.start(animal.number, type_game::statical);
        f.ui.updateLayout();
        std::vector<const GameObject*> teats;
        for (const DugController* teat : f.engine.findObjectsOfType<DugController>())
            teats.push_back(&teat->gameObject());
        GameObject* body = f.engine.find("Canvas/gameMenu/upPanel_/machineObject", true);
        ASSERT_NE(body, nullptr);
        std::vector<const GameObject*> cups;
        for (const GameObject* part : body->children())
            if (part->name().rfind("cup_", 0) == 0) cups.push_back(part);
        // Cups and teats are paired by index below, so the counts must agree first, and the cups
        // must be made in the order in which the teats are found.
        ASSERT_EQ(cups.size(), teats.size()) << animal.id;
        const Rect bucket = screenBox(*Manager::instance(f.engine)->bucket_);
        for (std::size_t i = 0; i < cups.size(); ++i) {
            const Rect cup = screenBox(*cups[i]);
            const Rect teat = screenBox(*teats[i]);
            EXPECT_NEAR(cup.x + cup.w / 2, teat.x + teat.w / 2, 1) << animal.id << " cup " << i;
            // The cup has to span the teat's lower edge: with that edge at 500, a cup from 480 to
            // 530 passes, while one that starts at 505 or ends at 495 does not.
            EXPECT_GT(cup.y + cup.h, teat.y) << animal.id << " cup " << i << " on the teat's tip";
            EXPECT_LT(cup.y, teat.y) << animal.id << " cup " << i << " below the tip";
        }
        // No part of the machine lies over the lower four fifths of the bucket, where its milk
        // rises.
        const Rect milk{bucket.x, bucket.y, bucket.w, bucket.h * 0.8f};
        for (const GameObject* part : body->children()) {
            const Rect r = screenBox(*part);
            // Two boxes overlap when their spans cross on both axes. The comparisons are strict,
            // so a part that just touches passes: with a bucket from 100 to 500 the guarded zone
            // ends at 100 + 400 * 0.8 = 420, and a part whose lower edge is 420 is allowed.
            const bool overlaps = r.x < milk.x + milk.w && milk.x < r.x + r.w &&
                                  r.y < milk.y + milk.h && milk.y < r.y + r.h;
            EXPECT_FALSE(overlaps) << animal.id << " " << part->name();
        }
    }
}

}  // namespace
}  // namespace bw
