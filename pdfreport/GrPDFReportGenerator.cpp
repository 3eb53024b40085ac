/*
 * Builds a PDF report by walking the sorted report items once and routing each by category. Row
 * chapters are written as their items arrive. Page boxes, layers and inks are gathered first and
 * written when a later chapter starts or the run ends. The chapter order therefore rests on the
 * item order and on the flags that record which chapters are done. The constructors prepare the
 * report document and its layout resources, Generate does the writing and finishing, and page,
 * text and link output is left to the other methods of the class.
 */
#include "GrPDFReportGenerator.h"

#include "GOCloneStrategy.h"
#include "GODocument.h"
#include "GOContent.h"
#include "GOFontResource.h"
#include "GOPage.h"
#include "GProgress.h"
#include "GStringPool.h"
#include "GrPDFReportLayout.h"
#include "GrPDFReportLayoutSettings.h"
#include "GrReportCategory.h"
#include "GrReportItem.h"
#include "GrReportLayer.h"
#include "GrReportPDFData.h"
#include "GrValue.h"
#include "GrValueFileInfo.h"
#include "GrValueInkCoverage.h"

namespace {

// The title string of each chapter.
constexpr int32_t kChapterTitleIDs[GrPDFReportGenerator::kNumChapters] = {45010, 45220, 45350, 45315, 46200, 45060,
                                                                          45110, 45080, 45130, 46150, 45310};

constexpr int32_t kStrNoErrorsOrWarnings = 45019;
constexpr int32_t kStrNoInks = 46158;

// A value counts only when it is non-null and its validity is exactly 1. WriteItem uses this test
// to tell an item with data from one that only says its chapter is empty.
bool HasValue(const GrReportItem& item, const char* name, int32_t object = 0) {
    int32_t validity = 0;
    const GrValue* value = item.GetValue(GName(name), object, validity);
    return value && validity == 1;
}

// Can return null, so callers test the result before reading it.
const GrValue* GetValidValue(const GrReportItem& item, const char* name, int32_t object = 0) {
    int32_t validity = 0;
    const GrValue* value = item.GetValue(GName(name), object, validity);
    return validity == 1 ? value : nullptr;
}

GString ReportString(int32_t id) {
    return GStringPool::GetInstance().GetString(id);
}

}  // namespace

GrPDFReportGenerator::GrPDFReportGenerator(GrRDBChain* chain, GADoc processedDocument, GADoc reportDocument,
                                           const GPathName& layoutPath)
    : GrReportGenerator(chain), fProcessedDocument(processedDocument), fReportDoc(reportDocument) {
    SetUpReportDocument(layoutPath, true);
}

GrPDFReportGenerator::GrPDFReportGenerator(GrRDBChain* chain, const GPathName& inputFilePath, GADoc reportDocument,
                                           const GPathName& layoutPath)
    : GrReportGenerator(chain), fInputFilePath(inputFilePath), fReportDoc(reportDocument) {
    SetUpReportDocument(layoutPath, false);
}

// The flag reaches only the resource strategy; the template strategy gets false for both
// constructors. PrepareReportDocument runs last because it already needs the wrapped document and
// the layout.
void GrPDFReportGenerator::SetUpReportDocument(const GPathName& layoutPath, bool newResourceStartPerCopy) {
    fReportDocument = std::make_unique<GODocument>(fReportDoc, false);
    // A plain pointer that this class does not delete. The layout has to outlive the generator,
    // since GetSettings reads through it on every call, and it must not be null here.
    fLayout = GetReportLayout(layoutPath);
    fTemplateCloneStrategy = std::make_unique<GOCloneStrategyDeepRes>(fReportDoc, false);
    fPageCloneStrategy = std::make_unique<GAShallowCloneStrategy>(fReportDoc);
    fFormCloneStrategy = std::make_unique<GOCloneStrategyShallow>(fReportDoc);
    fResourceCloneStrategy = std::make_unique<GOCloneStrategyDeepRes>(fReportDoc, newResourceStartPerCopy);
    PrepareReportDocument();
}

