/*
 * Stores paint weights in one flat array and copies rectangular blocks out of it and back in. Both
 * directions go through fits() before touching a cell, and a refusal is reported through the error
 * string, which success leaves untouched. A block read here is an independent copy, so edits reach
 * the map only through setAlphamaps().
 */
#include "engine/core/terrain.h"

#include <algorithm>

namespace bw {

// The weights are sized from the clamped members, not the raw arguments, which relies on width,
// height and layers being declared before weights.
AlphaMap::AlphaMap(int w, int h, int l)
    : width(std::max(w, 0)),
      height(std::max(h, 0)),
      layers(std::max(l, 0)),
      weights(static_cast<std::size_t>(width) * height * layers, 0.0f) {}

TerrainData::TerrainData(int alphamapWidth, int alphamapHeight, int alphamapLayers)
    : map_(alphamapWidth, alphamapHeight, alphamapLayers) {}

bool TerrainData::fits(int x, int y, int width, int height) const {
    // Subtracting the block size instead of adding it to x avoids int overflow. On a map 10 cells
    // wide, a block of 4 fits up to x = 6; an empty block fits even at x = 10.
    return x >= 0 && y >= 0 && width >= 0 && height >= 0 && x <= map_.width - width &&
           y <= map_.height - height;
}

AlphaMap TerrainData::getAlphamaps(int x, int y, int width, int height, std::string& error) const {
    if (!fits(x, y, width, height)) {
        error = "The block of " + std::to_string(width) + " x " + std::to_string(height) +
                " cells at (" + std::to_string(x) + ", " + std::to_string(y) +
                ") does not lie inside the paint-weight map of " + std::to_string(map_.width) +
                " x " + std::to_string(map_.height) + " cells.";
        return {};
    }
    // The block takes the map's layer count, so it can be written back without a mismatch.
    AlphaMap block(width, height, map_.layers);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            for (int l = 0; l < map_.layers; ++l)
                block.at(col, row, l) = map_.at(x + col, y + row, l);
    return block;
}

bool TerrainData::setAlphamaps(int x, int y, const AlphaMap& block, std::string& error) {
    // The sizes and the vector are public and can drift apart, so the vector length is checked
    // too; at() does no bounds check.
    if (block.layers != map_.layers ||
        block.weights.size() !=
            static_cast<std::size_t>(block.width) * block.height * block.layers) {
        error = "A block of " + std::to_string(block.layers) +
                " layers cannot be written to a paint-weight map of " +
                std::to_string(map_.layers) + " layers.";
        return false;
    }
    if (!fits(x, y, block.width, block.height)) {
        error = "The block of " + std::to_string(block.width) + " x " +
                std::to_string(block.height) + " cells at (" + std::to_string(x) + ", " +
                std::to_string(y) + ") does not fit the paint-weight map of " +
                std::to_string(map_.width) + " x " + std::to_string(map_.height) + " cells.";
        return false;
    }
    // All checks are done by now, so a refused block never leaves the map half written.
    for (int row = 0; row < block.height; ++row)
        for (int col = 0; col < block.width; ++col)
            for (int l = 0; l < map_.layers; ++l)
                map_.at(x + col, y + row, l) = block.at(col, row, l);
    return true;
}

}  // namespace bw
