#pragma once
// The report PDF of the table-text report: a new document for a report path with the
// report's fonts and the furniture every page shares (side text, table header row,
// footer). Pages are 595 x 792 points; the chapter title stands 72 points below the page
// top, 84 when the footer has a third line.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GGeometry.h"
#include "GOColor.h"
#include "GODocument.h"
#include "GPathName.h"
#include "GString.h"

class GOContent;
class GOFontResource;
class GrReportFontCache;

// A column of a chapter's table.
struct TableReportColumn {
    GString header;
    GString cell;
    int32_t position = 0;  // points from the table's left edge
};

class GrTableReportDocument : public GODocument {
public:
    static constexpr double kPageWidth = 595;
    static constexpr double kPageHeight = 792;
    static constexpr double kTableLeft = 60;
    static constexpr double kRuleRight = 535;
    static constexpr double kRowStep = 15;
    static constexpr double kSideTextX = 475;

    // A new, empty document for the report path; the fonts are chosen by the string pool's
    // current language. Nothing is written to disk yet.
    explicit GrTableReportDocument(const GPathName& reportPath);
    ~GrTableReportDocument();

    const GPathName& GetReportPath() const { return fReportPath; }
    // The folder of the report, with links resolved.
    const GPathName& GetReportFolder() const { return fReportFolder; }
    double GetMargin() const { return fMargin; }
    void SetMargin(double margin) { fMargin = margin; }

    const std::shared_ptr<GOFontResource>& GetBodyFont() const { return fBodyFont; }
    const std::shared_ptr<GOFontResource>& GetTitleFont() const { return fTitleFont; }
    const std::shared_ptr<GOFontResource>& GetBoldFont() const { return fBoldFont; }
    const std::shared_ptr<GOFontResource>& GetDingbatFont() const { return fDingbatFont; }

    // The string pool's current language is Japanese or Chinese.
    static bool IsCJKReportLanguage();

    // One text object of the font: the matrix carries size and position.
    static void AddText(GOContent& content, const GString& text, const std::shared_ptr<GOFontResource>& font,
                        const GMatrix& matrix, const GOColorSpec* fill = nullptr);
    // One text object of character codes of the font (for symbol fonts).
    static void AddCodes(GOContent& content, const std::string& codes, const std::shared_ptr<GOFontResource>& font,
                         const GMatrix& matrix);

    // The build-type text down the right side of the page; nothing for an empty text.
    void DrawBuildTypeText(const GString& text, GOContent& content) const;
    // The column headers (a header starting with "!" turned by 45 degrees) and the rule
    // under them at y; y moves down by 20.
    void DrawTableHeaderRow(const std::vector<TableReportColumn>& columns, double& y, GOContent& content) const;
    // "Report for" and the document's name, the creation line, the third line when there is
    // one, and the page number.
    void DrawPageFooter(GOContent& content, const GPathName& documentPath, const GString& creatorText,
                        int32_t pageNumber, const GString& thirdLine) const;

    // Ends the document: removes a file at the report path and, when save is true, saves
    // the document there.
    void Finish(bool save);

private:
    GPathName fReportPath;
    GPathName fReportFolder;
    std::unique_ptr<GrReportFontCache> fFontCache;
    std::shared_ptr<GOFontResource> fBodyFont;
    std::shared_ptr<GOFontResource> fTitleFont;
    std::shared_ptr<GOFontResource> fBoldFont;
    std::shared_ptr<GOFontResource> fDingbatFont;
    double fMargin = 72;
};

// The report document of a table-text report for the path.
std::unique_ptr<GrTableReportDocument> InitTableReportDocument(const GPathName& reportPath);
// Releases the fonts, saves the document to its report path (when save is true) and
// destroys it.
void DestroyTableReportDocument(std::unique_ptr<GrTableReportDocument> document, bool save = true);