// The clone strategies are not reset by hand: they are declared after fReportDocument, so member
// destruction releases them before it.
GrPDFReportGenerator::~GrPDFReportGenerator() {
    // The builders and pages refer to the report document: they go first.
    fBodyBuilder.reset();
    fChapterTitleBuilder.reset();
    fSubTitleBuilder.reset();
    fTableHeaderBuilder.reset();
    fCurrentPage.reset();
    fTemplatePage.reset();
    for (auto& icon : fIcons) icon.reset();
    for (auto& font : fFonts) font.reset();
}

void GrPDFReportGenerator::PrepareReportDocument() {
    fReportDocument->EnsureMinimalPDF();
    fReportDocument->SetPageMode(1);
    GString producer;
    GetApplicationNameAndVersion(producer);
    fReportDocument->SetInfo(GName("Producer"), producer);
    // Comes before ApplyItemLimits, so the chain is saved as it stands before the layout's limits
    // are applied.
    SaveReportDatabasesToPDF(fReportDoc, GetChain());
    fLayout->ApplyItemLimits(GetLimitedReportDatabase());
    LoadLayoutResources();
}

const GrPDFReportLayoutSettings& GrPDFReportGenerator::GetSettings() const {
    return *fLayout->GetSettings();
}

GString GrPDFReportGenerator::SetWebHelpURLTemplate(const GString& urlTemplate) {
    // The leading :: selects the free function; without it the name would find this member again
    // and recurse without end. SetReportGeneratedFor below needs it for the same reason.
    return ::SetWebHelpURLTemplate(urlTemplate);
}

void GrPDFReportGenerator::SetReportGeneratedFor(const GString& name, const GString& company, const GString& extra) {
    ::SetReportGeneratedFor(name, company, extra);
}

void GrPDFReportGenerator::Generate() {
    // Has to come first: the engine flavor and the document paths used below are filled in while
    // WriteReport runs.
    GrReportGenerator::Generate();
    WriteReportingApplicationToPDF(fReportDoc, fExtendedEngineFlavor);
    // Needs an open processed document, so this step is skipped for a report made from a file path
    // alone.
    if (fProcessedDocument.IsValid()) {
        GODocument processed(fProcessedDocument, false);
        WriteFileInfoToPDF(fReportDoc, processed, fDocumentPath, fRelativeDocumentPath);
    }
    if (fTemplatePage) {
        // The handle is released before its page is removed. From here on every remaining page has
        // an index one lower than during writing.
        fTemplatePage.reset();
        fReportDocument->RemovePage(0);
    }
    EmbedReportFonts();
}

bool GrPDFReportGenerator::IsChapterPresent(int32_t chapter) {
    return chapter >= 0 && chapter < kNumChapters;
}

bool GrPDFReportGenerator::IsChapterIncluded(int32_t chapter) const {
    // The range test comes first and guards the array access, so kNoChapter (12) gives false
    // instead of reading past the 11 entries.
    return IsChapterPresent(chapter) && GetSettings().includeChapter[chapter];
}

// Two chapters ignore the layout's setting: the document chapter always answers true and the
// Sealmark workflow chapter always false.
bool GrPDFReportGenerator::IsChapterIncludedWhenEmpty(int32_t chapter) const {
    if (chapter == kChapterDocument) return true;
    if (chapter == kChapterSealmarkWorkflow) return false;
    return chapter >= 0 && chapter < kNumChapters && GetSettings().includeWhenEmpty[chapter];
}

GString GrPDFReportGenerator::GetChapterTitle(int32_t chapter) const {
    if (chapter < 0 || chapter >= kNumChapters) return GString();
    return ReportString(kChapterTitleIDs[chapter]);
}

const GrPDFReportGenerator::Columns& GrPDFReportGenerator::GetChapterColumns(int32_t chapter) const {
    // Chapter numbers index the layout's columns directly, so both enums must change together.
    // Only three positions and the count are compared here: swapping fonts and images in one enum
    // would still compile and exchange their columns.
    static_assert(int32_t{kChapterSealmarkWorkflow} == kGrChapterCertifiedWorkflow &&
                      int32_t{kChapterLayers} == kGrChapterLayer && int32_t{kChapterInks} == kGrChapterInk &&
                      int32_t{kNumChapters} == kGrNumChapters,
                  "the report's chapters are numbered as the layout's chapters");
    return GetSettings().GetColumns(chapter);
}

