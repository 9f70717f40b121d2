#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../tools/contact_sheet/layout.h"

namespace {

using contact_sheet::Box;
using contact_sheet::layoutSheet;
using contact_sheet::Metrics;

// Small numbers so positions can be checked by hand: columns 110 apart, rows 120 apart.
Metrics small() {
    Metrics m;
    m.cell = 100;
    m.columns = 3;
    m.margin = 5;
    m.titleHeight = 30;
    m.labelHeight = 10;
    return m;
}

std::vector<std::string> pathsOf(const contact_sheet::Layout& l) {
    std::vector<std::string> out;
    for (const auto& c : l.cells)
        out.push_back(c.path);
    return out;
}

TEST(ContactSheetLayout, FoldersBecomeSectionsInSortedOrderEachStartingAFreshRow) {
    // Unsorted input; the subfolder a/b sorts between a's files but they stay together.
    const auto l = layoutSheet({"b/z.svg", "a/c.svg", "top.svg", "a/b/x.svg", "a/a.svg"}, small());
    ASSERT_EQ(l.sections.size(), 4u);
    EXPECT_EQ(l.sections[0].title, "a/");
    EXPECT_EQ(l.sections[1].title, "a/b/");
    EXPECT_EQ(l.sections[2].title, "b/");
    EXPECT_EQ(l.sections[3].title, "(top)/");
    EXPECT_EQ(pathsOf(l),
              (std::vector<std::string>{"a/a.svg", "a/c.svg", "a/b/x.svg", "b/z.svg", "top.svg"}));

    // Section a: title band 0..30, one row 30..150 holding two cells side by side.
    EXPECT_EQ(l.sections[0].titleBox, (Box{0, 0, 330, 30}));
    EXPECT_EQ(l.sections[0].box, (Box{0, 0, 330, 150}));
    EXPECT_EQ(l.cells[0].picture, (Box{5, 35, 100, 100}));
    EXPECT_EQ(l.cells[1].picture, (Box{115, 35, 100, 100}));
    // Section a/b starts below, back at the first column, under its own title.
    EXPECT_EQ(l.sections[1].titleBox, (Box{0, 150, 330, 30}));
    EXPECT_EQ(l.cells[2].picture, (Box{5, 185, 100, 100}));
    EXPECT_EQ(l.cells[2].section, 1u);
    EXPECT_EQ(l.width, 330);
    EXPECT_EQ(l.height, 4 * 150);
}

TEST(ContactSheetLayout, CellsWrapIntoRowsWithTheLabelBandUnderEachPicture) {
    const auto l = layoutSheet({"f/1.svg", "f/2.svg", "f/3.svg", "f/4.svg"}, small());
    ASSERT_EQ(l.cells.size(), 4u);
    EXPECT_EQ(l.cells[2].picture, (Box{225, 35, 100, 100}));
    EXPECT_EQ(l.cells[3].picture, (Box{5, 155, 100, 100}));  // fourth: next row, first column
    // The label spans the whole column, right under the picture.
    EXPECT_EQ(l.cells[3].label, (Box{0, 255, 110, 10}));
    EXPECT_EQ(l.sections[0].box.height, 30 + 2 * 120);
    EXPECT_EQ(l.height, l.sections[0].box.bottom());
}

TEST(ContactSheetLayout, PicturesFitTheirCellKeepingProportionsAndCentred) {
    struct Case {
        float w, h;
        Box expected;
    };
    const Box square{10, 20, 100, 100};
    const Case cases[] = {
        {200, 100, {10, 45, 100, 50}},   // wide: full width, centred vertically
        {30, 60, {35, 20, 50, 100}},     // tall and small: scaled up to full height
        {512, 512, {10, 20, 100, 100}},  // square fills the cell
        {1000, 1, {10, 69, 100, 1}},     // a hairline keeps at least one row
        {0, 50, square},                 // no size: the whole cell
    };
    for (const Case& c : cases)
        EXPECT_EQ(contact_sheet::fitInto(square, c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST(ContactSheetLayout, BandsCoverTheSheetExactlyTopToBottom) {
    const auto bands = contact_sheet::bandsOf(1000, 300);
    ASSERT_EQ(bands.size(), 4u);
    int next = 0;
    for (const auto& b : bands) {
        EXPECT_EQ(b.top, next);
        next = b.top + b.height;
    }
    EXPECT_EQ(next, 1000);
    EXPECT_EQ(bands.back().height, 100);
    EXPECT_EQ(contact_sheet::bandsOf(1000, 4096).size(), 1u);
}

}  // namespace
