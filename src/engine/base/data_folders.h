// Where the game's own data is read from. A game built in the source tree reads the tree's
// assets/ (art, texts, content tables) and the build's generated sounds, at paths compiled in;
// an installed one (built with BW_DATA_BESIDE_PROGRAM, a folder relative to the program's own)
// reads the folder installed with it, wherever the package was put, with no build path in it.
#pragma once

#include <filesystem>

namespace bw {

// art/, texts/ and content/.
std::filesystem::path assetFolder();
// sounds/, synthesised at build time.
std::filesystem::path generatedAssetFolder();
// The game's own pages (the privacy policy), made at build time: generatedAssetFolder()/pages.
std::filesystem::path pagesFolder();

}  // namespace bw
