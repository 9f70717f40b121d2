// The ad overlay with the game's cards on the headless backend, as the app sets it up: the local
// networks on the engine's real clock, moved on before each frame's Updates, a scene canvas under
// the overlay, real rendering for captures.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/headless/headless_backend.h"
#include "engine/platform/local_ads.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_system.h"
#include "scenes/ad_cards.h"

namespace bw::test {

class OverlayFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        backend = makeHeadlessBackend({}, log, mixer);
        ASSERT_NE(backend, nullptr);
        ui = std::make_unique<UiSystem>(engine, backend->render(), queue);
        const AdClock clock = [this] { return engine.time().realTime; };
        Services& s = engine.services();
        LocalRewardedVideo& video = s.emplace<LocalRewardedVideo>(fill(), clock);
        LocalMobileAds& ads = s.emplace<LocalMobileAds>(fill(), clock);
        s.provide<RewardedVideoSdk>(video);
        s.provide<MobileAdsSdk>(ads);
        engine.addFrameHook(FramePhase::Update, [&video, &ads] {
            video.update();
            ads.update();
        });
        overlay = withCards() ? &buildAdOverlay(engine) : &AdOverlay::create(engine);
    }
    void TearDown() override {
        for (auto* roots : {&engine.sceneRoots(), &engine.survivorRoots()})
            while (!roots->empty())
                engine.destroyImmediate(*roots->back());
        ui.reset();
    }
    virtual LocalAdFill fill() const { return LocalAdFill::Filled; }
    // Without them, the engine's overlay alone: the mechanism with no parts to show.
    virtual bool withCards() const { return true; }

    LocalRewardedVideo& rewarded() { return *engine.services().get<LocalRewardedVideo>(); }
    LocalMobileAds& mobileAds() { return *engine.services().get<LocalMobileAds>(); }

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            engine.frame(1.0f / 60);
            // Input lasts for one frame; otherwise a tap would be delivered again.
            queue.clear();
        }
    }
    // Rounds to the nearest frame: 0.33 s is 19.8 frames, so 20 are run.
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    // A tap on the centre of an object, delivered by the next frame.
    void tap(const GameObject& o) {
        // Brings the layout up to date before the centre is read from it.
        ui->updateLayout();
        const Vec2 at = screenCenterOf(o);
        queue.pointers.push_back({PointerEvent::Type::Down, 0, at});
        queue.pointers.push_back({PointerEvent::Type::Up, 0, at});
    }
    GameObject& find(std::string_view path) {
        GameObject* o = engine.find(path, true);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // A missing object counts as inactive here and is no failure.
    bool active(std::string_view path) {
        GameObject* o = engine.find(path, true);
        return o && o->activeInHierarchy();
    }

    LogCapture capture;
    Log log{capture.sink()};
    Mixer mixer{48000, log};
    std::unique_ptr<HeadlessBackend> backend;
    Engine engine{log, 1};
    InputQueue queue;
    std::unique_ptr<UiSystem> ui;
    AdOverlay* overlay = nullptr;
};

}  // namespace bw::test
