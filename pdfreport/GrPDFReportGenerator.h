#pragma once
// The layout-driven PDF report of one preflight run: a new PDF document whose pages list
// the findings chapter by chapter, with icons, links back into the processed document,
// help links, an outline entry per chapter and the footers on every page. What the report
// looks like (page template, fonts, colours, columns, chapters, icons) comes from a report
// layout (GrPDFReportLayout, through the layout cache); the generator decides what is
// written, in which order, and where pages break.
//
// Use: a constructor; SetLinkBasePath (open-document case); SetDocumentPath; optionally
// SetProfile and SetSealmarkWorkflowInfo; Generate once; destroy; then save the report
// document.
//
// The implementation is split by topic: GrPDFReportGenerator.cpp (construction, Generate,
// the chapter dispatch), GrPDFReportPages.cpp (pages, footers, chapter starts),
// GrPDFReportWriters.cpp (text and table writers), GrPDFReportLinks.cpp (links, icons),
// GrPDFReportPreflightChapter.cpp and one file per group of information chapters.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "GADoc.h"
#include "GADict.h"
#include "GBuffer.h"
#include "GGeometry.h"
#include "GPathName.h"
#include "GRange.h"
#include "GString.h"
#include "GotPageBoxInfo.h"
#include "GrPDFReportKinds.h"
#include "GrPageContentBuilder.h"
#include "GrReportGenerator.h"
#include "GrReportGeneratorColor.h"

class GOCloneStrategy;
class GAShallowCloneStrategy;
class GOCloneStrategyDeepRes;
class GOCloneStrategyShallow;
class GODocument;
class GOElement;
class GOFontResource;
class GOPage;
class GrPDFReportLayout;
class GrPDFReportLayoutSettings;
class GrRDBChain;
class GrReportItem;

// One layer of the layer chapter (or one label of the layer order), read from a layer item.
struct GrReportLayerRecord {
    GString name;
    bool isLabel = false;
    // Where the layer stands in the default order (a layer may stand at several places).
    std::vector<std::vector<int32_t>> positions;
    GString defaultState;
    std::vector<GString> intents;
    GString locked;
    GString visibility;
    GString exportState;
    GString printState;
    GString procStepsGroup;
    GString procStepsType;
    GString isEmpty;
    // Where the tree shows the layer's name: (rectangle, report page index).
    std::vector<std::pair<GRect, int32_t>> treePlacements;
};

class GrPDFReportGenerator : public GrReportGenerator, public GrReportGeneratorColor, public GrPDFReportKinds {
public:
    // The chapters, in the order they appear.
    enum Chapter : int32_t {
        kChapterPreflight,
        kChapterDocument,
        kChapterSealmarkWorkflow,
        kChapterPageBoxes,
        kChapterLayers,
        kChapterFonts,
        kChapterImages,
        kChapterOPI,
        kChapterColor,
        kChapterInks,
        kChapterOutputIntents,
        kNumChapters,
        kNoChapter
    };
    // The sections of the preflight results chapter.
    enum PreflightSection : int32_t {
        kSectionErrors = 0,
        kSectionWarnings = 1,
        kSectionFixes = 2,
        kSectionSignOffs = 3,
        kSectionNonCriticalFailures = 4,
        kSectionCriticalFailures = 5,
        kNoSection = 7
    };
    // The icon slots and report fonts are the layout's icon and font kinds.
    using Icon = IconKind;
    using Font = FontKind;
    // Modes of AddObjectLink.
    enum LinkMode : int32_t { kLinkOnly = 0, kMarkerOnly = 1, kLinkAndMarker = 2 };

    using Builder = GrPageContentBuilder;
    using Columns = std::vector<double>;

    // A report for an open processed document.
    GrPDFReportGenerator(GrRDBChain* chain, GADoc processedDocument, GADoc reportDocument, const GPathName& layoutPath);
    // A report when only the processed document's file path is known.
    GrPDFReportGenerator(GrRDBChain* chain, const GPathName& inputFilePath, GADoc reportDocument,
                         const GPathName& layoutPath);
    ~GrPDFReportGenerator() override;

    // The processed document's path; its leaf names the report in the footer.
    void SetDocumentPath(const GPathName& path) { fDocumentPath = path; }
    // Where the report will be: links to the document are made relative to it.
    void SetLinkBasePath(const GPathName& path) { fLinkBasePath = path; }
    const GPathName& GetDocumentPath() const { return fDocumentPath; }
    const GPathName& GetRelativeDocumentPath() const { return fRelativeDocumentPath; }

    // Writes the whole report into the report document; the template page is removed at
    // the end, so page indexes stored during writing count it as page 0.
    void Generate() override;

    // Process-wide values of every PDF report. The template takes precedence over the
    // layout's web-help URL template; returns the previous one.
    static GString SetWebHelpURLTemplate(const GString& urlTemplate);
    static void SetReportGeneratedFor(const GString& name, const GString& company, const GString& extra);

    GODocument& GetReportDocument() const { return *fReportDocument; }
    GrPDFReportLayout* GetLayout() const { return fLayout; }
    const GrPDFReportLayoutSettings& GetSettings() const;

