// The game controller, in the order of the file:
//   GOStack            the splash pool
//   lookups            the registered instance, the chosen mode, animal, level and flavour
//   start              Start, setUpthisElement (the layers in drawing order), SetChoose
//   screens and clocks ShowScreen, Update (free-mode clock, timed countdown), CleaThis
//   sound and product  CheckSound (the stored switch), ChooseProduct, PlayClick
//   scoring            AddScore (fill, full bucket, next bucket or level, end of game, splash),
//                      EndFreeGame (after the brim-over), HideMilk
//   fields             visit
#include "game/manager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "audio/sound_controller.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui_tweens.h"
#include "game/flavours.h"
#include "game/machine.h"
#include "game/main_controller.h"
#include "game/popups.h"
#include "game/teats.h"
#include "util/formats.h"
#include "util/instances.h"
#include "util/my_utils.h"

namespace bw {

// --- GOStack -----------------------------------------------------------------------------

GOStack::GOStack(Engine& engine, GameObject* parent_, const GameObject& templ_, int size)
    : parent(parent_), templ(templ_), engine_(&engine) {
    for (int i = 0; i < size; ++i) {
        GameObject& copy = engine.instantiate(templ_, nullptr);
        objects.emplace_back(copy);
        // The copy is switched off before it is attached to the parent, so it does not appear
        // there until a stroke uses it.
        copy.setActive(false);
        if (parent_) copy.setParent(parent_, true);
    }
}

// Returns an inactive copy without switching it on. Until the caller activates it, another call
// would hand out the same object. Entries whose object is gone are skipped.
GameObject* GOStack::Get() {
    for (const Ref<GameObject>& o : objects)
        if (o && !o->activeSelf()) return o.get();
    // Every splash is on screen: the pool grows for good.
    if (!engine_ || !templ) return nullptr;
    GameObject& copy = engine_->instantiate(*templ, nullptr);
    objects.emplace_back(copy);
    if (GameObject* p = parent.get()) copy.setParent(p, true);
    return &copy;
}

// Hides the copies but keeps them, so a pool that has grown stays at its larger size.
void GOStack::Reset() {
    for (const Ref<GameObject>& o : objects)
        if (o) o->setActive(false);
}

// --- Manager -----------------------------------------------------------------------------

Manager* Manager::instance(Engine& engine) {
    return registeredInstance<Manager>(engine);
}

void Manager::Awake() {
    // The first live controller stays; a second one neither replaces nor removes it.
    claimInstance(*this);
}

type_game Manager::thisType() const {
    return GlobalObserver::of(engine()).actual_type;
}

const std::vector<Levels>& Manager::levels() const {
    return GlobalObserver::of(engine()).levelList;
}

levelName Manager::actualLevelName() const {
    // getLN can throw std::invalid_argument for a number without a level name; loadLevel catches
    // that, this accessor lets it through.
    return GlobalObserver::getLN(levelNumeric);
}

int Manager::choose() const {
    return GlobalObserver::of(engine()).numeric_value;
}

// The chosen number counts from 1, so 1 gives index 0, while 0 gives -1 and thus null. The pointer
// leads into the catalogue's own vector and must not be kept across a change of that list.
const animalCall* Manager::getCall() const {
    Animals* animals = Animals::Instance(engine());
    if (!animals) return nullptr;
    const int index = choose() - 1;
    if (index < 0 || index >= static_cast<int>(animals->This_List.size())) return nullptr;
    return &animals->This_List[static_cast<std::size_t>(index)];
}

Image* Manager::bucketImage() const {
    GameObject* bucket = bucketFull.get();
    return bucket ? bucket->getComponent<Image>() : nullptr;
}

void Manager::playSound(const std::string& name, bool loop) {
    if (name.empty()) return;
    if (auto* s = SoundController::Instance(engine())) s->Play(name, loop);
}

void Manager::playRandom(const std::vector<std::string>& names) {
    if (const std::string* name = MyUtils::RandomElement(random(), names)) playSound(*name, false);
}

milkType Manager::flavour() const {
    const popupHandler* flavours = popupHandler::Instance(engine());
    return flavours ? flavours->thisType : milkType::standart;
}

// Going through MainController keeps its currentScreen and the share popup in step with this
// class. Without a controller the Manager's half of the switch still happens.
void Manager::showMainScreen(ScreenState s) {
    if (auto* screens = MainController::instance(engine()))
        screens->ShowScreen(s);  // passes the switch back to ShowScreen below
    else
        ShowScreen(s);
}

// Loads the record for levelNumeric, which the caller must set first. actualLevel and
// hasActualLevel are written on success alone, so after a failure they still hold the former
// level.
bool Manager::loadLevel() {
    const std::string name = "l" + std::to_string(levelNumeric);
    levelName wanted{};
    try {
        wanted = GlobalObserver::getLN(levelNumeric);
    } catch (const std::invalid_argument&) {
        log().error("Level information failed to parse: no level named " + name);
        return false;
    }
    const auto& list = levels();
    // The search goes by level name, not by position, so levelList may be in any order; of two
    // records with the same name the first wins.
    auto it = std::find_if(list.begin(), list.end(),
                           [wanted](const Levels& l) { return l.thisName == wanted; });
    if (it == list.end()) {
        log().error("Level information failed to parse: no level named " + name);
        return false;
    }
    actualLevel = *it;
    hasActualLevel = true;
    return true;
}

void Manager::Start() {
    // The stored switch is applied before the first sound, or a muted game would start "idle"
    // audibly.
    CheckSound(true);
    setUpthisElement();
    playSound("idle", true);
    if (GameObject* splash = milkSplash.get())
        splashStack = GOStack(engine(), milkSplashAll.get(), *splash, kSplashPoolSize);
    else
        log().error("Manager: no milk splash template is set; strokes will throw no splash");
    // Has to follow the creation of the pool: SetChoose ends in ShowScreen(GameScreen), which
    // resets splashStack. That call also clears mainScreen, without which Update would leave the
    // clocks standing.
    SetChoose();

    if (thisType() == type_game::timer) {
        if (!loadLevel()) return;
        log().info("restart mb");
        levelNumeric = 1;
        // Update counts this down and opens the share screen at 0 or below, so a level's time has
        // to be positive. ShowScreen leaves timerValue alone, which is why it is set separately
        // here and at each level change.
        timerValue = actualLevel.time;
        needCountBucket = static_cast<int>(actualLevel.BucketCount);
    }
}

void Manager::setUpthisElement() {
    GameObject* menu = nullptr;
    if (auto* screens = MainController::instance(engine())) menu = screens->gameMenu.get();
    // Without a screen controller the layers' own parent is the game menu.
    if (!menu && bg_) menu = bg_->parent();
    if (!menu) {
        log().error("Manager: the game menu holding the layers is missing; layers not ordered");
        return;
    }

    auto place = [](const Ref<GameObject>& layer, int index) {
        if (GameObject* o = layer.get()) o->setSiblingIndex(index);
    };
    int p = 0;
    if (GameObject* bg = bg_.get()) {
        bg->setSiblingIndex(0);
        p = bg->siblingIndex();
    }

    const animalCall* call = getCall();
    if (!call)
        log().error("Manager: animal number " + std::to_string(choose()) +
                    " has no entry in the animal catalogue; no animal layers are shown");
    // Copies the animal's layers of one kind into the menu from position next on, in catalogue
    // order, and returns the last position used. If nothing is copied it returns next - 1, so the
    // following layers close up without a gap.
    auto copyLayers = [&](bool peredBucket, int next) {
        if (!call) return next - 1;
        for (const callObj& layer : call->AnimalObjects) {
            if (layer.peredBucket != peredBucket || !layer.obj) continue;
            GameObject& copy = engine().instantiate(*layer.obj, menu, false);
            copy.setSiblingIndex(next++);
            copy.setActive(true);
        }
        return next - 1;  // the last position used
    };

    // With the background at 0, two layers of the first kind and three of the second, the copies
    // take 1 and 2, the bucket 3, the splash layer 4, the other copies 5 to 7, and the panels and
    // popups 8 to 12. Placing in rising order matters, since a later insertion further down would
    // shift what is already placed.
    const int q = copyLayers(true, p + 1);
    place(bucket_, q + 1);
    place(splash_, q + 2);
    const int r = copyLayers(false, q + 3) + 1;
    place(upPanel_, r);
    place(popProd_, r + 1);
    place(popADS_, r + 2);
    place(popup_, r + 3);
    place(share_, r + 4);

    if (auto* teats = DugsModeSelection::Instance(engine())) teats->AddedDugs();
}

// An animal without a catalogue entry keeps the scene's background and has no start sound, but the
// game screen still opens.
void Manager::SetChoose() {
    if (const animalCall* call = getCall()) {
        if (Image* bg = backgroundImage.get()) bg->setPicture(call->bg);
        playSound(call->startTrack, false);
    }
    showMainScreen(ScreenState::GameScreen);
}

// GameScreen also serves as the reset between two buckets. It empties the bucket, the free clock
// and the splashes, but leaves countBucket, massCountBucket, starts, levelNumeric and timerValue
// to the callers.
void Manager::ShowScreen(ScreenState currentScreen) {
    switch (currentScreen) {
        case ScreenState::ShareMenu:
            // Halts Update, so an expired countdown does not open the share screen again on the
            // next frame.
            mainScreen = true;
            playSound("share", false);
            break;
        case ScreenState::GameScreen:
            // This also ends a waiting EndFreeGame and the pending HideMilk routines. Their work
            // is therefore done here: the ending flag is cleared, since otherwise a later full
            // bucket would be ignored, and the splashes are hidden by the Reset below.
            stopAllRoutines();
            endingFreeGame_ = false;
            if (BucketBrim* b = brim.get()) b->Stop();
            if (Image* bucket = bucketImage()) {
                // A fill tween still running would overwrite the 0 set next.
                tweens().kill(bucket->id());
                bucket->setFillAmount(0);
            }
            timer = 0;
            score = 0;
            if (thisType() == type_game::statical)
                if (Text* label = timeText.get()) label->setText("00:00");
            splashStack.Reset();
            mainScreen = false;
            break;
        default:
            break;
    }
}

void Manager::showClock(float seconds) {
    time = formatClock(seconds);
    if (Text* label = timeText.get()) label->setText(time);
}

void Manager::Update() {
    if (mainScreen) return;
    const float dt = engine().time().deltaTime;
    if (thisType() == type_game::timer) {
        timerValue -= dt;
        showClock(timerValue);
        if (Text* counter = counterText.get())
            counter->setText(std::to_string(countBucket) + "|" + std::to_string(needCountBucket));
        if (Text* stars = starsText.get()) stars->setText(std::to_string(starts));
        if (timerValue <= 0) {
            timerValue = 0;
            // Running out of time leads to the same share screen as finishing the last level, but
            // without setting isTimerComplitedGame.
            showMainScreen(ScreenState::ShareMenu);
        }
    } else {
        timer += dt;
        showClock(timer);
    }
}

// Empties the bucket in mid-game without losing time. ShowScreen sets timer to 0, so a free game
// at 42 s is saved, reset and put back to 42; the label shows 00:00 until the next Update.
// ShowScreen is called directly, so MainController takes no part.
void Manager::CleaThis() {
    TempTime = timer;
    timerVal = timerValue;
    if (auto* machine = machineScript::Instance(engine())) machine->ExtrimStop();
    ShowScreen(ScreenState::GameScreen);
    timer = TempTime;
    timerValue = timerVal;
}

// With isStart true the stored switch is just applied; with false it is flipped and stored first.
// A stored 5 counts as muted, and a press then stores 0.
void Manager::CheckSound(bool isStart) {
    Prefs* prefs = engine().services().get<Prefs>();
    // Any stored value but 0 is muted, and a fresh install stores nothing until the first
    // press: not the stored booleans' rule (exactly 1, created on first read).
    const std::int32_t stored = prefs ? prefs->getInt(kSoundKey, 0) : 0;
    bool muted = stored != 0;
    if (!isStart) {
        muted = !muted;
        if (prefs) prefs->setInt(kSoundKey, muted ? 1 : 0);
    }
    if (GameObject* icon = soundIcon.get())
        if (auto* image = icon->getComponent<Image>())
            image->setPicture(muted ? soundOff : soundOn);
    if (auto* s = SoundController::Instance(engine())) s->SetMute(muted);
}

void Manager::ChooseProduct(const calls& product) {
    if (ShareImageICO) {
        ShareImageICO->gameObject().setActive(true);
        ShareImageICO->setPicture(product.ICON_GAME);
    }
    // The address is kept, not a copy, so the product must outlive its use here, as an entry of
    // the catalogue's Products_List does; a temporary would leave ActualCalls dangling.
    ActualCalls = &product;
}

void Manager::PlayClick() {
    playClick(engine());
}

// This just shows the star; the caller raises starts itself.
void Manager::spawnStar() {
    GameObject* star = starTemplate.get();
    GameObject* panel = upPanel_.get();
    if (!star || !panel) return;
    engine().instantiate(*star, panel, false).setActive(true);
}

// Handles one stroke in a fixed order: fill, then the outcome of a full bucket, then sound, splash
// and stream. With needSplash false the stroke still counts towards the bucket.
void Manager::AddScore(Vec3 position, bool needSplash) {
    Image* bucket = bucketImage();
    float filled = 0;
    if (bucket) {
        // The running fill is brought to its end first, so a quick second stroke counts in
        // full: after n strokes the fill is n x 0.02, whatever the pace.
        tweens().kill(bucket->id(), true);
        const float step = isNeedEditorTest ? kFillPerTestStroke : kFillPerStroke;
        // filled is read before this tween moves anything, so it holds the level left by earlier
        // strokes. With 0.04 standing, the stroke aims at 0.06 and filled is 0.04; a bucket
        // brought to the brim by one stroke is therefore scored by the next.
        tweenFillAmount(*bucket, std::min(1.0f, bucket->fillAmount() + step), kFillDuration);
        filled = bucket->fillAmount();  // the tween has not moved it yet
    }

    if (filled >= kFullThreshold && thisType() == type_game::statical) {
        // The bucket brims over for a moment first; strokes meanwhile only splash.
        if (!endingFreeGame_) {
            // Set before the routine starts, so that further strokes during the brim-over do not
            // start a second EndFreeGame. The machine is stopped too, as it would otherwise go on
            // milking into the full bucket.
            endingFreeGame_ = true;
            if (auto* machine = machineScript::Instance(engine())) machine->ExtrimStop();
            if (BucketBrim* b = brim.get()) b->BrimOver(static_cast<int>(flavour()));
            startRoutine(EndFreeGame());
        }
    } else if (filled >= kFullThreshold && thisType() == type_game::timer) {
        ++countBucket;
        ++massCountBucket;
        // With 3 buckets needed, the first and second just empty the bucket and the third leaves
        // this branch. The machine is not stopped here, so it carries on into the next bucket of
        // the level.
        if (countBucket < needCountBucket) {
            // The reset kills the tween started above and sets the fill to 0, so the stroke that
            // scores a bucket adds nothing to the new one.
            ShowScreen(ScreenState::GameScreen);
        } else if (levelNumeric < static_cast<int>(levels().size())) {
            playSound("level", false);
            ++starts;
            if (auto* machine = machineScript::Instance(engine())) machine->ExtrimStop();
            spawnStar();
            // Raised before loadLevel, which looks up the record by this number. Levels count from
            // 1: with 5 levels, level 4 still moves on to 5, and a full count on level 5 ends the
            // game.
            ++levelNumeric;
            if (!loadLevel()) return;
            // The new time replaces what was left of the old, so spare seconds are not carried
            // over.
            timerValue = actualLevel.time;
            countBucket = 0;
            needCountBucket = static_cast<int>(actualLevel.BucketCount);
            ShowScreen(ScreenState::GameScreen);
        } else {
            if (auto* machine = machineScript::Instance(engine())) machine->ExtrimStop();
            spawnStar();
            ++starts;
            // Both labels are written by hand because Update stops refreshing them once the share
            // screen sets mainScreen. countBucket is not cleared, so the counter ends on a full
            // count such as 3|3.
            if (Text* stars = starsText.get()) stars->setText(std::to_string(starts));
            isTimerComplitedGame = true;
            if (Text* counter = counterText.get())
                counter->setText(std::to_string(countBucket) + "|" +
                                 std::to_string(needCountBucket));
            showMainScreen(ScreenState::ShareMenu);
        }
    }

    if (!needSplash) return;

    const milkType type = flavour();
    if (type == milkType::malin || type == milkType::mandms) {
        if (const Animals* animals = Animals::Instance(engine()))
            playRandom(type == milkType::malin ? animals->fruitSNDList : animals->candlSNDList);
    } else if (const animalCall* call = getCall()) {
        playRandom(call->DilinkList);
    }

    // Taken after the bucket handling on purpose: a ShowScreen above has already hidden the old
    // splashes and stopped the routines, so this stroke's splash and its HideMilk survive the
    // reset.
    GameObject* splash = splashStack.Get();
    if (!splash) return;
    milks.emplace_back(*splash);
    auto* flavours = popupHandler::Instance(engine());
    Image* image = splash->getComponent<Image>();
    if (!image) image = splash->getComponentInChildren<Image>(true);
    if (image && flavours) image->setPicture(flavours->getSplash());
    const bool scaled = flavours && flavours->needScaleSplash();
    splash->setLocalScale(scaled ? Vec3{0.4f, 1, 0.8f} : Vec3{1, 1, 1});
    splash->setActive(true);
    // A reused splash may still be falling from its last throw.
    tweens().kill(splash->id());
    splash->setPosition(position);
    tweenMoveY(*splash, 0, kSplashFall);
    // One routine is started per splash thrown, which lets HideMilk hide one active splash without
    // being told which.
    startRoutine(HideMilk());
    if (MilkStream* stream = milkStream.get()) stream->Pour(position, static_cast<int>(type));
}

// Second half of a free game's end, begun in AddScore: after the brim-over it opens the product
// picker. A switch to GameScreen during the wait stops it before anything is shown.
Routine Manager::EndFreeGame() {
    co_await WaitForSeconds{BucketBrim::kSeconds};
    endingFreeGame_ = false;
    if (auto* screens = MainController::instance(engine())) screens->ShowProductSelection(true);
    if (auto* offer = popupCreate::Instance(engine())) offer->Initialize_endGame();
    if (Image* bucket = bucketImage()) {
        tweens().kill(bucket->id());
        // kFillAfterFreeGame has to stay below kFullThreshold: the ending flag is already cleared,
        // so the next stroke would otherwise end the game again.
        bucket->setFillAmount(kFillAfterFreeGame);
    }
    playSound("result", false);
}

Routine Manager::HideMilk() {
    co_await WaitForSeconds{kSplashHideDelay};
    GameObject* shown = nullptr;
    // Looks for the first splash in milks that is still on screen, which need not be the one this
    // routine was started for. If none is active, nothing is hidden and no sound follows.
    for (const Ref<GameObject>& m : milks) {
        if (m && m->activeSelf()) {
            shown = m.get();
            break;
        }
    }
    if (!shown) co_return;
    // The fall is ended before the object goes back to the pool, so that it is not moved while
    // inactive.
    tweens().kill(shown->id());
    shown->setActive(false);
    const milkType type = flavour();
    // The flavour is tested first, so a random number is drawn for these two flavours alone; about
    // three in ten of their splashes then get a bucket sound.
    if ((type == milkType::malin || type == milkType::mandms) && random().value() < 0.3f)
        if (const Animals* animals = Animals::Instance(engine()))
            playRandom(animals->bucketSNDList);
}

void Manager::visit(FieldVisitor& v) {
    v.field("mainScreen", mainScreen);
    v.field("lockMachineObject", lockMachineObject);
    // The pointer is stored as the product's name key and looked up again on reading. An empty key
    // means no product; an unknown one returns false and leaves ActualCalls as it was.
    v.textField(
        "ActualCalls", [this] { return ActualCalls ? ActualCalls->Name_L18N_Key : std::string(); },
        [this](std::string_view key) {
            if (key.empty()) {
                ActualCalls = nullptr;
                return true;
            }
            if (const Animals* animals = Animals::Instance(engine()))
                for (const calls& c : animals->Products_List)
                    if (c.Name_L18N_Key == key) {
                        // The first match is taken, so keys must be unique in Products_List, and
                        // that list must not be resized while this pointer is in use.
                        ActualCalls = &c;
                        return true;
                    }
            return false;
        });
    v.field("ShareImageICO", ShareImageICO);
    v.field("timer", timer);
    v.field("time", time);
    v.field("timeText", timeText);
    v.field("milkSplash", milkSplash);
    v.field("milkSplashAll", milkSplashAll);
    v.field("butcketIconFull", butcketIconFull);
    v.field("bucketFull", bucketFull);
    v.field("soundIcon", soundIcon);
    v.field("soundOn", soundOn);
    v.field("soundOff", soundOff);
    v.field("splashStack", splashStack);
    v.field("milks", milks);
    v.field("bucket_", bucket_);
    v.field("bg_", bg_);
    v.field("splash_", splash_);
    v.field("upPanel_", upPanel_);
    v.field("share_", share_);
    v.field("popProd_", popProd_);
    v.field("popADS_", popADS_);
    v.field("popup_", popup_);
    v.field("machineButton", machineButton);
    v.field("counterText", counterText);
    v.field("starsText", starsText);
    v.field("levelNumeric", levelNumeric);
    v.field("timerValue", timerValue);
    v.field("countBucket", countBucket);
    v.field("needCountBucket", needCountBucket);
    // Presents a Levels value as a nested record. It holds a reference, so values read through it
    // land in actualLevel itself, and it must not outlive this call.
    struct LevelRecord final : RecordField {
        Levels& l;
        explicit LevelRecord(Levels& level) : l(level) {}
        void visit(FieldVisitor& fv) override {
            visitEnum(fv, "thisName", l.thisName);
            fv.field("time", l.time);
            fv.field("BucketCount", l.BucketCount);
        }
    } level(actualLevel);
    v.field("actualLevel", static_cast<RecordField&>(level));
    v.field("hasActualLevel", hasActualLevel);
    v.field("isNeedEditorTest", isNeedEditorTest);
    v.field("backgroundImage", backgroundImage);
    v.field("starTemplate", starTemplate);
    v.field("milkStream", milkStream);
    v.field("brim", brim);
    v.field("endingFreeGame", endingFreeGame_);
    v.field("starts", starts);
    v.field("score", score);
    v.field("massCountBucket", massCountBucket);
    v.field("TempTime", TempTime);
    v.field("timerVal", timerVal);
    v.field("isTimerComplitedGame", isTimerComplitedGame);
}

// Stretches one image from the teat to the bucket's mouth and lets it fade. The same object is
// reused for each stroke, so a new one replaces a stream still showing.
void MilkStream::Pour(Vec3 from, int flavour) {
    GameObject& self = gameObject();
    Image* image = getComponent<Image>();
    const GameObject* target = bucket.get();
    const RectTransform* targetRect = target ? target->rectTransform() : nullptr;
    if (!image || !targetRect || !self.rectTransform()) return;
    const auto corners = targetRect->worldCorners();  // lower-left first, y up
    const float left = corners[0].x, right = corners[2].x;
    const float top = corners[2].y, bottom = corners[0].y;
    const float inset = (right - left) * kMouthInset;
    // The foot is kept inside the rim: for a bucket from x 100 to 300 with an inset of 20, a
    // stroke at 90 aims at 120 and one at 200 falls straight down. std::clamp needs its low bound
    // not above the high one, so kMouthInset must not exceed 0.5.
    const Vec2 mouth{std::clamp(from.x, left + inset, right - inset),
                     top - (top - bottom) * kMouthDepth};
    const Vec2 run = mouth - Vec2{from.x, from.y};
    const float length = run.length();
    // Written as a negation so that a NaN length is refused along with zero.
    if (!(length > 0)) return;
    const GameObject* parent = self.parent();
    const float scale = parent ? parent->lossyScale().y : 1.0f;
    self.setPosition({from.x, from.y, from.z});
    // The stream hangs from its top: turned so that its foot lies on the mouth.
    self.setLocalRotation({0, 0, std::atan2(run.x, -run.y) * kRad2Deg});
    // The length is measured in world units but the size is set in the parent's, hence the
    // division: 300 under a parent scaled 1.5 becomes 200.
    self.rectTransform()->setSizeDelta({width, length / (scale > 0 ? scale : 1.0f)});
    // A flavour number outside flavourColors falls back to white.
    Color c = flavour >= 0 && static_cast<std::size_t>(flavour) < flavourColors.size()
                  ? flavourColors[static_cast<std::size_t>(flavour)]
                  : Color::white();
    c.a = 1;
    // The last stroke's fade must end first, or it would go on lowering the alpha of the new
    // stream.
    tweens().kill(image->id());
    image->setColor(c);
    self.setActive(true);
    c.a = 0;
    // Colour and target differ in alpha alone, so the stream keeps its tint while fading. The
    // object stays active afterwards, fully transparent.
    tweenColor(*image, c, kFadeSeconds).setDelay(kShowSeconds).setEase(Ease::InQuad);
}

}  // namespace bw
