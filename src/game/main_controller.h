// The screen controller of the game scene: shows the mode's info panel and the animal's share
// picture, switches between the game screen and the share screen (passing each switch on to the
// Manager), leaves for the menu on the back key, and captures and shares the result.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/ui/image.h"
#include "engine/ui/picture.h"
#include "globals/global_observer.h"

namespace bw {

class MainController final : public Component {
    BW_COMPONENT(MainController)

    static MainController* instance(Engine& engine);
    static MainController* GetInstance(Engine& engine) { return instance(engine); }

    // The short web link of the result sentence (a setting: the game's own page).
    std::string shareLink = "https://brindlewick.example/play";

    Ref<GameObject> shareMenu;  // its descendant "bg_share" is the captured region
    Ref<GameObject> gameMenu;
    Ref<Image> shareImage;
    ScreenState currentScreen = ScreenState::StartScreen;
    std::string MachineEnabled;
    std::string MachineDisabled;
    Ref<GameObject> ProdectSelectionObject;
    Ref<GameObject> staticalInfoPanel;
    Ref<GameObject> TimerInfoPanel;

    type_game AcrualTypeGame() const;
    void ShowScreen(ScreenState s);
    // The product picker (ProdectSelectionObject) shown or hidden.
    void ShowProductSelection(bool shown);
    // The share screen of a free game that became a product: the product's picture (the
    // Manager's) instead of the animal's, the picker hidden.
    void ShowProductShare();
    void Back();
    // A new game of the same mode and animal: the game scene again, from level 1 with plain
    // milk and the machine off; a counted scene change.
    void TryAgain();
    void Share();
    // The result sentence in the device language.
    std::string shareText();
    const Picture& tex() const { return tex_; }
    int shares() const { return shares_; }

    void visit(FieldVisitor& v) override;

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    Routine CreateTextureAndShare(std::string text, std::string filename);

    Picture tex_;
    int shares_ = 0;  // captures handed to the share component
};

}  // namespace bw
