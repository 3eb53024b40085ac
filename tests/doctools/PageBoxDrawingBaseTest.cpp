#include <gtest/gtest.h>

#include <set>

#include "GotPageBoxDrawingBase.h"

namespace {

using Box = GotPageBoxInfo;

// A4 with 9 points of bleed around a trim box, its crop box the bleed box, and an art box.
GotPageBoxInfo PrintPage() {
    GotPageBoxInfo info;
    info.SetPageBox(Box::kMediaBox, GRect(0, 0, 631.28, 877.89));
    info.SetPageBox(Box::kCropBox, GRect(9, 9, 622.28, 868.89));
    info.SetPageBox(Box::kBleedBox, GRect(9, 9, 622.28, 868.89));
    info.SetPageBox(Box::kTrimBox, GRect(18, 18, 613.28, 859.89));
    info.SetPageBox(Box::kArtBox, GRect(48, 48, 583.28, 829.89));
    return info;
}

bool Near(const GRect& a, const GRect& b) {
    return std::fabs(a.left - b.left) < 1e-6 && std::fabs(a.bottom - b.bottom) < 1e-6 &&
           std::fabs(a.right - b.right) < 1e-6 && std::fabs(a.top - b.top) < 1e-6;
}

}  // namespace

// Missing boxes take their defaults as PDF has them (crop from media, the others from crop),
// and every box is clipped to the media box.
TEST(PageBoxInfo, EffectiveBoxesFollowTheDefaultsAndTheMediaBox) {
    struct Case {
        const char* what;
        std::vector<std::pair<Box::tPageBox, GRect>> defined;
        Box::tPageBox asked;
        GRect expected;
    };
    const GRect media(0, 0, 600, 800);
    const Case cases[] = {
        {"crop from media", {{Box::kMediaBox, media}}, Box::kCropBox, media},
        {"trim from crop",
         {{Box::kMediaBox, media}, {Box::kCropBox, GRect(10, 10, 590, 790)}},
         Box::kTrimBox,
         GRect(10, 10, 590, 790)},
        {"bleed from media without crop", {{Box::kMediaBox, media}}, Box::kBleedBox, media},
        {"art clipped to media",
         {{Box::kMediaBox, media}, {Box::kArtBox, GRect(-20, 100, 700, 900)}},
         Box::kArtBox,
         GRect(0, 100, 600, 800)},
        {"crop clipped to media",
         {{Box::kMediaBox, media}, {Box::kCropBox, GRect(-5, -5, 300, 300)}},
         Box::kCropBox,
         GRect(0, 0, 300, 300)},
        {"own trim kept",
         {{Box::kMediaBox, media}, {Box::kTrimBox, GRect(20, 20, 580, 780)}},
         Box::kTrimBox,
         GRect(20, 20, 580, 780)},
    };
    for (const Case& c : cases) {
        GotPageBoxInfo info;
        for (const auto& d : c.defined) info.SetPageBox(d.first, d.second);
        EXPECT_TRUE(Near(info.GetEffectivePageBox(c.asked), c.expected)) << c.what;
        GRect defined;
        EXPECT_EQ(info.GetPageBoxDefined(c.asked, defined),
                  std::any_of(c.defined.begin(), c.defined.end(), [&](const auto& d) { return d.first == c.asked; }))
            << c.what;
    }
}

TEST(PageBoxInfo, EqualSetsWithinTheToleranceShareAHash) {
    GotPageBoxInfo a = PrintPage(), b = PrintPage();
    b.SetPageBox(Box::kTrimBox, GRect(18.004, 18, 613.28, 859.895));
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.Hash(), b.Hash());
    b.SetRotation(-90);
    EXPECT_EQ(b.GetRotation(), 270);
    EXPECT_FALSE(a == b);
    GotPageBoxInfo c = PrintPage();
    c.RemovePageBox(Box::kArtBox);
    EXPECT_FALSE(a == c);
    c = PrintPage();
    c.SetPageScalingFactor(2);
    EXPECT_FALSE(a == c);
}

// The defined drawing has the boxes the set defines, as they are; the effective one all
// five, turned as the page is shown and scaled by the page scaling factor.
TEST(PageBoxDrawingBase, DefinedAndEffectiveBoxes) {
    GotPageBoxInfo info;
    info.SetPageBox(Box::kMediaBox, GRect(0, 0, 600, 800));
    info.SetPageBox(Box::kTrimBox, GRect(10, 20, 590, 780));
    info.SetRotation(90);
    info.SetPageScalingFactor(2);

    GotPageBoxDrawingBase defined(info, false);
    EXPECT_EQ(defined.GetPageBoxes().size(), 2u);
    EXPECT_TRUE(Near(defined.GetPageBoxes().at(Box::kTrimBox), GRect(10, 20, 590, 780)));
    EXPECT_EQ(defined.GetEdges(false).size(), 4u);
    EXPECT_EQ(defined.GetEdges(true).size(), 4u);
    for (const auto& e : defined.GetEdges(false)) EXPECT_FALSE(e.vertical);
    for (const auto& e : defined.GetEdges(true)) EXPECT_TRUE(e.vertical);

    GotPageBoxDrawingBase effective(info, true);
    ASSERT_EQ(effective.GetPageBoxes().size(), 5u);
    // Turned a quarter clockwise: 1600 wide and 1200 high at twice the size.
    const GRect media = effective.GetPageBoxes().at(Box::kMediaBox);
    EXPECT_NEAR(media.Width(), 1600, 1e-6);
    EXPECT_NEAR(media.Height(), 1200, 1e-6);
    const GRect trim = effective.GetPageBoxes().at(Box::kTrimBox);
    EXPECT_NEAR(trim.Width(), 1520, 1e-6);
    EXPECT_NEAR(trim.Height(), 1160, 1e-6);
    // The trim box lies 40 (twice 20) inside the media box's left edge after the turn.
    EXPECT_NEAR(trim.left - media.left, 40, 1e-6);
}