// Keeps the first sorted item that carries each value and stops once all four finds are made. The
// pointers refer to the generator's items and are not owned. CompletePaths reads fFileInfoItem, so
// this runs before it.
void GrPDFReportGenerator::CollectDocumentItems() {
    fFileInfoItem = fPageRangeItem = fCompressionItem = nullptr;
    fHostAppName.Clear();
    fEngineFlavor.Clear();
    fExtendedEngineFlavor.Clear();
    fPreflightDateText.Clear();
    fPreflightDate = GBuffer();
    bool hostFound = false;
    for (const GrReportItem* item : GetSortedItems()) {
        const int32_t category = item->GetReportCategory();
        if (category == GrReportCategory::eGeneralDocInfo) {
            if (!fFileInfoItem && HasValue(*item, "FileInfo")) fFileInfoItem = item;
            if (!fPageRangeItem && HasValue(*item, "PageRange")) fPageRangeItem = item;
            if (!fCompressionItem && HasValue(*item, "IsCompressed")) fCompressionItem = item;
        } else if (category == GrReportCategory::eEngineFlavorInfo && !hostFound) {
            GetPreflightHostInfo(*item, fHostAppName, fEngineFlavor, fExtendedEngineFlavor, fPreflightDateText,
                                 fPreflightDate);
            hostFound = true;
        }
        if (fFileInfoItem && fPageRangeItem && fCompressionItem && hostFound) break;
    }
}

// A path given through SetDocumentPath wins, then the open document's own path. The path in the
// file information is used only when no input file path was given either; otherwise the document
// path stays empty.
void GrPDFReportGenerator::CompletePaths() {
    if (fDocumentPath.IsEmpty()) {
        if (fProcessedDocument.IsValid()) {
            fDocumentPath = fProcessedDocument.GetPathName();
        } else if (fInputFilePath.IsEmpty() && fFileInfoItem) {
            if (const GrValue* value = GetValidValue(*fFileInfoItem, "FileInfo"))
                if (const GrValueFileInfo* info = value->GetFileInfo()) fDocumentPath = GPathName(info->GetDIPath());
        }
    }
    // Cleared first, so the relative path stays empty when either path is missing or the two have
    // different roots, where no relative path can lead from one to the other.
    fRelativeDocumentPath = GPathName();
    if (!fDocumentPath.IsEmpty() && !fLinkBasePath.IsEmpty() &&
        fDocumentPath.GetRootPath() == fLinkBasePath.GetRootPath())
        fRelativeDocumentPath = GPathName(fDocumentPath.GetRelativePathFrom(fLinkBasePath.GetBranch()));
}

void GrPDFReportGenerator::WriteReport() {
    // The three nested shares, 0.05, 0.9 and 0.05, add up to the whole.
    GProgress progress(1.0);
    {
        GProgress sorting(0.05);
        SortItems();
        CollectDocumentItems();
        CompletePaths();
        // Collected data is dropped before any item is read, so a chapter holds only what this run
        // gathers.
        fPageBoxConfigurations.clear();
        fPageBoxIndex.clear();
        fInkItems.clear();
        fLayerRecords.clear();
        fLayerTree.clear();
        PrepareHelpURLTemplate();
        WriteFooters();
        fCurrentChapter = kNoChapter;
        fCurrentSection = kNoSection;
        for (bool& written : fChapterWritten) written = false;
        if (!GetSettings().newPageForNewChapter) NewPage(false);
    }
    {
        GProgress writing(0.9);
        const std::vector<GrReportItem*>& items = GetSortedItems();
        for (size_t i = 0; i < items.size(); ++i) {
            WriteItem(*items[i]);
            // Counts finished items, so the last one brings the fraction to 1: with 200 items, the
            // 50th gives 50 / 200 = 0.25. An empty list never reaches the division.
            writing.SetFraction(double(i + 1) / double(items.size()));
        }
    }
    GProgress finishing(0.05);
    fCurrentChapter = kNoChapter;
    // The limit is 10 + 1 = 11, so chapters 0 to 10 are all visited. Collected chapters that no
    // later chapter has flushed are written here, for example inks in a run without output
    // intents.
    WritePendingChapters(kChapterOutputIntents + 1);
    // A report needs one page besides the template page, which Generate removes: a PDF
    // without pages is refused by many readers.
    if (!fCurrentPage && fReportDocument->GetPageCount() <= (fTemplatePage ? 1 : 0)) NewPage(true);
    FinishPage();
}

