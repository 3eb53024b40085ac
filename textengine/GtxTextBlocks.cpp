// Blocks of recognised lines: the lines of each direction sorted top-down, cut into clusters
// by vertical gaps and columns, and the clusters' paragraphs with their alignment.
#include <algorithm>
#include <cmath>
#include <vector>

#include "GMathLib.h"
#include "GtxGlyphPoints.h"
#include "GtxTextInfo.h"
#include "GtxTextRecognizer.h"

namespace {

using GtxGlyphPoints::EqualWithin;

// The union of rectangles, starting from none.
struct BoundsAccumulator {
    GRect rect;
    bool any = false;
    void Add(const GRect& r) {
        // The first rectangle is taken as it is, since a union with the default one could stretch
        // the bounds to a place that no line covers.
        rect = any ? rect.Union(r) : r;
        any = true;
    }
};

}  // namespace

// Blocks

void GtxRecognitionBlock::AddLine(int32_t index) {
    // An index outside the source table is ignored, and so is each call after Close, which clears
    // fSource.
    if (fSource && index >= 0 && size_t(index) < fSource->GetSize()) fLines.Add((*fSource)[size_t(index)]);
}

void GtxRecognitionBlock::AddLines(int32_t first, int32_t last) {
    for (int32_t i = first; i <= last; ++i) AddLine(i);
}

void GtxRecognitionBlock::AddLinesByIndex(const GTable<int32_t>& indices) {
    for (int32_t i : indices) AddLine(i);
}

// Ends the block: its last line gets state 2, and the block takes its alignment from that line,
// which is where DetectParagraphs writes it. An alignment of -1 counts as 0, and so does a block
// without lines.
void GtxRecognitionBlock::Close() {
    if (!fLines.IsEmpty()) {
        GtxTextRecognitionLine* last = fLines.Last();
        last->SetParagraphState(2);
        fAlignment = last->GetAlignment() == -1 ? 0 : last->GetAlignment();
    } else {
        fAlignment = 0;
    }
    // BuildBlocks passes a table that lives only for one direction, so the block must not keep
    // pointing at it; the line pointers in fLines are all it needs from here on.
    fSource = nullptr;
}

GRect GtxRecognitionBlock::GetBounds() const {
    BoundsAccumulator bounds;
    for (GtxTextRecognitionLine* line : fLines) bounds.Add(line->GetRect());
    return bounds.rect;
}

// Clusters

void GtxLineCluster::SortIndices() {
    // The indices point into a table that BuildBlocks has sorted into reading order, so ascending
    // indices are reading order too.
    std::sort(fIndices.begin(), fIndices.end());
}

void GtxLineCluster::AddLinesTo(LineTable& table) const {
    for (size_t i = 0; i < fIndices.GetSize(); ++i) table.Add(GetLine(i));
}

GRect GtxLineCluster::GetBounds() const {
    BoundsAccumulator bounds;
    for (size_t i = 0; i < fIndices.GetSize(); ++i) bounds.Add(GetLine(i)->GetRect());
    return bounds.rect;
}

// Picks which of the partitions to use, given the number of parts at each scale, and returns its
// index, or -1 for an empty table. Going down from the largest scale, it takes the first count
// below half of its neighbour's: 10, 9, 3, 3, 3 gives 2, as 3 < 9 / 2 = 4 in whole numbers.
int32_t GtxLineCluster::ChooseScale(const GTable<int32_t>& counts) {
    const size_t n = counts.GetSize();
    if (n == 0) return -1;
    for (size_t k = n - 1; k >= 1; --k)
        if (counts[k] < counts[k - 1] / 2) return int32_t(k);
    // Without such a sudden drop, a gradual one counts, measured against the first scale: 10, 9,
    // 4, 4, 4 has no neighbour drop (4 is not below 4), but 4 < 10 / 2 gives 2. When this fails
    // too, the smallest scale is used.
    for (size_t k = 1; k < n; ++k)
        if (counts[k] < counts[0] / 2) return int32_t(k);
    return 0;
}

