// Text groups of recognised lines and blocks, and their reading order: row bands top to
// bottom, column bands left to right, cut again inside each band.
#include <algorithm>
#include <cmath>
#include <vector>

#include "GMathLib.h"
#include "GOContent.h"
#include "GOText.h"
#include "GtxTextInfo.h"
#include "GtxTextRecognizer.h"

namespace {

// The page-space matrix of a text's content (clip texts have none of their own: identity).
GMatrix ContentToPage(const GOTextBase& text) {
    // A text without parent content has no matrix to ask for, so its coordinates are taken as page
    // coordinates already.
    return text.GetParentContent() ? text.GetContentToPageMatrix() : GMatrix();
}

// NaN and infinity become 0, because a NaN compares false with everything and would break the
// ordering that the sorts below depend on.
double Finite(double v) {
    return std::isfinite(v) ? v : 0;
}

}  // namespace

// Groups

GtxTextGroupPtr GtxTextRecognizer::MakeLineGroup(const GtxTextRecognitionLine& line) {
    // The texts keep the order of the line's items. The angle is in radians; GetQuad turns it into
    // degrees for its matrices.
    auto group = std::make_shared<GtxTextGroup>();
    for (GtxTextInfo* item : line.GetItems()) group->texts.Add(item->GetTextObject());
    group->angle = line.GetMeanItemAngle();
    group->alignment = 0;
    return group;
}

GtxTextGroupPtr GtxTextRecognizer::MakeBlockGroup(const GtxRecognitionBlock& block) {
    auto group = std::make_shared<GtxTextGroup>();
    double sum = 0;
    for (GtxTextRecognitionLine* line : block.GetLines()) {
        for (GtxTextInfo* item : line->GetItems()) group->texts.Add(item->GetTextObject());
        // Every line weighs the same however many items it has: two lines at 0 and 0.02 radians
        // give a block angle of 0.01.
        sum += line->GetMeanItemAngle();
    }
    group->angle = block.GetLines().IsEmpty() ? 0 : sum / double(block.GetLines().GetSize());
    group->alignment = block.GetAlignment();
    return group;
}

// Mode 0 makes a group per line, any other mode a group per block. One selected item is enough to
// bring in its whole line or block, unselected texts included.
void GtxTextRecognizer::CollectTextGroups(GtxTextGroupTable& out) const {
    out.Clear();
    if (fMode == 0) {
        for (GtxTextRecognitionLine* line : fLines)
            if (line->HasSelectedItem()) out.Add(MakeLineGroup(*line));
    } else {
        for (GtxRecognitionBlock* block : fBlocks) {
            const GTable<GtxTextRecognitionLine*>& lines = block->GetLines();
            if (std::any_of(lines.begin(), lines.end(),
                            [](const GtxTextRecognitionLine* line) { return line->HasSelectedItem(); }))
                out.Add(MakeBlockGroup(*block));
        }
    }
    // The constructor measures the groups, so out must be complete by now; Sort then rewrites it
    // in reading order.
    GtxReadingOrder order(out);
    order.Sort();
}

// Appends without clearing or sorting, so the blank lines follow whatever out already holds.
void GtxTextRecognizer::CollectBlankLineGroups(GtxTextGroupTable& out) const {
    for (GtxTextRecognitionLine* line : fBlankLines)
        if (line->HasSelectedItem()) out.Add(MakeLineGroup(*line));
}

// Turns every text back by the group's angle, boxes the texts upright in that frame and turns the
// common box forward again. A line at 90 degrees thus gets a quad along its own direction. The
// corners run from left-bottom over right-bottom and right-top to left-top, as seen in the group's
// frame.
void GtxTextGroup::GetQuad(GQuadPoint& quad, double x) const {
    const double degrees = angle * 180.0 / M_PI;
    const GMatrix toFrame(GMatrix::kRotation, -degrees);
    const GMatrix back(GMatrix::kRotation, degrees);
    GRect result;
    bool any = false;
    for (GOTextBase* text : texts) {
        if (!text) continue;
        const GMatrix C = ContentToPage(*text);
        GQuadPoint corners;
        text->GetBoundingBox(corners);
        GRect r;
        for (int i = 0; i < 4; ++i) {
            const GPoint p = toFrame.Transform(C.Transform(corners.p[i]));
            // The first corner seeds the box; enlarging a default rectangle instead could pull a
            // point into it that is not part of the text.
            if (i == 0)
                r = GRect(p.x, p.y, p.x, p.y);
            else
                r.Enlarge(p);
        }
        // The margin: x em carried into page space and turned into the group's frame.
        const GPoint v(text->GetMSizeEstimate() * x * C.a, text->GetMSizeEstimate() * x * C.b);
        // The margin is a displacement, so only the linear part of the matrix applies. With an em
        // of 10, x = 0.5 and content scaled by 2, the margin is 10 on each side.
        const GPoint w(v.x * toFrame.a + v.y * toFrame.c, v.x * toFrame.b + v.y * toFrame.d);
        const double margin = std::hypot(w.x, w.y);
        r = GRect(r.left - margin, r.bottom - margin, r.right + margin, r.top + margin);
        result = any ? result.Union(r) : r;
        any = true;
    }
    quad.p[0] = back.Transform(GPoint(result.left, result.bottom));
    quad.p[1] = back.Transform(GPoint(result.right, result.bottom));
    quad.p[2] = back.Transform(GPoint(result.right, result.top));
    quad.p[3] = back.Transform(GPoint(result.left, result.top));
    quad.valid = true;
}

