/*
 * Plays a short burst of tweens on a dome image, a row of drop images and the pail itself. Start
 * records where the drops rest, and BrimOver puts them back there before each run. The final fades
 * switch the images off again, while Stop cuts them short. The dome's active flag doubles as the
 * playing state.
 */
#include "game/bucket_brim.h"

#include "engine/core/engine.h"
#include "engine/ui/ui_tweens.h"

namespace bw {

// Adds an entry even for a missing drop, (0, 0), so homes_ and drops share an index.
void BucketBrim::Start() {
    homes_.clear();
    for (const Ref<Image>& d : drops) {
        const RectTransform* rect = d ? d->gameObject().rectTransform() : nullptr;
        homes_.push_back(rect ? rect->anchoredPosition() : Vec2{});
    }
}

bool BucketBrim::playing() const {
    const Image* d = dome.get();
    return d && d->gameObject().activeSelf();
}

void BucketBrim::BrimOver(int flavour) {
    ++played_;
    Color c = flavour >= 0 && static_cast<std::size_t>(flavour) < flavourColors.size()
                  ? flavourColors[static_cast<std::size_t>(flavour)]
                  : Color::white();
    // The fades end at alpha 0, so each run has to start opaque.
    c.a = 1;
    GameObject& pail = gameObject();
    tweenShakeScale(pail, kSeconds, kWobble, 8, 0);

    const RectTransform* rect = pail.rectTransform();
    const float height = rect ? rect->size().y : 0;
    if (Image* d = dome.get()) {
        GameObject& o = d->gameObject();
        // Scale tweens belong to the object and fades to the image, so both ids are killed; an old
        // fade would hide the dome mid-run.
        tweens().kill(o.id());
        tweens().kill(d->id());
        d->setColor(c);
        o.setActive(true);
        o.setLocalScale({0.8f, 0.2f, 1});
        tweenScale(o, 1.0f, kSwellSeconds).setEase(Ease::OutBack);
        tweenFade(*d, 0, kSeconds - kSwellSeconds)
            .setDelay(kSwellSeconds)
            .setEase(Ease::InQuad)
            .onComplete([ref = o.ref()] {
                if (GameObject* g = ref.get()) g->setActive(false);
            });
    }
    for (std::size_t i = 0; i < drops.size() && i < homes_.size(); ++i) {
        Image* d = drops[i].get();
        if (!d) continue;
        GameObject& o = d->gameObject();
        tweens().kill(o.id());
        tweens().kill(d->id());
        d->setColor(c);
        o.setActive(true);
        if (RectTransform* r = o.rectTransform()) r->setAnchoredPosition(homes_[i]);
        o.setLocalScale({0.4f, 0.4f, 1});
        // Each drop leaves the rim a little after the last, once the dome has risen.
        const float start = kSwellSeconds * 0.6f + 0.06f * static_cast<float>(i);
        // Every drop ends at kSeconds: drop 1 starts at 0.21 and runs 0.39 s. The run stays
        // positive up to index 7.
        const float run = kSeconds - start;
        tweenScale(o, 1.0f, run * 0.4f).setDelay(start);
        tweenAnchorPos(o, homes_[i] - Vec2{0, height * kRunDepth}, run)
            .setDelay(start)
            .setEase(Ease::InQuad);
        tweenFade(*d, 0, run * 0.4f).setDelay(start + run * 0.6f).onComplete([ref = o.ref()] {
            if (GameObject* g = ref.get()) g->setActive(false);
        });
    }
}

void BucketBrim::Stop() {
    auto hide = [this](Image* image) {
        if (!image) return;
        tweens().kill(image->gameObject().id());
        tweens().kill(image->id());
        image->gameObject().setActive(false);
    };
    hide(dome.get());
    for (const Ref<Image>& d : drops)
        hide(d.get());
}

void BucketBrim::visit(FieldVisitor& v) {
    v.field("dome", dome);
    v.field("drops", drops);
    v.field("flavourColors", flavourColors);
    v.field("played", played_);
}

}  // namespace bw
