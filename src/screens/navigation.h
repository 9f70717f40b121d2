// Navigation out of the start menu and the other scenes' back buttons: MainMenuControll wires the
// menu's play, more-games and policy buttons, keeps the display awake, asks for the camera each
// time the menu starts and quits on the back key; BackHandler takes a button or the back key to
// a fixed scene. Both count their scene changes for the interstitial pacing.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/ui/button.h"

namespace bw {

class MainMenuControll final : public Component {
    BW_COMPONENT(MainMenuControll)

    Ref<Button> _Do;          // play
    Ref<Button> _More;        // more games
    Ref<Button> _PrivPolice;  // privacy policy
    // The store's search for the publisher's games; the store app takes market: addresses.
    std::string URL_More_Games = "market://search?q=pub:Brindlewick";
    // The game's own policy page (pagesFolder(), or beside the page in a browser); a studio may
    // set its site's address instead.
    std::string URL_PrivatePolice = "privacy.html";
    // Read by an iOS build only.
    std::string iOSMoreGamesURL = "https://apps.apple.com/developer/brindlewick/id0000000000";

    void Play();
    void MoreGames();
    void PrivacyPolicy();

    void visit(FieldVisitor& v) override;

  protected:
    void Start() override;
    void Update() override;

  private:
    void open(const std::string& url);
};

class BackHandler final : public Component {
    BW_COMPONENT(BackHandler)

    int Index = 0;  // build index of the scene to go back to

    void Back();

    void visit(FieldVisitor& v) override;

  protected:
    void Start() override;
    void Update() override;
};

}  // namespace bw
