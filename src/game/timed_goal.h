// The timed game's goal on screen: the level on the bar ("Level 3") with the moment a level is
// completed (the new number grows in over the play, a burst of sparks in the game's colours
// flies from it, the bar's readout pops), and the result card's heading, level reached and stars.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace bw {

class Engine;

// "Level 3" / "Уровень 3": the XML texts' `game_level` and the number.
std::string levelCaption(Engine& engine, int level);

// Follows the controller's level each frame: the first one is shown as it is, every later one
// is celebrated. The controller only counts; the "level" sound is its own.
class LevelReadout final : public Component {
    BW_COMPONENT(LevelReadout)

    static constexpr float kGrowSeconds = 0.45f;  // the banner growing in
    static constexpr float kHoldSeconds = 0.75f;  // fully shown
    static constexpr float kFadeSeconds = 0.35f;  // fading out
    static constexpr float kBurstSeconds = 0.8f;  // the sparks' flight
    static constexpr float kBurstReach = 430;     // canvas units a spark flies
    static constexpr float kReadoutPop = 1.35f;   // the bar readout's scale at the pop

    Ref<Text> readout;       // on the bar
    Ref<GameObject> banner;  // the big caption, inactive between celebrations
    Ref<Text> bannerText;
    Ref<CanvasGroup> bannerGroup;
    Ref<GameObject> burst;  // holds the sparks, inactive between celebrations
    std::vector<Ref<Image>> sparks;

    int shown() const { return shown_; }
    int celebrations() const { return celebrations_; }

    void visit(FieldVisitor& v) override;

  protected:
    void Start() override;
    void LateUpdate() override;

  private:
    void celebrate(int level);

    int shown_ = 0;  // the level on the bar; 0 before the first frame
    int celebrations_ = 0;
    std::vector<Vec2> homes_;  // the sparks' anchored positions at rest
};

// The timed result on the share card, written each time the share screen is shown: "Time's up"
// (or, after the last level, "All levels done!"), the level reached and its stars. The free
// mode hides the part.
class ResultSummary final : public Component {
    BW_COMPONENT(ResultSummary)

    static constexpr Color kUnearned{0.29f, 0.196f, 0.133f, 0.22f};  // a star not won: a shadow

    Ref<GameObject> timedPart;  // holder of the three, shown in the timed mode only
    Ref<Text> heading;
    Ref<Text> levelText;
    std::vector<Ref<Image>> stars;  // one per level

    void visit(FieldVisitor& v) override;

  protected:
    void OnEnable() override;
};

}  // namespace bw
