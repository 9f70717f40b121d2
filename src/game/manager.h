// The controller of the game scene: builds the chosen animal's layers in drawing order, runs the
// free-mode clock or the timed countdown with its labels, scores every stroke (by hand or by the
// machine) into the bucket, ends games, advances buckets and levels, throws the pooled milk
// splashes, and offers the sound switch and the click sound to the scene's buttons.
#pragma once

#include <string>
#include <vector>

#include "catalogue/animals.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/bucket_brim.h"
#include "globals/global_observer.h"

namespace bw {

// The milk a stroke sends from the pulled teat's tip into the bucket's mouth: a short stream in
// the flavour's colour that shows at once and fades (beside the falling splash). The stream's
// object carries its Image, with its pivot at its top edge; the stream is laid from `from` to
// the bucket's mouth, a little below the bucket's top edge and inside its sides.
class MilkStream final : public Component {
    BW_COMPONENT(MilkStream)

    static constexpr float kShowSeconds = 0.12f;  // fully there, then
    static constexpr float kFadeSeconds = 0.25f;  // fading out
    static constexpr float kMouthDepth = 0.12f;   // of the bucket's height, below its top
    static constexpr float kMouthInset = 0.2f;    // of its width, inside either side

    Ref<GameObject> bucket;
    std::vector<Color> flavourColors;  // by milkType; white past the end
    float width = 30;                  // canvas units

    // Pours from `from` (a world point) in the colour of `flavour`.
    void Pour(Vec3 from, int flavour);

    void visit(FieldVisitor& v) override {
        v.field("bucket", bucket);
        v.field("flavourColors", flavourColors);
        v.field("width", width);
    }
};

// A pool of copies of one template; an object is free while its own active flag is off.
class GOStack {
  public:
    GOStack() = default;
    // `size` copies made in the scene root, each deactivated and put under `parent` (if any),
    // keeping its world placement.
    GOStack(Engine& engine, GameObject* parent, const GameObject& templ, int size);

    // The first inactive object (left inactive), or a new copy in the template's active state.
    GameObject* Get();
    // Deactivates every object; tweens moving them are not stopped.
    void Reset();

    void visit(FieldVisitor& v) {
        v.field("parent", parent);
        v.field("template", templ);
        v.field("objects", objects);
    }

    Ref<GameObject> parent;
    Ref<GameObject> templ;  // the template ("template" is a keyword)
    std::vector<Ref<GameObject>> objects;

  private:
    Engine* engine_ = nullptr;
};

class Manager final : public Component {
    BW_COMPONENT(Manager)

    static Manager* instance(Engine& engine);
    static Manager* GetInstance(Engine& engine) { return instance(engine); }

    // The stored sound switch: 1 while the player has the game muted.
    static constexpr const char* kSoundKey = "sound";

    // Fills are fractions of a full bucket (the milk image's fill amount, 0 to 1).
    static constexpr float kFillPerStroke = 0.02f;
    static constexpr float kFillPerTestStroke = 0.2f;  // with isNeedEditorTest
    static constexpr float kFillDuration = 0.2f;       // seconds of a stroke's fill tween
    static constexpr float kFullThreshold = 0.99f;     // the fill at which a bucket is full
    static constexpr float kFillAfterFreeGame = 0.02f;
    static constexpr float kSplashFall = 0.5f;       // seconds of a splash's fall to y 0
    static constexpr float kSplashHideDelay = 0.3f;  // seconds from a throw to its hiding
    static constexpr int kSplashPoolSize = 10;       // splashes made at start

    bool mainScreen = true;
    Ref<GameObject> lockMachineObject;
    const calls* ActualCalls = nullptr;  // an entry of the catalogue, which outlives the scene
    Ref<Image> ShareImageICO;
    float timer = 0;
    std::string time;
    Ref<Text> timeText;
    Ref<GameObject> milkSplash;
    Ref<GameObject> milkSplashAll;
    Ref<GameObject> butcketIconFull;
    Ref<GameObject> bucketFull;  // carries the milk Image whose fill is the bucket's fill
    Ref<GameObject> soundIcon;   // carries the sound switch's Image
    std::string soundOn, soundOff;
    GOStack splashStack;
    std::vector<Ref<GameObject>> milks;
    Ref<GameObject> bucket_, bg_, splash_, upPanel_, share_, popProd_, popADS_, popup_;
    Ref<Button> machineButton;
    Ref<Text> counterText;
    Ref<Text> starsText;
    int levelNumeric = 1;
    float timerValue = 0;
    int countBucket = 0;
    int needCountBucket = 0;
    Levels actualLevel;
    bool hasActualLevel = false;  // actualLevel holds a record
    bool isNeedEditorTest = false;
    Ref<Image> backgroundImage;
    Ref<MilkStream> milkStream;
    Ref<BucketBrim> brim;  // the full bucket's flourish before the free game's question
    Ref<GameObject> starTemplate;
    int starts = 0;
    float score = 0;
    int massCountBucket = 0;
    float TempTime = 0, timerVal = 0;
    bool isTimerComplitedGame = false;

    type_game thisType() const;
    const std::vector<Levels>& levels() const;
    levelName actualLevelName() const;

    void setUpthisElement();
    void SetChoose();
    void ShowScreen(ScreenState currentScreen);
    void CleaThis();
    void CheckSound(bool isStart);
    // The pause flag (mainScreen): the dialogs and the product picker hold the clocks while up.
    void SetPause(bool paused) { mainScreen = paused; }
    // The product the free game's milk became: its picture shown on the share screen, its name
    // in the share sentence.
    void ChooseProduct(const calls& product);
    void PlayClick();
    // One stroke: `position` is the world point where the splash starts.
    void AddScore(Vec3 position, bool needSplash);
    Routine HideMilk();
    // The end of a free game, once the full bucket has brimmed over: the product picker, the
    // question, the fill left at 0.02 and the "result" sound.
    Routine EndFreeGame();
    bool endingFreeGame() const { return endingFreeGame_; }

    // The bucket's milk image (bucketFull's Image).
    Image* bucketImage() const;

    void visit(FieldVisitor& v) override;

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    int choose() const;
    // The chosen animal's catalogue entry; null without a catalogue or for a number outside it.
    const animalCall* getCall() const;
    // The screen controller's switch, or this controller's own part of it when there is none.
    void showMainScreen(ScreenState s);
    void playSound(const std::string& name, bool loop);
    void playRandom(const std::vector<std::string>& names);
    milkType flavour() const;
    // A copy of the star under the upper panel, flying off by itself.
    void spawnStar();
    void showClock(float seconds);
    // The level record for `levelNumeric`; false, after the error line, when there is none.
    bool loadLevel();

    bool endingFreeGame_ = false;  // the full bucket is brimming over
};

}  // namespace bw