    // "a, b, c, ..." cut after the last comma at or before character 500 when the text is
    // longer than 500 characters (lists of page numbers).
    static GString TruncatePageList(const GString& text);

protected:
    void WriteReport() override;

    // --- chapter machinery ---
    // Wraps the report document, reads the layout, makes the clone strategies (the resource
    // copies with the given start setting) and prepares the document.
    void SetUpReportDocument(const GPathName& layoutPath, bool newResourceStartPerCopy);
    void PrepareReportDocument();
    // Whether the number names one of the report's chapters.
    static bool IsChapterPresent(int32_t chapter);
    bool IsChapterIncluded(int32_t chapter) const;
    bool IsChapterIncludedWhenEmpty(int32_t chapter) const;
    // The chapter's title (empty for kNoChapter).
    GString GetChapterTitle(int32_t chapter) const;
    const Columns& GetChapterColumns(int32_t chapter) const;
    void CollectDocumentItems();
    void CompletePaths();
    // Makes the chapter current, writes the chapters pending below it and begins it with its
    // table header; nothing when it is current already.
    void EnterChapter(int32_t chapter);
    // Writes or closes every included chapter below the given one that is not written yet.
    void WritePendingChapters(int32_t belowChapter);
    // Dispatches one sorted item by its category.
    void WriteItem(const GrReportItem& item);
    // Writes a chapter made from collected data (Sealmark workflow, page boxes, layers,
    // inks); false when the chapter has nothing collected.
    bool WriteCollectedChapter(int32_t chapter);
    // An information item that says its chapter has nothing to list.
    void WriteEmptyChapterItem(const GrReportItem& item, int32_t chapter);
    // An item of a chapter of rows (when the chapter is included): without its key value it is
    // an empty-chapter item, else the chapter is entered and writeRows writes its rows.
    void WriteRowChapterItem(const GrReportItem& item, int32_t chapter, const char* key,
                             void (GrPDFReportGenerator::*writeRows)(const GrReportItem&));

    // --- pages, footers, chapter starts ---
    void LoadLayoutResources();
    void MakePageBuilders(uint32_t pageIndex);
    // Adds to the builder's fallback fonts a copy of its font that encodes the Polish letters.
    void AddFontSupplement(Builder& builder, const std::shared_ptr<GOFontResource>& font);
    void WriteFooters();
    // Embeds the installed programs of the report's standard fonts.
    void EmbedReportFonts();
    void NewPage(bool withoutTableHeader);
    void FinishPage();
    void BeginChapter(bool withoutTableHeader);
    bool HasSpaceForChapter() const;
    void WriteChapterTitle();
    void AddChapterBookmark();
    void WriteTableHeaderForChapter();
    // The index of the current page in the report document (the template page is 0).
    uint32_t GetCurrentPageIndex() const;

    // --- text and table writers ---
    // Places the text between left and right from the cursor down to bottomLimit; when it
    // does not fit, on a new page with no lower limit. Returns the text's bottom.
    double WriteTextBlock(const GString& text, Builder& builder, double left, double right, double bottomLimit,
                          Builder::PlacedTexts* placed = nullptr, int32_t alignment = 0);
    void WriteLine(const GString& text, Builder& builder, double extraSpace = 0);
    void WriteIndentedLine(const GString& text, Builder& builder, double indent);
    // Cells between column pairs from firstPair on; a row never splits across pages.
    // Returns the lowest cell bottom.
    double WriteTableRow(const std::vector<GString>& cells, const Columns& columns, int32_t firstPair, Builder& builder,
                         int32_t alignment = 0, Builder::PlacedTexts* placed = nullptr);
    void WriteLabelValueRow(const GString& label, const GString& value, const Columns& columns, int32_t firstPair);
    void WriteItemValueHeader(const Columns& columns, int32_t firstPair);
    void WriteSpanningRow(const GString& text, const Columns& columns, int32_t position);
    void SkipBodyGap();
    void SkipChapterGap();
    double GetBodyGap() const;
    double GetChapterGap() const;
    // The builder's line gap (its section's leading).
    double GetLineGap(const Builder& builder) const;

    // --- links and icons ---
    // A new copy of an icon in the report document (null when the layout has none).
    std::unique_ptr<GOElement> CloneIcon(int32_t icon);
    // Moves the form to the point and adds it to the current page; rect: its box after the move.
    void PlaceForm(const GPoint& point, std::unique_ptr<GOElement> form, GRect* rect = nullptr);
    void AddObjectLink(const GrReportItem& item, int32_t objectIndex, const GPoint& point, int32_t mode);
    void AddHelpLink(const GrReportItem& item, const GPoint& point);
    void PrepareHelpURLTemplate();
    bool GetItemObjectRect(const GrReportItem& item, int32_t objectIndex, int32_t& pageIndex, GRect& rect) const;
    GADict MakeAnnotationDict(const char* subtype, const GRect& rect);
    GADict MakeActionDict(const char* kind);
    GADict MakeFileSpecDict(const GString& path);

