/*
 * Shows progress in the timed mode, during play and on the result card. LevelReadout compares the
 * Manager's level with shown_ in LateUpdate, rewrites the caption on a change and calls
 * celebrate() for changes after the first. celebrate() starts tweens that run on by themselves and
 * switch the banner and the burst off when they end. ResultSummary keeps no state and reads the
 * Manager afresh each time it is enabled.
 */
#include "game/timed_goal.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/ui_tweens.h"
#include "game/manager.h"
#include "globals/global_observer.h"
#include "localization/text_source.h"

namespace bw {

std::string levelCaption(Engine& engine, int level) {
    return DLocalizationManager::Instance(engine).GetLocalText("game_level") + " " +
           std::to_string(level);
}

// --- LevelReadout ---------------------------------------------------------------------------

void LevelReadout::Start() {
    // homes_ runs parallel to sparks by index, so a missing spark still gets an entry; without it
    // the later sparks would take their neighbours' places.
    homes_.clear();
    for (const Ref<Image>& s : sparks) {
        const RectTransform* rect = s ? s->gameObject().rectTransform() : nullptr;
        homes_.push_back(rect ? rect->anchoredPosition() : Vec2{});
    }
}

void LevelReadout::LateUpdate() {
    const Manager* manager = Manager::instance(engine());
    if (!manager || manager->thisType() != type_game::timer) return;
    const int level = manager->levelNumeric;
    if (level == shown_) return;
    // Read before shown_ is overwritten. A level that jumps from 1 to 3 between two frames is
    // celebrated once, as 3.
    const bool first = shown_ == 0;
    shown_ = level;
    if (Text* t = readout.get()) t->setText(levelCaption(engine(), level));
    if (!first) celebrate(level);
}

// May start while an earlier celebration is still running: each part has its old tweens killed and
// its starting values set before new ones begin.
void LevelReadout::celebrate(int level) {
    ++celebrations_;
    if (Text* t = readout.get()) {
        GameObject& o = t->gameObject();
        tweens().kill(o.id());
        o.setLocalScale({kReadoutPop, kReadoutPop, 1});
        tweenScale(o, 1.0f, kGrowSeconds).setEase(Ease::OutBack);
    }
    if (GameObject* b = banner.get()) {
        tweens().kill(b->id());
        if (Text* t = bannerText.get()) t->setText(levelCaption(engine(), level));
        b->setActive(true);
        b->setLocalScale({0.2f, 0.2f, 1});
        tweenScale(*b, 1.0f, kGrowSeconds).setEase(Ease::OutBack);
        if (CanvasGroup* g = bannerGroup.get()) {
            // An old fade left running would dim the new banner and switch it off early.
            tweens().kill(g->id());
            g->setAlpha(1);
            // The fade waits 0.45 + 0.75 = 1.2 s and ends at 1.55 s, when the banner is switched
            // off.
            tweenFade(*g, 0, kFadeSeconds)
                .setDelay(kGrowSeconds + kHoldSeconds)
                .onComplete([ref = b->ref()] {
                    if (GameObject* o = ref.get()) o->setActive(false);
                });
        }
    }
    GameObject* holder = burst.get();
    if (!holder) return;
    holder->setActive(true);
    const std::size_t n = sparks.size();
    for (std::size_t i = 0; i < n; ++i) {
        Image* image = sparks[i].get();
        if (!image || i >= homes_.size()) continue;
        GameObject& o = image->gameObject();
        // Movement, scale and turn are tweened on the object and the fade on the image, so both
        // ids are cleared.
        tweens().kill(o.id());
        tweens().kill(image->id());
        // A ring, every other spark a little shorter, so the burst is not a perfect circle.
        const float angle = 6.2831853f * (static_cast<float>(i) + 0.25f) / static_cast<float>(n);
        // Even sparks fly 430 units, odd ones 430 * 0.72 = 309.6. With 8 sparks the first leaves
        // at 11.25 degrees and the others follow in steps of 45.
        const float reach = kBurstReach * (i % 2 ? 0.72f : 1.0f);
        const Vec2 home = homes_[i];
        // A spark caught in flight goes back to its home first, since the new flight is measured
        // from there.
        if (RectTransform* rect = o.rectTransform()) rect->setAnchoredPosition(home);
        o.setLocalScale({0.3f, 0.3f, 1});
        o.setLocalRotation({0, 0, 0});
        Color c = image->color();
        c.a = 1;
        image->setColor(c);
        tweenAnchorPos(o, home + Vec2{std::cos(angle), std::sin(angle)} * reach, kBurstSeconds)
            .setEase(Ease::OutCubic);
        tweenScale(o, 1.0f, kBurstSeconds * 0.5f);
        tweenLocalRotate(o, {0, 0, i % 2 ? 120.0f : -120.0f}, kBurstSeconds);
        // Fades over the second half of the flight, from 0.4 s to 0.8 s. The fades all end
        // together, so the last spark's callback can switch the holder off for the whole burst.
        auto fade = tweenFade(*image, 0, kBurstSeconds * 0.5f).setDelay(kBurstSeconds * 0.5f);
        if (i + 1 == n)
            fade.onComplete([ref = holder->ref()] {
                if (GameObject* h = ref.get()) h->setActive(false);
            });
    }
}

void LevelReadout::visit(FieldVisitor& v) {
    v.field("readout", readout);
    v.field("banner", banner);
    v.field("bannerText", bannerText);
    v.field("bannerGroup", bannerGroup);
    v.field("burst", burst);
    v.field("sparks", sparks);
    v.field("shown", shown_);
    v.field("celebrations", celebrations_);
}

// --- ResultSummary --------------------------------------------------------------------------

void ResultSummary::OnEnable() {
    const Manager* manager = Manager::instance(engine());
    const bool timed = GlobalObserver::of(engine()).actual_type == type_game::timer;
    if (GameObject* part = timedPart.get()) part->setActive(timed && manager);
    if (!timed || !manager) return;
    DLocalizationManager& texts = DLocalizationManager::Instance(engine());
    if (Text* t = heading.get())
        t->setText(texts.GetLocalText(manager->isTimerComplitedGame ? "share_all_levels"
                                                                    : "share_time_up"));
    if (Text* t = levelText.get()) t->setText(levelCaption(engine(), manager->levelNumeric));
    // Star i is lit while i is below starts: with 3 earned, stars 0, 1 and 2 turn white and the
    // others get the shadow colour.
    for (std::size_t i = 0; i < stars.size(); ++i)
        if (Image* star = stars[i].get())
            star->setColor(static_cast<int>(i) < manager->starts ? Color::white() : kUnearned);
}

void ResultSummary::visit(FieldVisitor& v) {
    v.field("timedPart", timedPart);
    v.field("heading", heading);
    v.field("levelText", levelText);
    v.field("stars", stars);
}

}  // namespace bw