// Cuts the cluster by vertical gaps, then by columns, and repeats this on the pieces until a piece
// stays whole. The loop ends because the pieces share no line: either one column holds all the
// lines and is finished, or each column is smaller than its cluster. The clusters added to out
// belong to the caller.
void GtxLineCluster::Split(GTable<GtxLineCluster*>& out) const {
    // Depth first, in order, without recursion: a page of many lines peels one cluster at a
    // time and would otherwise nest as deep as it has lines.
    std::vector<GtxLineCluster*> pending;
    // The loop deletes what it takes from the stack, so it works on a copy and leaves this cluster
    // alone.
    pending.push_back(new GtxLineCluster(*this));
    try {
        while (!pending.empty()) {
            std::unique_ptr<GtxLineCluster> cluster(pending.back());
            pending.pop_back();
            if (cluster->GetCount() <= 1) {
                out.Add(cluster.release());
                continue;
            }
            GTable<GTable<GtxLineCluster*>> partitions;
            GTable<int32_t> counts;
            double scale = 0.5;
            // The five scales are 0.5, 0.6, 0.72, 0.864 and 1.0368; a larger scale bridges larger
            // gaps.
            for (int k = 0; k < 5; ++k, scale *= 1.2) {
                GTable<GtxLineCluster*> partition;
                cluster->PartitionByVerticalGap(partition, scale);
                counts.Add(int32_t(partition.GetSize()));
                partitions.Add(std::move(partition));
            }
            const int32_t chosen = ChooseScale(counts);
            GTable<GtxLineCluster*> columns;
            // The partitions that were not chosen served only for their counts. The chosen parts
            // can go as well, since SplitColumns builds new clusters from them.
            for (size_t k = 0; k < partitions.GetSize(); ++k)
                for (GtxLineCluster* part : partitions[k]) {
                    if (int32_t(k) == chosen) part->SplitColumns(columns);
                    delete part;
                }
            if (columns.GetSize() == 1) {
                out.Add(columns[0]);
                continue;
            }
            // Pushed in reverse, as the stack is read from its end: the first column is cut next,
            // and out keeps the order of the page.
            for (size_t i = columns.GetSize(); i > 0; --i) pending.push_back(columns[i - 1]);
        }
    } catch (...) {
        for (GtxLineCluster* c : pending) delete c;
        throw;
    }
}

// Cuts the index run into stretches of vertically close lines. A line that fails the test does not
// end the stretch: the search goes on to the end of the table, and a later line that joins takes
// in everything between, for example lines of a neighbouring column.
void GtxLineCluster::PartitionByVerticalGap(GTable<GtxLineCluster*>& out, double x) const {
    const size_t n = fIndices.GetSize();
    size_t start = 0;
    while (start < n) {
        GRect r0 = GetLine(start)->GetRect();
        size_t last = start;
        for (size_t j = start + 1; j < n; ++j) {
            const GRect r = GetLine(j)->GetRect();
            const double h = x * std::min(r.Height(), r0.Height());
            if (r.top + h >= r0.bottom - h && r0.top >= r.bottom) {
                last = j;
                // The next line is measured against the one that joined last, so a stretch can
                // grow far beyond the reach of its first line.
                r0 = r;
            }
        }
        GTable<int32_t> indices;
        for (size_t j = start; j <= last; ++j) indices.Add(fIndices[j]);
        out.Add(new GtxLineCluster(fLines, std::move(indices)));
        start = last + 1;
    }
}

