// The look of the test ad cards over every scene: the banner strip, the interstitial card, the
// rewarded video card and the notice, drawn with the scenes' kit and the game's art under the
// engine's ad overlay, which shows them as the networks say. Their words come from the XML
// texts (AdCardTexts, filled by every scene builder).
//
// Objects, for automation scripts (all under the survivor root "AdOverlay"):
//   AdOverlay/Banner                   the strip, while a banner is loaded and not hidden
//   AdOverlay/Banner/Line, AdOverlay/Banner/Label   the ad's line of text, its offer button
//   AdOverlay/Interstitial             the full-screen interstitial card
//   AdOverlay/Interstitial/Line        the ad's own line of text
//   AdOverlay/Interstitial/Close       its close button
//   AdOverlay/RewardedCard             the full-screen rewarded video card
//   AdOverlay/RewardedCard/Title       "Test video"
//   AdOverlay/RewardedCard/Countdown   whole seconds left: "5" ... "1"
//   AdOverlay/RewardedCard/Progress/Fill   the video's progress (fillAmount, 0 to 1)
//   AdOverlay/RewardedCard/Skip        its skip button
//   AdOverlay/RewardedCard/Video       the video itself: a tap is an ad click
//   AdOverlay/Toast, AdOverlay/Toast/Label   the notice and its text (kept out of captures)
//   AdOverlay/Interstitial/Backdrop, AdOverlay/RewardedCard/Backdrop   the cards' pictures over
//                                      the whole screen; the cards' parts keep clear of a notch
#pragma once

#include "engine/core/engine.h"
#include "engine/ui/ad_overlay.h"

namespace bw {

// The engine's overlay with the cards drawn on it (the one already there, when it has them).
AdOverlay& buildAdOverlay(Engine& engine);

}  // namespace bw
