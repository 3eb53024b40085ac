// Text structure recognition: the lines of a page's gathered text items, their paragraph
// blocks, and the text groups (lines or blocks holding selected text) in reading order.
//
// Geometry is page space. The line frame of an angle a is the page turned by -a about the
// origin, so that a baseline of direction a runs along its x axis. Angles are radians.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "GBuffer.h"
#include "GContainers.h"
#include "GGeometry.h"
#include "GNonCopyable.h"

class GOPage;
class GOTextBase;
class GtxTextInfo;
class GtxTextInfoReport;

// One recognised line: items (owned by the report) in baseline order, and its geometry,
// computed on first use and kept.
class GtxTextRecognitionLine {
public:
    // Markers of cached values not computed yet.
    static constexpr double kNotComputedLarge = 1e37;
    static constexpr double kNotComputedSmall = 1e-37;

    GtxTextRecognitionLine(const GTable<GtxTextInfo*>& items, int32_t mode);
    virtual ~GtxTextRecognitionLine() = default;
    GtxTextRecognitionLine(const GtxTextRecognitionLine&) = delete;
    GtxTextRecognitionLine& operator=(const GtxTextRecognitionLine&) = delete;

    const GTable<GtxTextInfo*>& GetItems() const { return fItems; }
    GtxTextInfo* GetFirstItem() const { return fItems.IsEmpty() ? nullptr : fItems[0]; }
    double GetAngle() const { return fAngle; }
    double GetMaxPointSize() const { return fLargestPointSize; }
    int32_t GetMode() const { return fMode; }

    // Takes another line direction: the baseline and extent are measured again and the items
    // sorted along it; the dominant values, em size and first word width stay.
    void SetAngle(double angle);
    // The mean of the items' own angles, whatever SetAngle stored.
    double GetMeanItemAngle() const;

    // Start of the first item and end of the last, in the line frame.
    void GetBaseLine(GPoint& start, GPoint& end);
    // (start x, start y, end x, start y + largest point size) in the line frame.
    GRect GetRect();
    // The inked extent along the baseline in the line frame: glyph outlines of embedded
    // fonts (mode 0), else the items' baselines.
    void GetGlyphExtent(double& left, double& right);
    // (extent left, start y, extent right, start y + largest point size).
    GRect GetGlyphRect();
    double GetGlyphCenter();
    // A line with no inked width.
    bool IsBlank();

    // The point size and font name that carry the most glyphs (first met among equals).
    double GetDominantPointSize();
    GBuffer GetDominantFontName();
    double GetMinMSize();
    // From the line's start to the end of its first word, along the baseline.
    double GetFirstWordWidth();

    // 0 the paragraph goes on after this line, 1 the line ends a paragraph, 2 it ends a block.
    void SetParagraphState(int32_t state) { fParagraphState = state; }
    bool HasParagraphState(int32_t state) const { return fParagraphState == state; }
    int32_t GetParagraphState() const { return fParagraphState; }
    // Of the paragraph this line ends: 0 left, 1 centred, 2 right, 3 justified; -1 none.
    void SetAlignment(int32_t alignment) { fAlignment = alignment; }
    int32_t GetAlignment() const { return fAlignment; }

    bool HasSelectedItem() const;

private:
    GMatrix ToLineFrame() const;
    void SortItems();

    GTable<GtxTextInfo*> fItems;
    int32_t fMode;
    double fAngle = 0;
    double fDominantPointSize = kNotComputedLarge;
    double fLargestPointSize = 0;
    double fFirstWordWidth = kNotComputedSmall;
    int32_t fParagraphState = 0;
    int32_t fAlignment = -1;
    std::string fDominantFontName;
    GPoint fBaseStart{kNotComputedSmall, 0}, fBaseEnd;
    double fExtentLeft = kNotComputedSmall, fExtentRight = 0;
    double fMinMSize = kNotComputedLarge;
};

// Lines of a cluster: indices into a line table (not owned).
class GtxLineCluster {
public:
    using LineTable = GTable<GtxTextRecognitionLine*>;

    GtxLineCluster(LineTable* lines, GTable<int32_t> indices) : fLines(lines), fIndices(std::move(indices)) {}

    // Cuts the cluster by vertical gaps and columns until nothing more splits; appends the
    // final clusters (owned by the caller) in order.
    void Split(GTable<GtxLineCluster*>& out) const;
    // Runs of lines whose rectangles come close vertically (within scale times the smaller
    // line height).
    void PartitionByVerticalGap(GTable<GtxLineCluster*>& out, double scale) const;
    // Lines whose baseline extents overlap, one column after another.
    void SplitColumns(GTable<GtxLineCluster*>& out) const;
    // Wide lines (1.5 times the mean width) and the others.
    void SplitByWidth(GTable<GtxLineCluster*>& out) const;
    // The partition to use of partitions with the given cluster counts: 0 for one, -1 for none.
    static int32_t ChooseScale(const GTable<int32_t>& counts);

    // Sets the paragraph state and alignment of the cluster's lines.
    void DetectParagraphs() const;
    // One block per paragraph (owned by the caller), appended in order.
    void BuildParagraphBlocks(GTable<class GtxRecognitionBlock*>& out) const;

    void SortIndices();
    void AddLinesTo(LineTable& table) const;
    GRect GetBounds() const;

    const GTable<int32_t>& GetIndices() const { return fIndices; }
    size_t GetCount() const { return fIndices.GetSize(); }
    GtxTextRecognitionLine* GetLine(size_t position) const { return (*fLines)[size_t(fIndices[position])]; }

private:
    LineTable* fLines;
    GTable<int32_t> fIndices;
};

