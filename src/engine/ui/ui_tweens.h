// Typed tweens of UI and scene values on the engine's tween manager. Each belongs to the thing
// it moves, so tweens().kill(x.id()) stops it: graphic tweens to the graphic (image or label),
// group fades to the canvas group, moves, scales and rotations to the game object. A tween of
// a destroyed target stops touching it. Durations are in seconds; the easing is the manager's
// default (out-quad) unless set on the handle.
#pragma once

#include "engine/core/game_object.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

namespace bw {

// Fill amount of an image, kept within 0..1.
TweenHandle tweenFillAmount(Image& image, float end, float duration);
// Colour (alpha included) of an image or a label.
TweenHandle tweenColor(Graphic& graphic, Color end, float duration);
// Alpha only; red, green and blue stay.
TweenHandle tweenFade(Graphic& graphic, float alpha, float duration);
TweenHandle tweenFade(CanvasGroup& group, float alpha, float duration);

// World position.
TweenHandle tweenMove(GameObject& object, Vec3 end, float duration);
TweenHandle tweenMoveX(GameObject& object, float x, float duration);
TweenHandle tweenMoveY(GameObject& object, float y, float duration);
// Local position.
TweenHandle tweenLocalMove(GameObject& object, Vec3 end, float duration);
TweenHandle tweenLocalMoveX(GameObject& object, float x, float duration);
TweenHandle tweenLocalMoveY(GameObject& object, float y, float duration);
// Moves by `delta` on top of whatever else moves the object: several add up.
TweenHandle tweenLocalMoveBy(GameObject& object, Vec3 delta, float duration);

// Anchored position of a layout rectangle (the object gets one if it has none).
TweenHandle tweenAnchorPos(GameObject& object, Vec2 end, float duration);
// `jumps` arcs to `end`, peaking `power` above the straight path.
TweenHandle tweenJumpAnchorPos(GameObject& object, Vec2 end, float power, int jumps,
                               float duration);

TweenHandle tweenScale(GameObject& object, Vec3 end, float duration);
TweenHandle tweenScale(GameObject& object, float end, float duration);
// Scales by `delta` on top of other scale tweens.
TweenHandle tweenScaleBy(GameObject& object, Vec3 delta, float duration);
// Shakes the local scale round its value at the start, ending there.
TweenHandle tweenShakeScale(GameObject& object, float duration, Vec3 strength, int vibrato = 10,
                            float randomness = 90, bool fadeOut = true);
TweenHandle tweenShakeScale(GameObject& object, float duration, float strength, int vibrato = 10,
                            float randomness = 90, bool fadeOut = true);

// Local Euler rotation in degrees, each angle the shortest way round.
TweenHandle tweenLocalRotate(GameObject& object, Vec3 end, float duration);

}  // namespace bw
