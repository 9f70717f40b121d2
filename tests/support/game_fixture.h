// An engine for the game's component tests: the UI system on the fake backend of the UI tests,
// a private settings store, a mixer with the game's synthesised sounds, a fixed device language,
// the fake rewarded-video SDK, a recording share sheet and clipboard, all registered as services
// the way the app registers the real ones.
#pragma once

#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/platform/device.h"
#include "engine/platform/language.h"
#include "engine/platform/rewarded_video.h"
#include "engine/platform/share_sheet.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui_fixture.h"

namespace bw::test {

class SettableLanguage final : public DeviceLanguage {
  public:
    SystemLanguage value = SystemLanguage::English;
    SystemLanguage systemLanguage() const override { return value; }
};

struct GameFixture : UiFixture {
    Prefs prefs = Prefs::inMemory(log);
    Mixer mixer{Mixer::kDefaultSampleRate, log};
    ClipCache clips{log};
    SettableLanguage language;
    FakeRewardedVideoSdk rewarded;
    FakeShareSheet shareSheet;
    FakeClipboard clipboard;

    GameFixture() {
        Services& s = engine.services();
        s.provide<Prefs>(prefs);
        s.provide<Mixer>(mixer);
        s.provide<ClipCache>(clips);
        s.provide<DeviceLanguage>(language);
        s.provide<RewardedVideoSdk>(rewarded);
        s.provide<ShareSheet>(shareSheet);
        s.provide<Clipboard>(clipboard);
        // Every picture of the game can be read, as in the game; the size stands in for all.
        backend.otherPictures = Vec2{1080, 1920};
    }
    ~GameFixture() {
        // Objects go while the services they use still exist.
        for (auto* roots : {&engine.sceneRoots(), &engine.survivorRoots()})
            while (!roots->empty())
                engine.destroyImmediate(*roots->back());
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // Frames until `seconds` of game time have passed (the fixed 1/60 s step).
    void wait(float seconds) { frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
};

}  // namespace bw::test
