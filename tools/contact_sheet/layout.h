// Where everything goes on the contact sheet: one section per art folder with a title band, its
// pictures in rows of square cells with the file's path as a label under each. Pure arithmetic
// in sheet pixels (origin top-left, y down), kept apart from drawing so it can be tested alone.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace contact_sheet {

struct Metrics {
    int cell = 240;        // a picture is fitted into a square of this side
    int columns = 6;       // cells per row
    int margin = 10;       // around each cell, so columns sit 2 * margin apart
    int titleHeight = 56;  // band holding a section's title, above its first row
    int labelHeight = 20;  // band holding a cell's label, under the picture
};

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    int bottom() const { return y + height; }
    bool operator==(const Box&) const = default;
};

struct Section {
    std::string title;  // the folder with a trailing slash, "(top)/" for files at the top
    Box titleBox;
    Box box;  // the whole section, title band included
};

struct Cell {
    std::string path;  // relative to the art folder, '/' separated
    std::size_t section = 0;
    Box picture;  // the square the picture is fitted into
    Box label;    // the band under it, as wide as the column
};

struct Layout {
    int width = 0;
    int height = 0;
    std::vector<Section> sections;
    std::vector<Cell> cells;
};

inline std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Paths are sorted bytewise; each folder becomes a section where its first file comes, and
// holds all of that folder's files (not those of its subfolders).
inline Layout layoutSheet(std::vector<std::string> paths, const Metrics& m = {}) {
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> folders;
    std::vector<std::vector<std::string>> members;
    for (std::string& p : paths) {
        const std::string folder = folderOf(p);
        auto it = std::find(folders.begin(), folders.end(), folder);
        if (it == folders.end()) {
            folders.push_back(folder);
            members.emplace_back();
            it = folders.end() - 1;
        }
        members[static_cast<std::size_t>(it - folders.begin())].push_back(std::move(p));
    }

    Layout out;
    const int pitchX = m.cell + 2 * m.margin;
    const int pitchY = m.cell + m.labelHeight + 2 * m.margin;
    out.width = m.columns * pitchX;
    int y = 0;
    for (std::size_t s = 0; s < folders.size(); ++s) {
        Section section;
        section.title = (folders[s].empty() ? std::string("(top)") : folders[s]) + "/";
        section.titleBox = {0, y, out.width, m.titleHeight};
        const int rows =
            (static_cast<int>(members[s].size()) + m.columns - 1) / std::max(1, m.columns);
        section.box = {0, y, out.width, m.titleHeight + rows * pitchY};
        for (std::size_t i = 0; i < members[s].size(); ++i) {
            const int col = static_cast<int>(i) % m.columns;
            const int row = static_cast<int>(i) / m.columns;
            Cell c;
            c.path = std::move(members[s][i]);
            c.section = s;
            const int cellX = col * pitchX;
            const int cellY = y + m.titleHeight + row * pitchY;
            c.picture = {cellX + m.margin, cellY + m.margin, m.cell, m.cell};
            c.label = {cellX, c.picture.bottom(), pitchX, m.labelHeight};
            out.cells.push_back(std::move(c));
        }
        y = section.box.bottom();
        out.sections.push_back(std::move(section));
    }
    out.height = y;
    return out;
}

// A picture of natural size w x h scaled to fit `square` keeping its proportions, centred,
// in whole pixels and at least one pixel each way.
inline Box fitInto(const Box& square, float w, float h) {
    if (!(w > 0) || !(h > 0)) return square;
    const float scale =
        std::min(static_cast<float>(square.width) / w, static_cast<float>(square.height) / h);
    const int fw = std::clamp(static_cast<int>(std::lround(w * scale)), 1, square.width);
    const int fh = std::clamp(static_cast<int>(std::lround(h * scale)), 1, square.height);
    return {square.x + (square.width - fw) / 2, square.y + (square.height - fh) / 2, fw, fh};
}

struct Band {
    int top = 0;
    int height = 0;
};

// Cuts `height` rows into bands of at most `maxBand` rows, top to bottom.
inline std::vector<Band> bandsOf(int height, int maxBand) {
    std::vector<Band> bands;
    const int step = std::max(1, maxBand);
    for (int top = 0; top < height; top += step)
        bands.push_back({top, std::min(step, height - top)});
    return bands;
}

}  // namespace contact_sheet