// Chapters that are not included are filtered out case by case, before anything is collected or
// written for them. Categories without a case are ignored.
void GrPDFReportGenerator::WriteItem(const GrReportItem& item) {
    const int32_t category = item.GetReportCategory();
    switch (category) {
        case GrReportCategory::eFix:
        case GrReportCategory::eCheck:
        case GrReportCategory::eAnticipatedFailure:
        case GrReportCategory::eFailure:
        case GrReportCategory::eSignOff:
            if (IsChapterIncluded(kChapterPreflight)) WritePreflightChapterItem(item, category);
            break;
        case GrReportCategory::eFontInfo:
            WriteRowChapterItem(item, kChapterFonts, "FontName", &GrPDFReportGenerator::WriteFontRows);
            break;
        case GrReportCategory::eImageInfo:
            WriteRowChapterItem(item, kChapterImages, "ImageType", &GrPDFReportGenerator::WriteImageRows);
            break;
        case GrReportCategory::eLayerInfo:
            if (!IsChapterIncluded(kChapterLayers)) break;
            if (!HasValue(item, "LayerName"))
                WriteEmptyChapterItem(item, kChapterLayers);
            else
                CollectLayers(item);
            break;
        case GrReportCategory::eColorInfo:
            if (!IsChapterIncluded(kChapterColor)) break;
            if (!HasValue(item, "ColorSpace")) {
                WriteEmptyChapterItem(item, kChapterColor);
                break;
            }
            // The pages of each colour space come from the colour-space items of the run.
            if (fCurrentChapter != kChapterColor) CollectColorSpacePageRanges(GetSortedItems());
            EnterChapter(kChapterColor);
            fCurrentSection = kNoSection;
            WriteColorInfo(item);
            break;
        case GrReportCategory::eInkInfo: {
            if (!IsChapterIncluded(kChapterInks)) break;
            const GrValue* coverage = GetValidValue(item, "Coverage");
            const GrValueInkCoverage* inks = coverage ? coverage->GetInkCoverage() : nullptr;
            // Both conditions are needed for an empty chapter: an item with a page but no inks, or
            // with inks but no page, is still kept for WriteInkChapter.
            if (item.GetObjectPageIdx(0) == -1 && (!inks || inks->GetInks().empty()))
                WriteEmptyChapterItem(item, kChapterInks);
            else
                fInkItems.push_back(&item);
            break;
        }
        case GrReportCategory::eOPIInfo:
            WriteRowChapterItem(item, kChapterOPI, "OPIType", &GrPDFReportGenerator::WriteOPIRows);
            break;
        case GrReportCategory::eGeneralDocInfo:
        case GrReportCategory::eEngineFlavorInfo:
            // Items of these two categories only trigger the chapter; the item itself is not
            // passed on. Once the chapter is marked as written, further ones are skipped.
            if (!IsChapterIncluded(kChapterDocument) || fChapterWritten[kChapterDocument]) break;
            EnterChapter(kChapterDocument);
            fCurrentSection = kNoSection;
            WriteDocumentChapter();
            break;
        case GrReportCategory::ePageBoxInfo:
            if (IsChapterIncluded(kChapterPageBoxes)) CollectPageBoxes(item);
            break;
        case GrReportCategory::eOutputIntentInfo:
            WriteRowChapterItem(item, kChapterOutputIntents, "SubType", &GrPDFReportGenerator::WriteOutputIntentRows);
            break;
        default:
            break;
    }
}

