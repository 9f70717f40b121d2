#include "scenes/survivors.h"

#include "ads/show_reward_ad.h"
#include "audio/sound_controller.h"
#include "catalogue/animals.h"
#include "game/teats.h"
#include "scenes/scene_kit.h"
#include "share/native_features.h"
#include "share/share.h"

namespace bw {

namespace {

using kit::Box;
using kit::ref;

using kit::kInvisible;

// The stall post's picture and the clear margin on each side of its beam (reference pixels): the
// beam, outline included, starts where the animal's picture ends.
constexpr float kStallPostWidth = 80;
constexpr float kStallPostMargin = 3;

// One animal layer as an inactive template: its picture, and its teats on top, hanging from
// their tops so that a pull stretches them downwards.
void buildLayer(Engine& e, GameObject& holder, const AnimalLayerEntry& entry, int index) {
    const Box layerBox{entry.x, entry.y, entry.w, entry.h};
    // The animal stands over the banner at the screen's foot, on any screen shape.
    GameObject& layer =
        kit::pinned(e, &holder, "layer_" + std::to_string(index), layerBox, kit::Pin::OverBanner);
    kit::image(layer, entry.picture);
    // A layer drawn across the whole frame (the body, the far legs) keeps its proportions on a
    // wider screen: the barn shows beside it, and a stall post stands at each of its cut edges.
    if (entry.x <= 0 && entry.x + entry.w >= kit::kReferenceWidth) {
        for (const float x :
             {kStallPostMargin - kStallPostWidth, kit::kReferenceWidth - kStallPostMargin}) {
            const Box post{x, 0, kStallPostWidth, kit::kReferenceHeight};
            kit::image(kit::object(e, &layer, x < 0 ? "post_left" : "post_right", post, layerBox),
                       "ui/stall_post.svg");
        }
    }
    int n = 0;
    for (const TeatEntry& t : entry.teats) {
        const Box teatBox{t.x, t.y, t.w, t.h};
        GameObject& teat = kit::object(e, &layer, "teat_" + std::to_string(++n), teatBox, layerBox,
                                       kit::kTopCenter);
        kit::image(teat, t.picture, true);  // the drag target
        GameObject& squirt =
            kit::object(e, &teat, "squirt", {t.squirtX - 1, t.squirtY - 1, 2, 2}, teatBox);
        // The glow traces the teat's outline; drawn a little larger it reads as a halo.
        const Box glowBox{t.x - t.w * 0.15f, t.y - t.h * 0.02f, t.w * 1.3f, t.h * 1.08f};
        GameObject& glow = kit::object(e, &teat, "teat_glow", glowBox, teatBox);
        Image& glowImage = kit::image(glow, t.marker);
        glowImage.setColor(kInvisible);
        glow.setActive(false);
        auto& dug = teat.addComponent<DugController>();
        dug.spreyobj = ref(squirt);
        dug.digVisualize = ref(glow);
        dug.digVisualizeIMG = ref(glowImage);
    }
}

}  // namespace

void buildCatalogue(Engine& e, const ContentTables& tables) {
    GameObject& root = e.createObject("Animals");
    auto& animals = root.addComponent<Animals>();
    // Templates stay out of the game: the holder is never active, the copies are.
    GameObject& holder = e.createObject("Layers", &root);
    holder.setActive(false);
    for (const AnimalEntry& a : tables.animals) {
        GameObject& animalHolder = e.createObject(a.id, &holder);
        animalCall call = a;  // the table's record, to which the layers' templates are added
        int index = 0;
        for (const AnimalLayerEntry& l : a.layers) {
            buildLayer(e, animalHolder, l, index++);
            call.AnimalObjects.push_back({ref(*animalHolder.children().back()), l.peredBucket});
        }
        animals.This_List.push_back(std::move(call));
    }
    animals.Products_List = tables.products;
    animals.fruitSNDList = tables.sounds.fruitSNDList;
    animals.candlSNDList = tables.sounds.candlSNDList;
    animals.bucketSNDList = tables.sounds.bucketSNDList;
}

void buildSoundPlayer(Engine& e, const ContentTables& tables) {
    e.createObject("SoundController").addComponent<SoundController>().clip = tables.allSoundNames();
}

void ensureSurvivors(Engine& e, const ContentTables& tables) {
    if (!Animals::Instance(e)) buildCatalogue(e, tables);
    if (!SoundController::Instance(e)) buildSoundPlayer(e, tables);
    if (!Share::Instance(e)) e.createObject("Share").addComponent<Share>();
    if (!NativeFeatues::inst(e)) e.createObject("NativeFeatues").addComponent<NativeFeatues>();
    if (!ShowRewardAd::inst(e)) e.createObject("ShowRewardAd").addComponent<ShowRewardAd>();
}

}  // namespace bw
