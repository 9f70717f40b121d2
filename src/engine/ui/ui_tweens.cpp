/*
 * Builds each tween from a getter and a setter lambda and hands the pair to the tween manager of
 * the target's own engine, under the target's id. Tweens to a fixed end go through refTween; the
 * relative, jump, shake and rotation tweens call the manager's own functions for these, with the
 * same guard written out in place. The guard is a Ref captured by both lambdas and looked up at
 * each call. No state is kept here: what runs afterwards is held by the manager and steered
 * through the returned handle.
 */
#include "engine/ui/ui_tweens.h"

#include "engine/core/engine.h"

namespace bw {

namespace {

// Getter and setter pairs on an object or a component, as the target of the tween; they read
// as no-ops once the target is gone.
template <class T, class Target, class Get, class Set, class V>
TweenHandle refTween(Target& target, V end, float duration, Get get, Set set) {
    // The lambdas outlive this call, so they capture the Ref; capturing `target` by reference
    // would dangle once the object is destroyed.
    const Ref<Target> ref(target);
    // T cannot be deduced from the arguments, so callers name it: it is the type that is
    // interpolated, and `end` is converted to it.
    return target.engine().tweens().to(
        target.id(),
        [ref, get] {
            Target* t = ref.get();
            // A getter has to return something even for a lost target, so it gives T{}, which is 0
            // for a float.
            return t ? get(*t) : T{};
        },
        [ref, set](const T& v) {
            if (Target* t = ref.get()) set(*t, v);
        },
        T(end), duration);
}

}  // namespace

// The end is clamped before the tween starts: 1.4 becomes 1, so the full duration is spent on the
// way to 1.
TweenHandle tweenFillAmount(Image& image, float end, float duration) {
    return refTween<float>(
        image, clamp01(end), duration, [](Image& i) { return i.fillAmount(); },
        [](Image& i, float v) { i.setFillAmount(v); });
}

TweenHandle tweenColor(Graphic& graphic, Color end, float duration) {
    return refTween<Color>(
        graphic, end, duration, [](Graphic& g) { return g.color(); },
        [](Graphic& g, Color c) { g.setColor(c); });
}

// The alpha is passed on as given; the CanvasGroup overload clamps its end to 0..1 first.
TweenHandle tweenFade(Graphic& graphic, float alpha, float duration) {
    return refTween<float>(
        graphic, alpha, duration, [](Graphic& g) { return g.alpha(); },
        [](Graphic& g, float a) { g.setAlpha(a); });
}

TweenHandle tweenFade(CanvasGroup& group, float alpha, float duration) {
    return refTween<float>(
        group, clamp01(alpha), duration, [](CanvasGroup& g) { return g.alpha(); },
        [](CanvasGroup& g, float a) { g.setAlpha(a); });
}

TweenHandle tweenMove(GameObject& object, Vec3 end, float duration) {
    return refTween<Vec3>(
        object, end, duration, [](GameObject& o) { return o.position(); },
        [](GameObject& o, Vec3 v) { o.setPosition(v); });
}

TweenHandle tweenMoveX(GameObject& object, float x, float duration) {
    return refTween<float>(
        object, x, duration, [](GameObject& o) { return o.position().x; },
        [](GameObject& o, float v) {
            // The position is read afresh at each step and only x is replaced, so changes made to
            // y and z in the meantime survive. Capturing the whole vector at the start would undo
            // them.
            Vec3 p = o.position();
            p.x = v;
            o.setPosition(p);
        });
}

TweenHandle tweenMoveY(GameObject& object, float y, float duration) {
    return refTween<float>(
        object, y, duration, [](GameObject& o) { return o.position().y; },
        [](GameObject& o, float v) {
            Vec3 p = o.position();
            p.y = v;
            o.setPosition(p);
        });
}

TweenHandle tweenLocalMove(GameObject& object, Vec3 end, float duration) {
    return refTween<Vec3>(
        object, end, duration, [](GameObject& o) { return o.localPosition(); },
        [](GameObject& o, Vec3 v) { o.setLocalPosition(v); });
}

TweenHandle tweenLocalMoveX(GameObject& object, float x, float duration) {
    return refTween<float>(
        object, x, duration, [](GameObject& o) { return o.localPosition().x; },
        [](GameObject& o, float v) {
            // Same read, change one axis and write back as in tweenMoveX, but on the local
            // position.
            Vec3 p = o.localPosition();
            p.x = v;
            o.setLocalPosition(p);
        });
}

TweenHandle tweenLocalMoveY(GameObject& object, float y, float duration) {
    return refTween<float>(
        object, y, duration, [](GameObject& o) { return o.localPosition().y; },
        [](GameObject& o, float v) {
            Vec3 p = o.localPosition();
            p.y = v;
            o.setLocalPosition(p);
        });
}

TweenHandle tweenLocalMoveBy(GameObject& object, Vec3 delta, float duration) {
    // by() takes a distance and no end value, so this cannot go through refTween and repeats its
    // guard for the lost target.
    const Ref<GameObject> ref(object);
    return object.engine().tweens().by(
        object.id(), [ref] { return ref ? ref->localPosition() : Vec3(); },
        [ref](Vec3 v) {
            if (GameObject* o = ref.get()) o->setLocalPosition(v);
        },
        delta, duration);
}

TweenHandle tweenAnchorPos(GameObject& object, Vec2 end, float duration) {
    // Makes sure the rectangle exists as soon as the tween is created. The lambdas ask for it
    // again at each call and so hold no reference to the component.
    object.addRectTransform();
    return refTween<Vec2>(
        object, end, duration,
        [](GameObject& o) { return o.addRectTransform().anchoredPosition(); },
        [](GameObject& o, Vec2 v) { o.addRectTransform().setAnchoredPosition(v); });
}

TweenHandle tweenJumpAnchorPos(GameObject& object, Vec2 end, float power, int jumps,
                               float duration) {
    // As in tweenAnchorPos, the rectangle is there before the manager first reads the anchored
    // position.
    object.addRectTransform();
    const Ref<GameObject> ref(object);
    return object.engine().tweens().jump(
        object.id(), [ref] { return ref ? ref->addRectTransform().anchoredPosition() : Vec2(); },
        [ref](Vec2 v) {
            if (GameObject* o = ref.get()) o->addRectTransform().setAnchoredPosition(v);
        },
        end, power, jumps, duration);
}

TweenHandle tweenScale(GameObject& object, Vec3 end, float duration) {
    return refTween<Vec3>(
        object, end, duration, [](GameObject& o) { return o.localScale(); },
        [](GameObject& o, Vec3 v) { o.setLocalScale(v); });
}

TweenHandle tweenScale(GameObject& object, float end, float duration) {
    // One number scales all three axes, z included: 1.2 becomes (1.2, 1.2, 1.2).
    return tweenScale(object, Vec3(end, end, end), duration);
}

TweenHandle tweenScaleBy(GameObject& object, Vec3 delta, float duration) {
    const Ref<GameObject> ref(object);
    return object.engine().tweens().by(
        object.id(), [ref] { return ref ? ref->localScale() : Vec3(); },
        [ref](Vec3 v) {
            if (GameObject* o = ref.get()) o->setLocalScale(v);
        },
        delta, duration);
}

// Here the duration comes before the strength, unlike the other tweens, where it is last. Swapping
// two floats in the uniform overload still compiles.
TweenHandle tweenShakeScale(GameObject& object, float duration, Vec3 strength, int vibrato,
                            float randomness, bool fadeOut) {
    const Ref<GameObject> ref(object);
    return object.engine().tweens().shake(
        object.id(), [ref] { return ref ? ref->localScale() : Vec3(); },
        [ref](Vec3 v) {
            if (GameObject* o = ref.get()) o->setLocalScale(v);
        },
        duration, strength, vibrato, randomness, fadeOut);
}

TweenHandle tweenShakeScale(GameObject& object, float duration, float strength, int vibrato,
                            float randomness, bool fadeOut) {
    return tweenShakeScale(object, duration, Vec3(strength, strength, strength), vibrato,
                           randomness, fadeOut);
}

// Uses rotate() and not to(), because plain interpolation ignores that angles wrap: from 10 to 350
// degrees it would turn by 340, where the shortest way is -20.
TweenHandle tweenLocalRotate(GameObject& object, Vec3 end, float duration) {
    const Ref<GameObject> ref(object);
    return object.engine().tweens().rotate(
        object.id(), [ref] { return ref ? ref->localRotation() : Vec3(); },
        [ref](Vec3 v) {
            if (GameObject* o = ref.get()) o->setLocalRotation(v);
        },
        end, duration);
}

}  // namespace bw
