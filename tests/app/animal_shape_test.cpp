// An animal keeps the proportions it is drawn in on every screen shape: on a wider screen the
// barn shows beside it (and a stall post at each of its cut edges); it is never drawn wider.
#include <gtest/gtest.h>

#include <string>

#include "app_fixture.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_system.h"

namespace bw::app::test {
namespace {

TEST(AnimalShape, EveryAnimalKeepsItsProportionsOnEveryScreenShape) {
    for (const auto& [w, h] : {std::pair{540, 960}, std::pair{390, 844}, std::pair{768, 1024},
                               std::pair{1366, 768}, std::pair{1920, 1080}, std::pair{844, 390}}) {
        for (int animal = 1; animal <= 6; ++animal) {
            const std::string where =
                std::to_string(w) + "x" + std::to_string(h) + " animal " + std::to_string(animal);
            AppOptions options;
            options.width = w;
            options.height = h;
            options.scene = 3;
            options.mode = StartMode::Free;
            options.animal = animal;
            HeadlessApp game(registerGameScenes, options);
            ASSERT_TRUE(game.ok()) << where;
            ASSERT_EQ(game.run("frames 2\n").code, kExitOk) << where;
            Engine& engine = game.app().engine();
            int layers = 0;
            for (int i = 0;; ++i) {
                GameObject* layer = engine.find("Canvas/gameMenu/layer_" + std::to_string(i));
                if (!layer) break;
                ++layers;
                const Image* image = layer->getComponent<Image>();
                ASSERT_NE(image, nullptr) << where;
                const auto natural =
                    engine.services().get<UiSystem>()->pictureSize(image->picture());
                ASSERT_TRUE(natural) << where << " " << image->picture();
                const auto box = game.app().screenRect(*layer);
                ASSERT_TRUE(box) << where;
                EXPECT_NEAR(box->w / box->h, natural->x / natural->y, 0.01f)
                    << where << " " << image->picture();
            }
            EXPECT_GE(layers, 2) << where;
        }
    }
}

}  // namespace
}  // namespace bw::app::test
