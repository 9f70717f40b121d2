// The game's scenes by build index, declared once: the scene list registers them under these,
// and every scene change loads one of them.
#pragma once

namespace bw {

inline constexpr int kConsentSceneIndex = 0;    // the privacy consent window
inline constexpr int kMenuSceneIndex = 1;       // the start menu
inline constexpr int kSelectionSceneIndex = 2;  // the mode and animal choice
inline constexpr int kGameSceneIndex = 3;       // the milking
inline constexpr int kDemoSceneIndex = 9;       // the engine's demo of every element

}  // namespace bw
