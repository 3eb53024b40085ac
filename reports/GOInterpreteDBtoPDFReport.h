#pragma once
// The table-text report's findings interpreter: turns older (version 1) findings into the
// seven chapter files of the table-text report (GrTableTextFormat.h) and has a renderer
// typeset them into the report PDF.
//
// While the chapters are open, each action of the database writes the rows of its own
// findings through the process-wide current interpreter (GODBInterpreter::GetInstance):
// document-information, font, colour, image and OPI rows go straight into their chapter
// files; finding rows are collected and written to the findings chapter errors first, then
// warnings, then fixes. Every text that can come from a document is written as a quoted
// cell, so names with quotes, TABs or line ends stay one cell.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "GContainers.h"
#include "GNonCopyable.h"
#include "GODBInterpreter.h"
#include "GPathName.h"
#include "GrTableTextFormat.h"
#include "XAReportDatabase.h"
#include "XAReportFileInfo.h"
#include "XAReportValues.h"

struct GrSealmarkWorkflowInfo;

// Typesets chapter files into a report PDF. The PDF report library supplies it (the
// findings framework does not draw pages itself).
class GrTableTextRenderer {
public:
    virtual ~GrTableTextRenderer() = default;
    // Starts a new report document for the path; nothing is written yet.
    virtual void BeginDocument(const GPathName& reportPath) = 0;
    // Appends the chapters in list order; false or a GException when rendering failed.
    virtual bool RenderChapters(const GPathName& describedDocument, const GTable<GPathName>& chapters,
                                const GString& buildLabel, const GString& applicationText,
                                const GString& footerText) = 0;
    // Ends the document: removes a file at the report path and, when save is true, saves
    // the document there.
    virtual void EndDocument(bool save) = 0;
};

class GOInterpreteDBtoPDFReport : public GODBInterpreter, GNonCopyable {
public:
    // Results of WritePDFReport.
    enum Result : int32_t { kNoErrors = 1, kErrorsFound = 2, kRenderingFailed = 3 };

    GOInterpreteDBtoPDFReport();
    // Removes the chapter files that are still listed (a run that ended by an exception).
    ~GOInterpreteDBtoPDFReport() override;

    // The renderer of WritePDFReport (not owned; null: rendering fails).
    void SetRenderer(GrTableTextRenderer* renderer) { fRenderer = renderer; }

    // One writing run: the chapter files at the seven paths (chapter order), the report PDF
    // at the report path, the chapter files removed again. Stores the described document's
    // path relative to the report's folder in the file information. The chapter mask
    // (GrTableText::ChapterMaskBit) drops optional chapters that stay empty; the record
    // (may be null) gives the certification chapter.
    int32_t WritePDFReport(const XAReportDatabase& database, const GPathName& reportPath, XAReportFileInfo& fileInfo,
                           const GTable<GPathName>& chapterPaths, int32_t chapterMask, GrSealmarkWorkflowInfo* record);

    // The steps of the run.
    void OpenChapterFiles(const GPathName& reportPath, const GTable<GPathName>& chapterPaths);
    void WriteChapterHeaders();
    void WriteDocumentInfoChapter();
    // True when the database holds no error.
    bool InterpretReportDatabase(const XAReportDatabase& database);
    void WriteSealmarkChapter();
    void CloseChapterFiles();

    void SetFileInfo(const XAReportFileInfo& info) { fFileInfo.Set(info); }
    void SetChapterMask(int32_t mask) { fChapterMask = mask; }
    void SetSealmarkWorkflowInfo(GrSealmarkWorkflowInfo* record) { fRecord = record; }
    // The chapter files still listed, in chapter order.
    const GTable<GPathName>& GetChapterPaths() const { return fChapterPaths; }
    int32_t GetCurrentActionID() const { return fCurrentActionID; }

