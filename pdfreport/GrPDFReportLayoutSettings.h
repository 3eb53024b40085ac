#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "GGeometry.h"
#include "GNonCopyable.h"
#include "GOColor.h"
#include "GPathName.h"
#include "GPreferences.h"
#include "GString.h"

class GrLimitedReportDatabase;

// The chapters of the layout-driven PDF report, as indexes of the per-chapter values.
enum GrReportLayoutChapter : int32_t {
    kGrChapterPreflight,
    kGrChapterDocument,
    kGrChapterCertifiedWorkflow,
    kGrChapterPageBoxes,
    kGrChapterLayer,
    kGrChapterFont,
    kGrChapterImage,
    kGrChapterOPI,
    kGrChapterColor,
    kGrChapterInk,
    kGrChapterOutputIntents,
    kGrNumChapters
};

// The section of a chapter ("" for other indexes).
const char* GetChapterSection(int32_t chapter);

// Whether the file is a report layout of this format (".prefs", ReportLayoutVersion 1,
// ReportLayoutType empty or "PDFReport"); on true name is its ReportLayoutName, otherwise
// it is cleared. A file that cannot be read is not one.
bool IsPDFReportLayoutFile(const GPathName& path, GString& name);
bool IsPDFReportLayoutModule(const GPrefModule& module, GString& name);

// The report font name used when a layout names none, for the string pool's language.
GString GetLayoutDefaultFontName();

// One report layout read into plain values. The record owns the preference module, writes
// the defaults of missing keys into it when loading, and writes it back on Flush when the
// layout file may be written. A layout of a later version than 1, or one without a
// version, is replaced in memory by the built-in layout "DefaultReportLayout".
class GrPDFReportLayoutSettings : GNonCopyable {
public:
    explicit GrPDFReportLayoutSettings(std::unique_ptr<GPrefMemoryModule> module);
    explicit GrPDFReportLayoutSettings(std::unique_ptr<GPrefFileModule> module);
    ~GrPDFReportLayoutSettings();

    void Load();
    void WriteDefaults();
    void EnsureMinimumColumns();
    // Writes the module back when writable (errors are ignored), else drops its changes.
    void Flush();
    // Hands the preflight chapter's item limits (other than -1) to the limit table.
    void ApplyItemLimits(GrLimitedReportDatabase& limits) const;
    // The preflight chapter's limit key of a severity 0..5 ("" otherwise).
    static const char* GetItemLimitKey(int32_t index);

    GPrefModule* GetModule() const { return fModule; }
    bool IsWritable() const { return fWritable; }

    GString layoutName;
    bool includeChapter[kGrNumChapters] = {};
    bool includeWhenEmpty[kGrNumChapters] = {};
    GRectBase<double> bodyArea;
    double bodyFontSize = 0;
    GString bodyFontName;
    double bodyFontLeading = 0;
    GOColorSpec bodyFontColor;
    double titleFontSize = 0;
    GString titleFontName;
    double titleFontLeading = 0;
    GOColorSpec titleFontColor;
    GPointBase<double> titleLocation;
    int32_t titleAlignment = 0;
    bool haveSubTitles = false;
    double subtitleFontSize = 0;
    GString subtitleFontName;
    double subtitleFontLeading = 0;
    double subtitleSpacingBefore = 0;
    double subtitleSpacingAfter = 0;
    // Error, warning, fix, sign-off, failure, neutral.
    GOColorSpec subtitleColors[6];
    double footerFontSize = 0;
    GString footerFontName;
    double footerFontLeading = 0;
    GOColorSpec footerFontColor;
    GRectBase<double> footerArea;
    GRectBase<double> footerPersonalArea;
    GString headerFontName;
    double headerFontSize = 0;
    double headerFontLeading = 0;
    GOColorSpec headerFontColor;
    double headerAngle = 0;
    bool includeColorSwatches = false;
    std::vector<double> preflightColumns, fontColumns, imageColumns, opiColumns, colorColumns, inkColumns,
        documentColumns, certifiedWorkflowColumns, outputIntentsColumns, pageBoxesColumns, layerColumns;
    // Media, crop, trim, bleed, art box.
    GOColorSpec pageBoxColors[5];
    GOColorSpec labelBackgroundColor;
    GOColorSpec treeColor;
    GString generatedFor[3];
    bool newPageForNewChapter = false;
    double spaceNeeded[kGrNumChapters] = {};
    bool hasWebHelpURLTemplate = false;
    GString webHelpURLTemplate;
    bool includeWebHelpLinks = false;
    bool useSignOffCategory = false;
    GPathName pageTemplatePath;
    int32_t pageTemplatePage = -1;
    GPathName iconTemplatesPath;
    // Fix, sign-off, warning, error, failure (big); fix, warning, error, failure (small);
    // web help link, object link, sign-off (small): 1-based pages, -1 when absent.
    int32_t iconPages[12] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    GPathName fontTemplatesPath;
    int32_t fontTemplatesPage = -1;

    // Indexes into iconPages.
    enum IconPage : int32_t {
        kFixBig = 0,
        kSignOffBig,
        kWarningBig,
        kErrorBig,
        kFailureBig,
        kFixSmall,
        kWarningSmall,
        kErrorSmall,
        kFailureSmall,
        kWebHelpLink,
        kObjectLink,
        kSignOffSmall
    };

    // The column widths of a chapter (GrReportLayoutChapter); any other index gives the
    // output intents' columns.
    const std::vector<double>& GetColumns(int32_t chapter) const;

private:
    void ReadFields();
    std::vector<double>& ColumnsOf(int32_t chapter);
    static std::vector<double> GrPDFReportLayoutSettings::*ColumnsMember(int32_t chapter);

    bool fOwnsModule = true;
    GPrefModule* fModule = nullptr;
    bool fWritable = false;
};

// Whether the module's file (or, when it does not exist yet, its folder) may be written.
bool IsPrefFileWritable(const GPrefFileModule& module);