// Reading order

void GtxReadingOrder::Band::Absorb(Band& other) {
    // The cells move: emptying the other band keeps each cell in one band only, and OrderBands
    // relies on that when it writes the bands back.
    for (const CellPtr& cell : other.cells) cells.Add(cell);
    other.cells.Clear();
    rect = rect.Union(other.rect);
}

GtxReadingOrder::GtxReadingOrder(GtxTextGroupTable& groups) : fGroups(groups) {
    struct Measured {
        GRect rect;
        GPoint start;
    };
    // One entry per group, even for a null or empty one, since the second loop pairs measured[i]
    // with fGroups[i].
    std::vector<Measured> measured;
    for (const GtxTextGroupPtr& group : fGroups) {
        Measured m;
        GOTextBase* first = group && !group->texts.IsEmpty() ? group->texts[0] : nullptr;
        if (first) {
            const GMatrix C = ContentToPage(*first);
            // The em is measured in page space along the content's y axis, so scaling counts and
            // rotation does not: an em of 12 in content scaled by 2 gives 24.
            const double em = Finite(std::hypot(C.c * first->GetMSizeEstimate(), C.d * first->GetMSizeEstimate()));
            if (fGrid == 0 || fGrid > em) fGrid = em;
            GPoint start, end;
            if (first->GetBaseLine(start, end)) m.start = C.Transform(start);
        }
        bool any = false;
        if (group)
            for (GOTextBase* text : group->texts) {
                if (!text) continue;
                const GMatrix C = ContentToPage(*text);
                GQuadPoint quad;
                text->GetBoundingBox(quad);
                for (const GPoint& corner : quad.p) {
                    const GPoint p = C.Transform(corner);
                    if (!any)
                        m.rect = GRect(p.x, p.y, p.x, p.y);
                    else
                        m.rect.Enlarge(p);
                    any = true;
                }
            }
        m.start = GPoint(Finite(m.start.x), Finite(m.start.y));
        m.rect = GRect(Finite(m.rect.left), Finite(m.rect.bottom), Finite(m.rect.right), Finite(m.rect.top));
        measured.push_back(m);
    }
    // The grid step is a tenth of the em found above; first texts of 10 and 12 units give a step
    // of 1. It must be final before the first call of SnapToGrid.
    fGrid *= 0.1;
    for (size_t i = 0; i < fGroups.GetSize(); ++i) {
        auto cell = std::make_shared<Cell>();
        cell->group = fGroups[i];
        const GRect& r = measured[i].rect;
        cell->rect = GRect(SnapToGrid(r.left), SnapToGrid(r.bottom), SnapToGrid(r.right), SnapToGrid(r.top));
        cell->start = GPoint(SnapToGrid(measured[i].start.x), SnapToGrid(measured[i].start.y));
        fCells.Add(cell);
    }
}

double GtxReadingOrder::SnapToGrid(double value) const {
    // Without a grid (every em size 0) positions are compared as they are. The rounding is
    // done in floating point, so that coordinates beyond the range of an integer snap too.
    if (!(fGrid > 0) || !std::isfinite(fGrid)) return value;
    // With a step of 1, 100.4 becomes 100 and 100.6 becomes 101, so small differences between
    // edges or baselines can vanish before they are compared. If the division overflows, the value
    // stays unsnapped.
    const double snapped = std::trunc(value / fGrid + 0.5) * fGrid;
    return std::isfinite(snapped) ? snapped : value;
}

void GtxReadingOrder::Sort() {
    // Ranges include both ends, so an empty table must be kept out: its size minus one would wrap
    // around.
    if (!fCells.IsEmpty()) OrderRows(0, fCells.GetSize() - 1, false);
    for (size_t i = 0; i < fCells.GetSize(); ++i) fGroups[i] = fCells[i]->group;
}

void GtxReadingOrder::OrderRows(size_t first, size_t last, bool single) {
    Order(first, last, single, true);
}

void GtxReadingOrder::OrderColumns(size_t first, size_t last, bool single) {
    Order(first, last, single, false);
}