// Takes the first remaining line, gathers the lines whose baselines overlap it horizontally into a
// column, and repeats with the rest. Each round removes at least that first line, so the loop
// ends, and the lines keep their order within a column.
void GtxLineCluster::SplitColumns(GTable<GtxLineCluster*>& out) const {
    GTable<int32_t> remaining = fIndices;
    auto extent = [this](int32_t index, double& s, double& e) {
        GPoint start, end;
        (*fLines)[size_t(index)]->GetBaseLine(start, end);
        s = start.x;
        e = end.x;
    };
    while (!remaining.IsEmpty()) {
        double lo = 0, hi = 0;
        extent(remaining[0], lo, hi);
        for (size_t i = 1; i < remaining.GetSize(); ++i) {
            double s = 0, e = 0;
            extent(remaining[i], s, e);
            if (hi >= s && e >= lo) {
                lo = std::min(lo, s);
                hi = std::max(hi, e);
            }
        }
        GTable<int32_t> column, rest;
        column.Add(remaining[0]);
        // A second pass is needed because the extent grew during the first. With baselines 0-50,
        // 80-120 and 40-100, the second misses 0-50 at first, but the third widens the extent to
        // 0-100, and now 80-120 overlaps it.
        for (size_t i = 1; i < remaining.GetSize(); ++i) {
            double s = 0, e = 0;
            extent(remaining[i], s, e);
            if (hi >= s && e >= lo)
                column.Add(remaining[i]);
            else
                rest.Add(remaining[i]);
        }
        out.Add(new GtxLineCluster(fLines, std::move(column)));
        remaining = std::move(rest);
    }
}

// Separates wide lines from narrow ones. Wide means more than 1.5 times the mean width: widths
// 100, 100 and 400 have the mean 200 and the limit 300, so only the last is wide. Lines of equal
// width all end up in the narrow cluster, and an empty group adds no cluster.
void GtxLineCluster::SplitByWidth(GTable<GtxLineCluster*>& out) const {
    const size_t n = fIndices.GetSize();
    if (n == 0) return;
    std::vector<double> widths(n);
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        GPoint start, end;
        GetLine(i)->GetBaseLine(start, end);
        widths[i] = std::fabs(end.x - start.x);
        sum += widths[i];
    }
    const double mean = sum / double(n);
    std::vector<bool> wide(n);
    long firstWide = -1;
    for (size_t i = 0; i < n; ++i) {
        wide[i] = widths[i] > 1.5 * mean;
        if (wide[i] && firstWide < 0) firstWide = long(i);
    }
    // Lines in the point size of the first wide line go with it even when they are short, such as
    // the last line of a wide paragraph.
    if (firstWide >= 0) {
        const double size = GetLine(size_t(firstWide))->GetDominantPointSize();
        for (size_t i = 0; i < n; ++i)
            if (!wide[i] && GetLine(i)->GetDominantPointSize() == size) wide[i] = true;
    }
    GTable<int32_t> wideIndices, narrowIndices;
    for (size_t i = 0; i < n; ++i) (wide[i] ? wideIndices : narrowIndices).Add(fIndices[i]);
    std::sort(wideIndices.begin(), wideIndices.end());
    std::sort(narrowIndices.begin(), narrowIndices.end());
    if (!wideIndices.IsEmpty()) out.Add(new GtxLineCluster(fLines, std::move(wideIndices)));
    if (!narrowIndices.IsEmpty()) out.Add(new GtxLineCluster(fLines, std::move(narrowIndices)));
}

