#pragma once
// Puts report text onto the pages of a report document: into rectangles (laid out as
// paragraphs when one line is not enough, with a test whether it fits), at points, and
// turned at points. Characters the current font cannot encode are written in fallback
// fonts. Paragraphs are laid out on a free-standing scratch page whose content the builder
// holds between visitor tables, then moved to the document page.
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "GContainers.h"
#include "GGeometry.h"
#include "GNonCopyable.h"
#include "GOColor.h"
#include "GOGraphicState.h"
#include "GString.h"

class GODocument;
class GOPage;
class GOFontResource;
class GOText;
class GOTextBase;
class GOCloneStrategyMergeRes;
class GOVTable;
class GtxFontIterator;
class GtxEditText;

class GrPageContentBuilder : public GNonCopyable {
public:
    // {layout kind (0 line, 1 paragraph), alignment (0 left, 1 centred, 2 right, 3 justified)}.
    using TextFormat = std::pair<int32_t, int32_t>;
    // Texts placed on a page (not owned).
    using PlacedTexts = GTable<GOTextBase*>;

    // Times-Roman (WinAnsiEncoding) at 12 points.
    GrPageContentBuilder(GODocument& document, uint32_t pageIndex);
    // The state and size of the text.
    GrPageContentBuilder(GODocument& document, uint32_t pageIndex, const GOTextBase& text);
    GrPageContentBuilder(GODocument& document, uint32_t pageIndex, const std::shared_ptr<GOFontResource>& font,
                         double fontSize, const GOColorSpec& fillColor);
    ~GrPageContentBuilder();

    void SetFillColor(const GOColorSpec& color);
    void SetFontIterator(std::unique_ptr<GtxFontIterator> iterator);
    // One fallback font (none when null).
    void SetFallbackFont(const std::shared_ptr<GOFontResource>& font);
    void SetFallbackFonts(const GTable<std::shared_ptr<GOFontResource>>& fonts);
    void SetPageIndex(uint32_t pageIndex);
    uint32_t GetPageIndex() const { return fPageIndex; }
    void SetExtraLeading(double leading) { fExtraLeading = leading; }
    double GetExtraLeading() const { return fExtraLeading; }
    // Extra leading = a tenth of the font size; returns 0.1.
    double ResetExtraLeading();
    const GOGraphicState& GetState() const { return *fState; }

    // Puts the text into the rectangle; true when it fits (a text that does not fit is taken
    // off the page again). y is the baseline of the last line.
    bool PutTextInRect(const GString& text, const TextFormat& format, const GRect& rect, double& y,
                       PlacedTexts& placed);
    bool PutTextInRect(const GString& text, const TextFormat& format, const GRect& rect, double& y);
    // The width of the text set on one line with the builder's font and size.
    double GetLineWidth(const GString& text);
    // One line at the anchor (alignment 0 left, 1 centred, 2 right); y is its baseline.
    void PutTextAt(const GString& text, int32_t alignment, const GPoint& anchor, double& y);
    // One line turned by the angle (degrees) whose box touches the anchor; y is the bottom of
    // the placed box.
    void PutRotatedTextAt(PlacedTexts& placed, const GString& text, int32_t alignment, const GPoint& anchor,
                          double angle, double& y);

    // Takes the texts off their contents, last first, and empties the list.
    void RemovePlacedTexts(PlacedTexts& placed);
    // Takes the laid-out text's objects off the working page and deletes it.
    void RemoveLaidOutText(std::unique_ptr<GtxEditText> edit);
    bool CheckFitOrRemoveTexts(double y, const GRect& rect, PlacedTexts& placed);
    bool CheckFitOrRemoveLaidOutText(double y, const GRect& rect, std::unique_ptr<GtxEditText> edit);

    // When false, change visitors run by the builder log no bounding boxes.
    bool fLogBoundingBoxes = false;

private:
    using RunList = std::vector<std::unique_ptr<GOText>>;

    void SetDefaultState();
    void SetStateFromText(const GOTextBase& text);
    void SetFontSizeAndColor(const std::shared_ptr<GOFontResource>& font, double size, const GOColorSpec& color);
    void StateChanged();
    std::shared_ptr<GOFontResource> InDocument(const std::shared_ptr<GOFontResource>& font);
    GOColorSpec InDocument(const GOColorSpec& color);
    const GOGraphicState& GetStateForFont(const std::shared_ptr<GOFontResource>& font);

    void MakeTextRuns(const GString& text, RunList& runs);
    bool PrepareSingleLine(const GString& text, const TextFormat& format, const GRect& rect, RunList& runs,
                           GPoint& anchor);
    void PlaceRunsOnLine(RunList& runs, int32_t alignment, const GPoint& anchor, double& y, PlacedTexts* placed);
    bool LayOutInRect(RunList& runs, const TextFormat& format, const GRect& rect, double& y, PlacedTexts& placed);
    std::unique_ptr<GtxEditText> LayOutRuns(RunList& runs, const TextFormat& format, const GRect& rect, double& y,
                                            bool& fits);
    void MoveScratchContent();
    void RunVisitors(GOVTable& table);
    std::shared_ptr<GOPage> GetDocumentPage();
    // Writes the document page's content back into its stream.
    void SaveDocumentPage();

    GODocument& fDocument;
    uint32_t fPageIndex;
    std::shared_ptr<GOPage> fDocumentPage;
    std::shared_ptr<GOPage> fScratchPage;
    bool fUseScratchPage = false;
    std::unique_ptr<GOCloneStrategyMergeRes> fCloneStrategy;
    std::unique_ptr<GOGraphicState> fState;
    std::unique_ptr<GtxFontIterator> fFontIterator;
    std::unordered_map<const GOFontResource*, std::pair<std::shared_ptr<GOFontResource>, GOGraphicState>> fStateCache;
    double fExtraLeading = 1.2;
};