    // GODBInterpreter.
    void SetActionSub(int32_t subID) override { fCurrentSubID = subID; }
    void WriteDocInfoPageRange(const GString& label, const GRange& pages) override;
    void WriteDocInfoNumber(const GString& label, int32_t value) override;
    void WriteDocInfoText(int32_t labelID, int32_t valueID) override;
    void WriteFontRowBytes(const GString& fontName, int32_t typeID, const GBuffer& text, int32_t baseID,
                           int32_t offsetA, int32_t offsetB, int32_t column, int32_t page, const GRect& rect) override;
    void WriteFontRow(const GString& fontName, int32_t typeID, int32_t textID, int32_t baseID, int32_t offsetA,
                      int32_t offsetB, int32_t column, int32_t page, const GRect& rect) override;
    void WriteColorBreak() override;
    void WriteColorValues(int32_t labelID, const GTable<double>& values, int32_t decimals) override;
    void WriteColorNumber(int32_t labelID, double value, int32_t decimals) override;
    void WriteColorString(int32_t labelID, GString value) override;
    void WriteColorTextAt(int32_t labelID, int32_t valueID, int32_t column, int32_t page, const GRect& rect) override;
    void WriteColorText(int32_t labelID, int32_t valueID) override;
    void WriteImageRow(int32_t labelID, int32_t baseID, int32_t offset, int32_t continuationOffset,
                       const GSizeBase<double>& pixelSize, double resolutionX, double resolutionY, double third,
                       bool f1, bool f2, bool f3, bool f4, bool f5, bool f6, int32_t column, int32_t page,
                       const GRect& rect) override;
    void WriteOPIBreak() override;
    void WriteOPIText(int32_t labelID, int32_t valueID) override;
    void WriteOPIInfo(const GOOPIRecord& record, int32_t column, int32_t page, const GRect& rect) override;
    GODB_DECLARE_ERROR_ROW_WRITERS();

    // The text of bytes that come from a document: PDF text-string bytes (UTF-16 with its
    // byte-order mark), else UTF-8 when they are valid UTF-8, else PDFDocEncoding. Only the
    // buffer's own bytes are read, up to its first zero byte.
    static GString TextFromDocumentBytes(const GBuffer& bytes);
    // Printable ASCII of the bytes (others become '?'), up to the first zero byte.
    static GString ASCIIFromBytes(const GBuffer& bytes);

private:
    using Chapter = GrTableText::Chapter;
    GrTableText::ChapterWriter* Writer(Chapter chapter);
    void MarkWritten(Chapter chapter) { fChapterEmpty[chapter] = false; }
    void WriteRow(Chapter chapter, const GString& row, bool marksWritten);

    // Finding rows.
    void BeginFindingRow(ReportSeverity severity, const GString& text);
    void BeginCountedFindingRow(ReportSeverity severity, const GString& text, int32_t count, bool counted);
    void EndFindingRow(ReportSeverity severity);
    // Append the page-link cell, or the action-link cells of the current action, to the
    // row being built.
    void AppendPageLink(int32_t column, int32_t page, const GRect& rect);
    void AppendActionLinks();
    void WriteCollectedRows();
    void WriteEmptyChapterRows();

    // The record of the system's own kinds.
    void InterpretProblemList(XAReportRecord& record, bool& ok);
    void WriteSpecialRecordRow(ReportSeverity severity, int32_t textID, const XAReportRecord& record);
    void WriteGenericRows(XAReportRecord& record, int32_t actionID, bool& ok);
    void WriteSealmarkHalf(bool certified, const GString& name, const GString& author, const GString& company,
                           const GString& documentStatus, const GString& profileStatus);
    void RemoveChapterFiles();

    bool fCertificationWanted = false;
    GTable<GPathName> fChapterPaths;
    std::array<bool, GrTableText::kChapterCount> fChapterEmpty{};
    int32_t fChapterMask = 0;
    std::array<std::unique_ptr<GrTableText::ChapterWriter>, GrTableText::kChapterCount> fWriters;
    XAReportFileInfo fFileInfo;
    GrSealmarkWorkflowInfo* fRecord = nullptr;
    std::vector<XAReportData> fErrorRows;
    std::vector<XAReportData> fWarningRows;
    std::vector<XAReportData> fFixRows;
    std::unique_ptr<XAReportData> fCurrentRow;
    int32_t fCurrentActionID = -1;
    int32_t fCurrentSubID = -1;
    GrTableTextRenderer* fRenderer = nullptr;
};