// Every box gets its letter once; boxes that share their top left corner do not share the
// place of their labels.
TEST(PageBoxDrawingBase, LabelsOfBoxesWithOneCornerStandApart) {
    GotPageBoxInfo info;
    info.SetPageBox(Box::kMediaBox, GRect(0, 0, 400, 400));
    GotPageBoxDrawingBase drawing(info, true);  // all five boxes are the media box
    const double fontSize = 10;
    const auto labels =
        GotPageBoxDrawingBase::GetLabelsToDraw(drawing.GetEdges(false), false, fontSize, drawing.GetPageBoxes());
    ASSERT_EQ(labels.size(), 5u);
    std::set<std::string> letters;
    for (size_t i = 0; i < labels.size(); ++i) {
        letters.insert(labels[i].text.GetUTF8());
        EXPECT_EQ(labels[i].text.GetUTF8(), GotPageBoxInfo::GetLabel(labels[i].kind));
        // Inside the box, below its top edge.
        EXPECT_GT(labels[i].point.x, 0);
        EXPECT_LT(labels[i].point.y + 0.75 * fontSize, 400);
        for (size_t j = 0; j < i; ++j) EXPECT_GE(std::fabs(labels[i].point.x - labels[j].point.x), fontSize);
    }
    EXPECT_EQ(letters, (std::set<std::string>{"A", "B", "C", "M", "T"}));
    // The media box keeps the corner; the others follow along the edge, art last.
    std::vector<std::string> order;
    for (const auto& l : labels) order.push_back(l.text.GetUTF8());
    EXPECT_EQ(order, (std::vector<std::string>{"M", "C", "B", "T", "A"}));
    for (size_t i = 1; i < labels.size(); ++i) EXPECT_GT(labels[i].point.x, labels[i - 1].point.x);
    EXPECT_TRUE(
        GotPageBoxDrawingBase::GetLabelsToDraw(drawing.GetEdges(true), true, fontSize, drawing.GetPageBoxes()).empty());
}

// Dimension lines measure the distances between successive distinct edges: upright beside
// the boxes for the horizontal edges, level below them for the vertical ones.
TEST(PageBoxDrawingBase, DistancesBetweenSuccessiveEdges) {
    GotPageBoxDrawingBase drawing(PrintPage(), false);
    const auto& boxes = drawing.GetPageBoxes();
    GRect bounds = boxes.at(Box::kMediaBox);
    for (bool vertical : {false, true}) {
        auto edges = drawing.GetEdges(vertical);
        GotPageBoxDrawingBase::KeepOnlyUniqueEdges(edges);
        // Media, bleed (= crop), trim and art: four distinct positions on each side.
        EXPECT_EQ(edges.size(), 8u) << vertical;
        std::vector<GotPageBoxDrawingBase::Line> lines;
        std::vector<GotPageBoxDrawingBase::Distance> distances;
        GotPageBoxDrawingBase::GetLinesAndDistancesToDraw(edges, vertical, 10, boxes, bounds, true, lines, distances);
        ASSERT_EQ(distances.size(), 7u) << vertical;
        EXPECT_EQ(lines.size(), 3 * distances.size());
        std::vector<std::string> texts;
        for (const auto& d : distances) {
            texts.push_back(d.text.GetUTF8());
            EXPECT_EQ(d.angle, vertical ? 0 : 90);
            // Outside the boxes: right of them, or below them.
            if (vertical)
                EXPECT_LT(d.point.y, bounds.bottom);
            else
                EXPECT_GT(d.point.x, bounds.right);
        }
        const std::vector<std::string> expected =
            vertical ? std::vector<std::string>{"9", "9", "30", "535.28", "30", "9", "9"}
                     : std::vector<std::string>{"9", "9", "30", "781.89", "30", "9", "9"};
        EXPECT_EQ(texts, expected);
        for (const auto& line : lines) {
            const double along = vertical ? line.to.x - line.from.x : line.to.y - line.from.y;
            const double across = vertical ? line.to.y - line.from.y : line.to.x - line.from.x;
            EXPECT_TRUE(along == 0 || across == 0);
        }
    }
}