void GtxReadingOrder::Order(size_t first, size_t last, bool single, bool rows) {
    // Each step orders its own range only and hands sub-ranges on: a work list takes the place
    // of the recursion between rows and columns.
    WorkList work;
    // An entry holds the cell range, then whether the previous cut in the other direction left a
    // single band, then whether to cut into rows.
    work.Add({{first, last}, {single, rows}});
    while (!work.IsEmpty()) {
        // Copied and removed first, because OrderBands adds to the same list. The order of the
        // steps does not matter, as pending ranges never overlap.
        const auto step = work.Last();
        work.RemoveAt(work.GetSize() - 1);
        OrderBands(step.first.first, step.first.second, step.second.first, step.second.second, work);
    }
}

void GtxReadingOrder::OrderBands(size_t first, size_t last, bool single, bool rows, WorkList& work) {
    // A range of one cell is in order already; the splitting ends here.
    if (!(first < last) || last >= fCells.GetSize()) return;
    GTable<std::shared_ptr<Band>> bands;
    GroupBands(first, last, rows, bands);
    // Bands from GroupBands do not overlap, so no two share a top or a left edge and the unstable
    // sort has no ties to settle.
    if (rows)
        std::sort(bands.begin(), bands.end(), [](const std::shared_ptr<Band>& a, const std::shared_ptr<Band>& b) {
            return a->rect.top > b->rect.top;
        });
    else
        std::sort(bands.begin(), bands.end(), [](const std::shared_ptr<Band>& a, const std::shared_ptr<Band>& b) {
            return a->rect.left < b->rect.left;
        });
    // Neither direction separates these cells, so cutting again would go on for ever; their
    // baseline starts decide instead.
    if (bands.GetSize() == 1 && single) {
        SortCells(first, last);
        return;
    }
    const bool one = bands.GetSize() == 1;
    size_t pos = first;
    for (const std::shared_ptr<Band>& band : bands) {
        const size_t count = band->cells.GetSize();
        // The bands hold the cells through shared pointers, so overwriting the slots loses none,
        // and their counts add up to the range.
        for (size_t i = 0; i < count; ++i) fCells[pos + i] = band->cells[i];
        // Each band is cut next in the other direction. Say A spans heights 80 to 100 and B 58 to
        // 78 in a left column, and C 70 to 90 in a right one: C ties all three into one row, the
        // column cut gives A and B, then C, and the next row cut puts A before B.
        if (count > 0) work.Add({{pos, pos + count - 1}, {one, !rows}});
        pos += count;
    }
}

void GtxReadingOrder::GroupRows(size_t first, size_t last, GTable<std::shared_ptr<Band>>& bands) const {
    GroupBands(first, last, true, bands);
}

void GtxReadingOrder::GroupColumns(size_t first, size_t last, GTable<std::shared_ptr<Band>>& bands) const {
    GroupBands(first, last, false, bands);
}

void GtxReadingOrder::GroupBands(size_t first, size_t last, bool rows, GTable<std::shared_ptr<Band>>& bands) const {
    bands.Clear();
    // Touching counts as overlapping, so bands that share just an edge are merged.
    auto overlaps = [rows](const GRect& b, const GRect& j) {
        return rows ? (b.bottom <= j.top && b.top >= j.bottom) : (b.left <= j.right && b.right >= j.left);
    };
    for (size_t c = first; c <= last && c < fCells.GetSize(); ++c) {
        auto made = std::make_shared<Band>();
        made->cells.Add(fCells[c]);
        made->rect = fCells[c]->rect;
        std::shared_ptr<Band> b = made;
        long inTable = -1;
        // The new cell may bridge bands. With bands 0 to 10 and 20 to 30, a cell from 8 to 22
        // first joins the second, giving 8 to 30, then the first, giving 0 to 30. One pass is
        // enough: a band passed over overlaps neither the cell nor the bands merged later, hence
        // not their union.
        for (size_t j = bands.GetSize(); j > 0; --j) {
            const std::shared_ptr<Band> other = bands[j - 1];
            if (!overlaps(b->rect, other->rect)) continue;
            other->Absorb(*b);
            // The removed index lies above j - 1, so the positions still to be visited do not
            // shift.
            if (inTable >= 0) bands.RemoveAt(size_t(inTable));
            b = other;
            inTable = long(j - 1);
        }
        if (inTable < 0) bands.Add(made);
    }
}

void GtxReadingOrder::SortCells(size_t first, size_t last) {
    if (!(first < last) || last >= fCells.GetSize()) return;
    auto& cells = fCells.Items();
    // The stable sort leaves cells with equal starts in the order they had.
    std::stable_sort(cells.begin() + long(first), cells.begin() + long(last) + 1,
                     [](const CellPtr& c, const CellPtr& d) {
                         // Starts at the same height, within the precision in force, read left to
                         // right; otherwise the higher one comes first.
                         if (GMathLib::AreEqual(c->start.y, d->start.y, GLocalPrecisionSetter::GetPrecision(),
                                                GLocalPrecisionSetter::GetPrecisionType()))
                             return c->start.x < d->start.x;
                         return c->start.y > d->start.y;
                     });
}