// Decides for each line whether it continues the paragraph of the line above. The guess a is 3
// while both edges agree, 2 for the right edge, 0 for the left and 1 for the centre; L and R hold
// the paragraph's outer edges. State 0 on a line means that the next one belongs to it, state 1
// that the paragraph ends. The alignment is written on the last line of a paragraph.
void GtxLineCluster::DetectParagraphs() const {
    const size_t n = fIndices.GetSize();
    if (n == 0) return;
    int32_t a = 3, joined = 0, decided = 0;
    double L = 0, R = 0, size = 0;
    std::string font;
    if (n >= 2) {
        GtxTextRecognitionLine* first = GetLine(0);
        const GRect rect = first->GetGlyphRect();
        L = rect.left;
        R = rect.right;
        font = first->GetDominantFontName().Str();
        size = first->GetDominantPointSize();
    }
    for (size_t i = 1; i < n; ++i) {
        GtxTextRecognitionLine* p = GetLine(i - 1);
        GtxTextRecognitionLine* c = GetLine(i);
        const GtxTextInfo* f = c->GetFirstItem();
        // The room that the first word of this line, with a space before it, would have needed on
        // the line above. If that room was there, the line was broken on purpose and a new
        // paragraph begins.
        const double reserve = f ? f->GetSpaceWidthEstimate() + c->GetFirstWordWidth() + 2 * f->GetCharSpacing() +
                                       1.5 * f->GetWordSpacing()
                                 : 0;
        const GRect cRect = c->GetGlyphRect(), pRect = p->GetGlyphRect();
        const double cl = cRect.left, cr = cRect.right, cc = cl + (cr - cl) * 0.5;
        const double pl = pRect.left, pr = pRect.right, pc = pl + (pr - pl) * 0.5;
        // Edges may differ by a quarter of the line's smallest M size: 3 for a size of 12.
        const double tol = 0.25 * c->GetMinMSize();
        const bool fontChange =
            c->GetDominantFontName().Str() != font || !EqualWithin(c->GetDominantPointSize(), size, 0.1 * size);

        bool fits = false;
        switch (a) {
            case 3:
                if (EqualWithin(R, cr, tol)) {
                    if (!EqualWithin(L, cl, tol)) {
                        a = 2;
                        L = std::min(L, cl);
                    }
                    fits = true;
                } else if (EqualWithin(L, cl, tol)) {
                    a = 0;
                    R = std::max(R, cr);
                    fits = true;
                } else if (EqualWithin(pc, cc, tol)) {
                    a = 1;
                    fits = true;
                }
                break;
            case 2:
                if (EqualWithin(R, cr, tol)) {
                    if (L > cl) {
                        L = cl;
                        fits = true;
                    } else {
                        // The mirror of the left-aligned case: the free room is looked for at the
                        // left end of the line above.
                        fits = !(pl - reserve - tol > L);
                    }
                }
                break;
            case 1:
                fits = EqualWithin(cc, pc, tol);
                break;
            default:
                if (EqualWithin(L, cl, tol)) {
                    if (cr > R) {
                        R = cr;
                        fits = true;
                    } else {
                        // With R 500, reserve 50 and tol 3, a line above that ends at 430 had room
                        // for the word (500 > 483), so a new paragraph starts; one that ends at
                        // 460 was full (500 < 513), and the line joins.
                        fits = !(R > pr + reserve + tol);
                    }
                }
                break;
        }

        if (fits && !fontChange) {
            p->SetParagraphState(0);
            ++joined;
            if (a != 3) ++decided;
        } else {
            p->SetParagraphState(1);
            // The refused line may just have moved a away from 3, but decided is still 0 then and
            // 3 is written; a itself counts only once earlier lines have settled it. A single line
            // gets 0.
            p->SetAlignment(joined == 0 ? 0 : decided == 0 ? 3 : a);
            a = 3;
            joined = 0;
            decided = 0;
            L = cl;
            R = cr;
            font = c->GetDominantFontName().Str();
            size = c->GetDominantPointSize();
        }
    }
    GtxTextRecognitionLine* last = GetLine(n - 1);
    last->SetParagraphState(1);
    // Full lines followed by one short last line still count as 3: for three full lines and a
    // short one, joined is 3 and decided is 1. With only two lines, joined is 1 and the guess a
    // stands.
    last->SetAlignment(joined == 0 ? 0 : (decided == 1 && joined > 1) ? 3 : a);
}

