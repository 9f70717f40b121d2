// A terrain's paint-weight map: for every cell of a width x height grid, one weight per texture
// layer saying how much of that layer shows there. Blocks of it are read and written back the
// way a terrain painter works: read a block, change it, write it at a cell.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bw {

// A block of weights, `width` x `height` cells of `layers` weights each, row by row.
struct AlphaMap {
    int width = 0;
    int height = 0;
    int layers = 0;
    std::vector<float> weights;

    AlphaMap() = default;
    AlphaMap(int w, int h, int l);
    float& at(int x, int y, int layer) { return weights[index(x, y, layer)]; }
    float at(int x, int y, int layer) const { return weights[index(x, y, layer)]; }

  private:
    std::size_t index(int x, int y, int layer) const {
        return (static_cast<std::size_t>(y) * width + x) * layers + layer;
    }
};

class TerrainData {
  public:
    // Every weight starts at 0. Negative sizes count as 0.
    TerrainData(int alphamapWidth, int alphamapHeight, int alphamapLayers);

    int alphamapWidth() const { return map_.width; }
    int alphamapHeight() const { return map_.height; }
    int alphamapLayers() const { return map_.layers; }
    float weight(int x, int y, int layer) const { return map_.at(x, y, layer); }

    // The block of `width` x `height` cells from cell (x, y). Empty, with `error` set to one
    // sentence, when the block does not lie inside the map.
    AlphaMap getAlphamaps(int x, int y, int width, int height, std::string& error) const;
    AlphaMap getAlphamaps() const { return map_; }
    // Writes the block with its first cell at (x, y). False, with nothing written and `error` set,
    // when it does not fit the map or has another number of layers.
    bool setAlphamaps(int x, int y, const AlphaMap& block, std::string& error);

  private:
    bool fits(int x, int y, int width, int height) const;
    AlphaMap map_;
};

}  // namespace bw