    // --- preflight results chapter ---
    void EnterPreflightChapter();
    // Sets the section of the item (with its sub-title when it changes) and writes the item.
    void WritePreflightChapterItem(const GrReportItem& item, int32_t category);
    void WritePreflightSectionTitle(int32_t section);
    void WritePreflightItem(const GrReportItem& item, int32_t category);
    void WriteNeutralNote(const GString& text);
    GString GetErrorSectionTitle() const;

    // --- document and Sealmark workflow chapters ---
    void WriteDocumentChapter();
    void WriteSealmarkWorkflowChapter();

    // --- font, image and OPI chapters ---
    void WriteFontTableHeader();
    void WriteFontRows(const GrReportItem& item);
    void WriteImageTableHeader();
    void WriteImageRows(const GrReportItem& item);
    void WriteOPIRows(const GrReportItem& item);

    // --- colour and ink chapters ---
    // The colour-information writer's output operations, drawn as rows of the colour chapter:
    // the object link, the gap after a colour space, the "Color Space" and "Page" rows, a
    // line from the value column, a label/value row and a row with a colour swatch.
    void BeginColorSpace(const GrReportItem& item, int32_t objectIndex) override;
    void EndColorSpace(const GrReportItem& item) override;
    void SetColorSpaceName(const GString& name) override;
    void SetPageRange(const GString& text) override;
    void AddLabelRow(const GString& label) override;
    void AddRow(const GString& label, const GString& value) override;
    void AddSwatchRow(const GString& label, const GString& value, const GrValueColorSpace& space) override;
    void WriteInkChapter();
    void WriteInkItem(const GrReportItem& item);

    // --- page box and output intent chapters ---
    void CollectPageBoxes(const GrReportItem& item);
    void WritePageBoxesChapter();
    void DrawPageBoxes(size_t configuration);
    // The height the drawing of a page-box set takes below the cursor, its headings included.
    double PageBoxDrawingHeight(size_t configuration);
    void WritePageBoxRow(const GString& label, const GotPageBoxInfo& configuration, GotPageBoxInfo::tPageBox box);
    void WriteOutputIntentRows(const GrReportItem& item);

    // --- layer chapter ---
    void CollectLayers(const GrReportItem& item);
    void WriteLayerChapter();

    // The layer tree: entries are (record index, position path index) sorted by path.
    struct LayerTreeEntry {
        size_t record = 0;
        size_t position = 0;
    };
    GPoint DrawTreeEntry(size_t entry);
    void DrawSubtree(size_t& entry);
    void DrawTreeLine(const GPoint& from, const GPoint& to, uint32_t pageIndex);
    void DrawVerticalTreeLine(const GPoint& from, uint32_t fromPageIndex, const GPoint& to);

    // --- fields ---
    GADoc fProcessedDocument;
    GPathName fDocumentPath;
    GPathName fRelativeDocumentPath;
    GPathName fLinkBasePath;
    GPathName fInputFilePath;
    GADoc fReportDoc;
    std::unique_ptr<GODocument> fReportDocument;
    std::shared_ptr<GOPage> fCurrentPage;
    uint32_t fCurrentPageIndex = 0;
    double fCursor = 0;
    // What must follow a chapter title on its page besides the table header (a drawing).
    double fKeptWithTitle = 0;
    std::unique_ptr<GString> fHelpURLTemplate;
    GrPDFReportLayout* fLayout = nullptr;
    std::shared_ptr<GOPage> fTemplatePage;
    std::unique_ptr<GOElement> fIcons[kNumIcons];
    std::shared_ptr<GOFontResource> fFonts[kNumFonts];
    int32_t fCurrentChapter = kNoChapter;
    int32_t fCurrentSection = kNoSection;
    bool fChapterWritten[kNumChapters] = {};
    const GrReportItem* fFileInfoItem = nullptr;
    const GrReportItem* fPageRangeItem = nullptr;
    const GrReportItem* fCompressionItem = nullptr;
    GString fHostAppName;
    GString fEngineFlavor;
    GString fExtendedEngineFlavor;
    GString fPreflightDateText;
    GBuffer fPreflightDate;
    std::vector<std::pair<GotPageBoxInfo, GRange>> fPageBoxConfigurations;
    std::unordered_map<GotPageBoxInfo, size_t, GotPageBoxInfoHash> fPageBoxIndex;
    std::vector<const GrReportItem*> fInkItems;
    std::vector<GrReportLayerRecord> fLayerRecords;
    std::vector<LayerTreeEntry> fLayerTree;
    std::unique_ptr<GOCloneStrategy> fTemplateCloneStrategy;
    std::unique_ptr<GAShallowCloneStrategy> fPageCloneStrategy;
    std::unique_ptr<GOCloneStrategyShallow> fFormCloneStrategy;
    std::unique_ptr<GOCloneStrategyDeepRes> fResourceCloneStrategy;
    std::unique_ptr<Builder> fBodyBuilder;
    std::unique_ptr<Builder> fChapterTitleBuilder;
    std::unique_ptr<Builder> fSubTitleBuilder;
    std::unique_ptr<Builder> fTableHeaderBuilder;
    // True while WriteTableHeaderForChapter runs.
    bool fWritingTableHeader = false;
};