void GtxLineCluster::BuildParagraphBlocks(GTable<GtxRecognitionBlock*>& out) const {
    DetectParagraphs();
    const size_t n = fIndices.GetSize();
    size_t i = 0;
    while (i < n) {
        auto* block = new GtxRecognitionBlock(fLines);
        block->AddLine(fIndices[i]);
        // State 0 chains a line to its successor. Close changes the state of the block's last line
        // only after i has moved past it.
        while (i + 1 < n && GetLine(i)->HasParagraphState(0)) {
            ++i;
            block->AddLine(fIndices[i]);
        }
        ++i;
        block->Close();
        out.Add(block);
    }
}

// The recognizer's blocks

void GtxTextRecognizer::BuildBlocks() {
    DeleteBlocks();
    std::vector<double> directions;
    for (GtxTextRecognitionLine* line : fLines) {
        // Only lines with a selected item open a direction, but the group formed below also takes
        // in unselected lines of that direction.
        if (!line->HasSelectedItem()) continue;
        const double angle = line->GetAngle();
        if (std::none_of(directions.begin(), directions.end(),
                         [angle](double known) { return EqualWithin(known, angle, 0.1); }))
            directions.push_back(angle);
    }
    for (double a : directions) {
        GTable<GtxTextRecognitionLine*> lines;
        for (GtxTextRecognitionLine* line : fLines)
            if (EqualWithin(line->GetAngle(), a, 0.1)) lines.Add(line);
        // Giving the group one common angle also keeps a line out of two groups. With directions 0
        // and 0.15, a line at 0.07 is near both, but once set to 0 it no longer matches 0.15.
        for (GtxTextRecognitionLine* line : lines) line->SetAngle(a);

        // Top to bottom; lines at one height left to right.
        struct Keyed {
            GtxTextRecognitionLine* line;
            GPoint start;
            double em;
        };
        std::vector<Keyed> keyed;
        for (GtxTextRecognitionLine* line : lines) {
            GPoint start, end;
            line->GetBaseLine(start, end);
            keyed.push_back(Keyed{line, start, line->GetMinMSize()});
        }
        std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& p, const Keyed& q) {
            // Starts within a quarter of the smaller M size count as one height: for sizes 12 and
            // 10 the limit is 2.5, so 700 and 698 are ordered by x.
            if (EqualWithin(p.start.y, q.start.y, 0.25 * std::min(p.em, q.em))) return p.start.x < q.start.x;
            return p.start.y > q.start.y;
        });
        for (size_t i = 0; i < keyed.size(); ++i) lines[i] = keyed[i].line;

        // Mode 2 makes one block of all lines of a direction; mode 3 makes one per cluster;
        // otherwise each paragraph becomes a block.
        if (fMode == 2) {
            if (!lines.IsEmpty()) {
                auto* block = new GtxRecognitionBlock(&lines);
                block->AddLines(0, int32_t(lines.GetSize()) - 1);
                block->Close();
                fBlocks.Add(block);
            }
            continue;
        }

        GTable<int32_t> all;
        for (size_t i = 0; i < lines.GetSize(); ++i) all.Add(int32_t(i));
        GtxLineCluster whole(&lines, std::move(all));
        GTable<GtxLineCluster*> clusters;
        try {
            whole.Split(clusters);
            for (GtxLineCluster* cluster : clusters) {
                if (fMode == 3) {
                    auto* block = new GtxRecognitionBlock(&lines);
                    block->AddLinesByIndex(cluster->GetIndices());
                    block->Close();
                    fBlocks.Add(block);
                } else {
                    // Paragraph detection compares neighbouring lines, so they must be in reading
                    // order.
                    cluster->SortIndices();
                    cluster->BuildParagraphBlocks(fBlocks);
                }
            }
        } catch (...) {
            for (GtxLineCluster* cluster : clusters) delete cluster;
            throw;
        }
        // The clusters refer to the local table of lines and must go before it does.
        for (GtxLineCluster* cluster : clusters) delete cluster;
    }
}