void GrPDFReportGenerator::WriteRowChapterItem(const GrReportItem& item, int32_t chapter, const char* key,
                                               void (GrPDFReportGenerator::*writeRows)(const GrReportItem&)) {
    if (!IsChapterIncluded(chapter)) return;
    if (!HasValue(item, key)) return WriteEmptyChapterItem(item, chapter);
    EnterChapter(chapter);
    // No preflight section may stay current in a chapter that has no sections.
    fCurrentSection = kNoSection;
    (this->*writeRows)(item);
}

// A run of items of one chapter starts it only once. The first font item, for example, enters
// chapter 5: chapters 0 to 4 are written or closed first, including collected page boxes and
// layers, and then the font chapter begins.
void GrPDFReportGenerator::EnterChapter(int32_t chapter) {
    if (chapter == fCurrentChapter) return;
    fCurrentChapter = chapter;
    WritePendingChapters(chapter);
    BeginChapter(false);
}

bool GrPDFReportGenerator::WriteCollectedChapter(int32_t chapter) {
    using G = GrPDFReportGenerator;
    // The table is built anew on each call, so the emptiness flags reflect what has been collected
    // up to now. The Sealmark workflow chapter has no collected data to test and is always passed
    // to its writer.
    struct Collected {
        int32_t chapter;
        bool nothingCollected;
        void (G::*write)();
    };
    const Collected collected[] = {
        {kChapterSealmarkWorkflow, false, &G::WriteSealmarkWorkflowChapter},
        {kChapterPageBoxes, fPageBoxConfigurations.empty(), &G::WritePageBoxesChapter},
        {kChapterLayers, fLayerRecords.empty(), &G::WriteLayerChapter},
        {kChapterInks, fInkItems.empty(), &G::WriteInkChapter},
    };
    for (const Collected& c : collected) {
        if (c.chapter != chapter) continue;
        // With false, WritePendingChapters closes the chapter without output.
        if (c.nothingCollected) return false;
        (this->*c.write)();
        return true;
    }
    return false;
}

// Each chapter visited ends up marked as written, even one with nothing to show. Items collected
// for it afterwards would never be printed, so the sorted order must bring a collected chapter's
// items before those of any later chapter.
void GrPDFReportGenerator::WritePendingChapters(int32_t belowChapter) {
    // Keeps the index inside fChapterWritten even if kNoChapter is passed.
    const int32_t end = std::min(belowChapter, int32_t(kNumChapters));
    for (int32_t i = 0; i < end; ++i) {
        if (fChapterWritten[i] || !IsChapterIncluded(i)) continue;
        // Chapter output can change the current chapter. EnterChapter relies on getting its own
        // chapter back, because BeginChapter starts whichever one is current.
        const int32_t current = fCurrentChapter;
        if (WriteCollectedChapter(i)) {
            fChapterWritten[i] = true;
            fCurrentChapter = current;
        }
        if (fChapterWritten[i]) continue;
        fChapterWritten[i] = true;
        // Only the preflight chapter gets a note without an item asking for it, since a run
        // without findings has no item to say so. Other chapters that are empty at this point are
        // closed silently.
        if (i == kChapterPreflight && IsChapterIncludedWhenEmpty(kChapterPreflight)) {
            fCurrentChapter = kChapterPreflight;
            BeginChapter(true);
            WriteNeutralNote(ReportString(kStrNoErrorsOrWarnings));
            fCurrentChapter = current;
        }
    }
}

// The chapter is marked as written even when the layout wants no empty chapters, so a later pass
// does not visit it again. Earlier chapters are still flushed in that case, which keeps the order
// intact.
void GrPDFReportGenerator::WriteEmptyChapterItem(const GrReportItem& item, int32_t chapter) {
    fCurrentChapter = chapter;
    fChapterWritten[chapter] = true;
    WritePendingChapters(chapter);
    if (!IsChapterIncludedWhenEmpty(chapter)) return;
    BeginChapter(true);
    // The ink chapter uses a fixed text; the others show the item's own string.
    WriteNeutralNote(chapter == kChapterInks ? ReportString(kStrNoInks) : item.GetString());
}
