/*
 * Runs the typed UI tweens on a real engine with fixed frame steps and checks the values they
 * leave on images, labels, groups and transforms. Each table case starts its tweens on a fresh
 * scene, lets the frames pass, then checks the result and that no tween is still active. The
 * remaining tests stop tweens midway, by killing them through the id of their target or by
 * destroying the target. A component and its game object count as separate targets there.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "ui_fixture.h"

namespace bw::test {
namespace {

struct Scene : UiFixture {
    // The members build on each other in this order: root, then the image on it, then the image's
    // object. The group sits on the root, so its fade is separate from the image's own alpha.
    GameObject& root = canvas();
    Image& img = image("Bucket", root, {0, 0}, {100, 100});
    GameObject& obj = img.gameObject();
    CanvasGroup& group = root.addComponent<CanvasGroup>();
    // Steps whole frames of 1/60 s and goes 0.05 s, about three frames, past the asked time, so
    // rounding in the summed steps can't leave a tween just short of its end.
    void run(float seconds) {
        for (float t = 0; t < seconds + 0.05f; t += 1.0f / 60)
            frame();
    }
};

struct TweenCase {
    const char* name;
    // Runs before the first frame. The tweens it starts, delays included, must end within the one
    // second the test allows; the longest here takes 0.9.
    std::function<void(Scene&)> start;
    std::function<void(Scene&)> check;
};

class TypedTween : public ::testing::TestWithParam<TweenCase> {};

TEST_P(TypedTween, EndsAtItsValue) {
    const TweenCase& c = GetParam();
    Scene s;
    c.start(s);
    s.run(1);
    c.check(s);
    // A finished tween has to leave the engine's list, not just stop changing its value.
    EXPECT_EQ(s.engine.tweens().activeCount(), 0u) << c.name;
}

// Compares by component with a small tolerance, since the values come from many float steps and
// from transform arithmetic.
void near3(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypedTween,
    ::testing::Values(
        TweenCase{"fill amount",
                  [](Scene& s) {
                      s.img.setFillAmount(0.5f);
                      tweenFillAmount(s.img, 0.52f, 0.2f);
                  },
                  [](Scene& s) { EXPECT_FLOAT_EQ(s.img.fillAmount(), 0.52f); }},
        TweenCase{"fill amount stays within 0..1",
                  [](Scene& s) { tweenFillAmount(s.img, 1.3f, 0.5f); },
                  [](Scene& s) { EXPECT_FLOAT_EQ(s.img.fillAmount(), 1); }},
        TweenCase{"colour",
                  [](Scene& s) {
                      tweenColor(s.img, {1, 0, 0, 0.5f}, 0.5f);
                  },
                  [](Scene& s) { EXPECT_EQ(s.img.color(), Color(1, 0, 0, 0.5f)); }},
        TweenCase{"fade keeps the colour",
                  [](Scene& s) {
                      // Three different channel values, so a fade that touched more than alpha
                      // would show.
                      s.img.setColor({0.2f, 0.4f, 0.6f, 1});
                      tweenFade(s.img, 0, 0.3f);
                  },
                  [](Scene& s) { EXPECT_EQ(s.img.color(), Color(0.2f, 0.4f, 0.6f, 0)); }},
        TweenCase{"fade of a label",
                  [](Scene& s) {
                      Text& t = s.box("Label", s.root, {0, 0}, {10, 10}).addComponent<Text>("x");
                      tweenFade(t, 0.25f, 0.3f);
                  },
                  [](Scene& s) {
                      // The check gets only the scene, so it finds the label again by name.
                      EXPECT_FLOAT_EQ(s.root.findChild("Label")->getComponent<Text>()->alpha(),
                                      0.25f);
                  }},
        TweenCase{"canvas group fade", [](Scene& s) { tweenFade(s.group, 0, 0.2f); },
                  [](Scene& s) { EXPECT_FLOAT_EQ(s.group.alpha(), 0); }},
        TweenCase{"world move",
                  [](Scene& s) {
                      tweenMove(s.obj, {100, 200, 0}, 0.5f);
                  },
                  [](Scene& s) {
                      near3(s.obj.position(), {100, 200, 0}, "position");
                  }},
        TweenCase{"world move of y only", [](Scene& s) { tweenMoveY(s.obj, 0, 0.5f); },
                  [](Scene& s) {
                      // The bucket starts at the canvas centre, (540, 960) in world units. Its x
                      // has to survive a tween that drives y alone.
                      near3(s.obj.position(), {540, 0, 0}, "position");
                  }},
        TweenCase{"local move",
                  [](Scene& s) {
                      tweenLocalMove(s.obj, {10, 20, 0}, 0.5f);
                  },
                  [](Scene& s) {
                      near3(s.obj.localPosition(), {10, 20, 0}, "local");
                  }},
        TweenCase{"local move of x only", [](Scene& s) { tweenLocalMoveX(s.obj, -30, 0.5f); },
                  [](Scene& s) {
                      near3(s.obj.localPosition(), {-30, 0, 0}, "local");
                  }},
        TweenCase{"relative moves add up",
                  [](Scene& s) {
                      // Both tweens drive the same position and overlap for 0.5 s. Each has to add
                      // its own share per frame; if either wrote an absolute position, the other's
                      // part would be lost and the sum of (100, -20) missed.
                      tweenLocalMoveBy(s.obj, {100, 0, 0}, 0.5f);
                      tweenLocalMoveBy(s.obj, {0, -20, 0}, 0.8f);
                  },
                  [](Scene& s) {
                      near3(s.obj.localPosition(), {100, -20, 0}, "local");
                  }},
        TweenCase{"relative from-move comes back to rest",
                  [](Scene& s) {
                      // Turned round by from(), the move begins at the offset of 20 and ends at
                      // the position the object had before, so rest is zero and not 20.
                      tweenLocalMoveBy(s.obj, {0, 20, 0}, 0.5f).from();
                  },
                  [](Scene& s) {
                      near3(s.obj.localPosition(), {0, 0, 0}, "local");
                  }},
        TweenCase{
            "anchored position",
            [](Scene& s) {
                tweenAnchorPos(s.obj, {40, -60}, 0.5f);
            },
            [](Scene& s) { EXPECT_EQ(s.obj.rectTransform()->anchoredPosition(), Vec2(40, -60)); }},
        TweenCase{
            "jump of the anchored position",
            [](Scene& s) {
                // The target has y 0, so whatever height the jump adds on the way must be gone at
                // the end.
                tweenJumpAnchorPos(s.obj, {300, 0}, 200, 1, 0.6f);
            },
            [](Scene& s) { EXPECT_EQ(s.obj.rectTransform()->anchoredPosition(), Vec2(300, 0)); }},
        TweenCase{"scale", [](Scene& s) { tweenScale(s.obj, 0, 0.5f); },
                  [](Scene& s) {
                      near3(s.obj.localScale(), {0, 0, 0}, "scale");
                  }},
        TweenCase{"relative scale there and back",
                  [](Scene& s) {
                      tweenScaleBy(s.obj, {0.015f, 0.015f, 0.015f}, 0.25f);
                      // The delay equals the length of the first tween, so shrinking begins as
                      // growing ends: 1 to 1.015 and back to 1.
                      tweenScaleBy(s.obj, {-0.015f, -0.015f, -0.015f}, 0.25f).setDelay(0.25f);
                  },
                  [](Scene& s) {
                      near3(s.obj.localScale(), {1, 1, 1}, "scale");
                  }},
        TweenCase{"shake of scale ends where it began",
                  [](Scene& s) { tweenShakeScale(s.obj, 0.6f, Vec3(0, -0.2f, 0)); },
                  [](Scene& s) {
                      // The shake may only disturb the scale for a while, so the starting value of
                      // 1 has to return exactly enough to pass the tolerance.
                      near3(s.obj.localScale(), {1, 1, 1}, "scale");
                  }},
        TweenCase{"local rotation the shortest way",
                  [](Scene& s) {
                      s.obj.setLocalRotation({0, 0, 30});
                      tweenLocalRotate(s.obj, {0, 0, 0}, 0.9f);
                  },
                  [](Scene& s) {
                      near3(s.obj.localRotation(), {0, 0, 0}, "rotation");
                  }}),
    [](const auto& info) {
        // Test names allow only letters, digits and underscores, so "0..1" becomes "0__1". Two
        // case names must not become equal this way.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

class TweenTargets : public ::testing::Test, public Scene {};

// The fade and the fill belong to the image's id, the move and the shake to its object's id,
// though the image sits on that object. This is why each kill reports 2.
TEST_F(TweenTargets, KillByTargetReachesEachKind) {
    tweenFade(img, 0, 1);
    tweenFillAmount(img, 0, 1);
    tweenFade(group, 0, 1);
    tweenLocalMoveBy(obj, {100, 0, 0}, 1);
    tweenShakeScale(obj, 1, 0.5f).setLoops(-1);
    frame();
    EXPECT_TRUE(engine.tweens().isTweening(img.id()));
    EXPECT_TRUE(engine.tweens().isTweening(group.id()));
    EXPECT_TRUE(engine.tweens().isTweening(obj.id()));

    EXPECT_EQ(engine.tweens().kill(img.id()), 2);
    EXPECT_EQ(engine.tweens().kill(obj.id()), 2);
    // Read after the kills, so any later change would come from a tween that was still running.
    const float alpha = img.alpha();
    const Vec3 at = obj.localPosition();
    run(0.2f);
    EXPECT_FLOAT_EQ(img.alpha(), alpha) << "killed, not completed";
    EXPECT_EQ(obj.localPosition(), at);
    // The group's fade was not killed, and after roughly a quarter of its one second the alpha has
    // left 1.
    EXPECT_LT(group.alpha(), 1) << "the group's own fade goes on";
}

TEST_F(TweenTargets, DestroyedTargetsTweensDieQuietly) {
    tweenFade(img, 0, 1);
    tweenMove(obj, {0, 0, 0}, 1);
    frame();
    engine.destroy(obj);
    // Well short of the one second both tweens last, so an empty list is due to the destroyed
    // target and not to tweens that ran out.
    run(0.5f);
    EXPECT_EQ(engine.tweens().activeCount(), 0u);
    EXPECT_EQ(capture.count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace bw::test