// Lines of one block and the block's alignment (-1 until closed; then 0 left, 1 centred,
// 2 right, 3 justified).
class GtxRecognitionBlock {
public:
    explicit GtxRecognitionBlock(const GTable<GtxTextRecognitionLine*>* source) : fSource(source) {}

    void AddLine(int32_t index);
    void AddLines(int32_t first, int32_t last);
    void AddLinesByIndex(const GTable<int32_t>& indices);
    // The last line ends the block (state 2) and gives the block its alignment.
    void Close();

    int32_t GetAlignment() const { return fAlignment; }
    GRect GetBounds() const;
    const GTable<GtxTextRecognitionLine*>& GetLines() const { return fLines; }

private:
    const GTable<GtxTextRecognitionLine*>* fSource;
    GTable<GtxTextRecognitionLine*> fLines;
    int32_t fAlignment = -1;
};

// The text objects of a recognised line or block, their mean angle and the block's alignment
// (0 for a line).
struct GtxTextGroup {
    GTable<GOTextBase*> texts;
    double angle = 0;
    int32_t alignment = 0;

    // The quad around the group's texts in its own direction, enlarged by x em on every side.
    void GetQuad(GQuadPoint& quad, double x) const;
};
using GtxTextGroupPtr = std::shared_ptr<GtxTextGroup>;
using GtxTextGroupTable = GTable<GtxTextGroupPtr>;

// Finds the lines (and, in modes 1 to 3, the blocks) of gathered items.
// Modes: 0 lines only; 1 blocks per paragraph; 2 one block per line direction; 3 one block
// per line cluster.
class GtxTextRecognizer : public GNonCopyable {
public:
    GtxTextRecognizer(GtxTextInfoReport* report, int32_t mode);
    GtxTextRecognizer(GtxTextInfoReport* report, bool paragraphs) : GtxTextRecognizer(report, paragraphs ? 1 : 0) {}
    // Gathers every text of the page into a report of its own.
    GtxTextRecognizer(GOPage& page, int32_t mode);
    ~GtxTextRecognizer();

    void Recognize();
    void RecognizeLines();
    void BuildBlocks();

    // The groups of the lines (mode 0) or blocks that hold a selected item, in reading order.
    void CollectTextGroups(GtxTextGroupTable& out) const;
    // Appends one line group per blank line that holds a selected item.
    void CollectBlankLineGroups(GtxTextGroupTable& out) const;

    int32_t GetMode() const { return fMode; }
    GtxTextInfoReport* GetReport() const { return fReport; }
    const GTable<GtxTextRecognitionLine*>& GetLines() const { return fLines; }
    const GTable<GtxTextRecognitionLine*>& GetBlankLines() const { return fBlankLines; }
    const GTable<GtxRecognitionBlock*>& GetBlocks() const { return fBlocks; }

    // A recognised line's or a block's group.
    static GtxTextGroupPtr MakeLineGroup(const GtxTextRecognitionLine& line);
    static GtxTextGroupPtr MakeBlockGroup(const GtxRecognitionBlock& block);

private:
    struct BaselineEntry {
        GtxTextInfo* item;
        GPoint start, end;
        double angle;
    };
    void GroupByBaseline(GTable<GTable<BaselineEntry>>& groups) const;
    void BuildLines(GTable<GTable<BaselineEntry>>& groups);
    void SeparateBlankLines();
    void DeleteLines();
    void DeleteBlocks();

    int32_t fMode;
    bool fOwnsReport = false;
    GtxTextInfoReport* fReport;
    GTable<GtxTextRecognitionLine*> fLines;
    GTable<GtxTextRecognitionLine*> fBlankLines;
    GTable<GtxRecognitionBlock*> fBlocks;
};

// Orders text groups for reading: the groups are put on a grid of a tenth of the smallest em
// size and cut recursively into row bands (top to bottom) and column bands (left to right).
class GtxReadingOrder {
public:
    struct Cell {
        GtxTextGroupPtr group;
        GRect rect;
        GPoint start;
    };
    using CellPtr = std::shared_ptr<Cell>;
    struct Band {
        GTable<CellPtr> cells;
        GRect rect;
        void Absorb(Band& other);
    };

    explicit GtxReadingOrder(GtxTextGroupTable& groups);
    // Orders the cells and rewrites the group table in that order.
    void Sort();

    void OrderRows(size_t first, size_t last, bool single);
    void OrderColumns(size_t first, size_t last, bool single);
    void GroupRows(size_t first, size_t last, GTable<std::shared_ptr<Band>>& bands) const;
    void GroupColumns(size_t first, size_t last, GTable<std::shared_ptr<Band>>& bands) const;
    void SortCells(size_t first, size_t last);
    double SnapToGrid(double value) const;

    double GetGrid() const { return fGrid; }
    const GTable<CellPtr>& GetCells() const { return fCells; }

private:
    // Ranges still to order: ((first, last), (single, rows)).
    using WorkList = GTable<std::pair<std::pair<size_t, size_t>, std::pair<bool, bool>>>;
    void Order(size_t first, size_t last, bool single, bool rows);
    // One step of the ordering: the range's bands of rows (or columns).
    void OrderBands(size_t first, size_t last, bool single, bool rows, WorkList& work);
    void GroupBands(size_t first, size_t last, bool rows, GTable<std::shared_ptr<Band>>& bands) const;

    GtxTextGroupTable& fGroups;
    double fGrid = 0;
    GTable<CellPtr> fCells;
};
