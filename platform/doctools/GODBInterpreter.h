#pragma once
#include <cstdint>
#include <vector>

#include "GBuffer.h"
#include "GContainers.h"
#include "GGeometry.h"
#include "GRange.h"
#include "GString.h"

class XAReportRecord;

// The OPI information of one object as the OPI inform action hands it to an interpreter.
struct GOOPIRecord {
    int32_t versionKind = 0;  // 1 version 1.3 data, 2 version 2.0 data, 3 both
    bool replaceVersionText = false;
    // Version 1.3 data.
    GBuffer fileSpec13;
    int32_t cropRect[4] = {0, 0, 0, 0};
    bool hasCropFixed = false;
    double cropFixed[4] = {0, 0, 0, 0};
    double position[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    double colorTints[4] = {0, 0, 0, 0};
    GBuffer colorName;
    int32_t colorType = 0;
    double tint = -1;
    GBuffer text;
    int32_t pair[2] = {-1, -1};
    bool overprint = false;
    bool hasSize = false;
    double size[2] = {0, 0};
    bool hasResolution = false;
    int32_t resolution[2] = {0, 0};
    int32_t yesNo = -1;
    // Version 2.0 data.
    GBuffer fileSpec20;
    double size20[2] = {0, 0};
    double cropRect20[4] = {0, 0, 0, 0};
    int32_t resolution20[2] = {0, 0};
    int32_t number20 = -1;
    int32_t quality = 0;
    GBuffer mainImage;
};

// The process-wide current interpreter of a findings database: when a report or a query
// reads the database, each action writes the rows of its own findings through it. The
// system provides the implementations (table-text report, host messages); this class
// fixes the operations in their slot order and gives every one a default that writes
// nothing.
class GODBInterpreter {
public:
    // The severity of a row, as the string id of its text.
    enum ReportSeverity : int32_t { kFix = 301000, kWarning = 301001, kError = 301002 };
    // What a row's count means: 0 the number of objects, 1 no object counted, 2 one object.
    enum ObjectCountEnum : int32_t { kCountIsObjects = 0, kNoObjects = 1, kOneObject = 2 };

    // Texts of the rows that interpreters write themselves (string ids of the object tools).
    enum RowTextID : int32_t {
        kTextProcessingIncomplete = 301007,  // report id 0, with a count
        kTextPreflightCancelled = 301008,    // report id 1
        kTextReadProblemFirst = 308301,      // report ids 7 to 18, two ids per text
        kTextReadProblemLast = 308306,
        kTextNameTitle = 309100,       // "%1 (%2)"
        kTextNameTitlePages = 309101,  // "%1 (%2) on page %3"
        kTextNamePages = 309102,       // "%1 on page %2"
        kTextName = 309103,            // "%1"
        kTextUnknownProblem = 2450,
    };

    // The first interpreter made registers the row texts above and the severity texts.
    GODBInterpreter();
    virtual ~GODBInterpreter() = default;
    GODBInterpreter(const GODBInterpreter&) = delete;
    GODBInterpreter& operator=(const GODBInterpreter&) = delete;
    // Registers the texts (again) with the string pool.
    static void AddRowTexts();

    static GODBInterpreter* GetInstance();
    // Makes an interpreter current (null clears); the caller keeps ownership.
    static void SetInstance(GODBInterpreter* interpreter);
    // Makes an interpreter current and returns the previous one.
    static GODBInterpreter* SwapInstance(GODBInterpreter* interpreter);

    // Error rows; each gives one row through the error-row operations below.
    void WriteErrorRow(ReportSeverity severity, const GString& text, ObjectCountEnum kind);
    void WriteErrorRow(ReportSeverity severity, const GString& text, int32_t count, ObjectCountEnum kind);
    void WriteErrorRow(ReportSeverity severity, int32_t textID, ObjectCountEnum kind);
    void WriteErrorRow(ReportSeverity severity, int32_t textID, int32_t count, ObjectCountEnum kind);
    // The rows of the system's own problem list (section 3 of record 3), one per entry:
    // "<name> (<action title>) on page <n>" through the error-row operations below, an
    // entry of the error name as an error and any other as a warning.
    void WriteProblemListRows(XAReportRecord& record);

    // Slots 1 to 24. Ids are string-pool ids; column is the 1-based table column of a link's
    // clickable area, page the 1-based page number a page link carries.
    virtual void SetActionSub(int32_t subID) {}
    virtual void WriteDocInfoPageRange(const GString& label, const GRange& pages) {}
    virtual void WriteDocInfoNumber(const GString& label, int32_t value) {}
    virtual void WriteDocInfoText(int32_t labelID, int32_t valueID) {}
    virtual void WriteFontRowBytes(const GString& fontName, int32_t typeID, const GBuffer& text, int32_t baseID,
                                   int32_t offsetA, int32_t offsetB, int32_t column, int32_t page, const GRect& rect) {}
    virtual void WriteFontRow(const GString& fontName, int32_t typeID, int32_t textID, int32_t baseID, int32_t offsetA,
                              int32_t offsetB, int32_t column, int32_t page, const GRect& rect) {}
    virtual void WriteColorBreak() {}
    virtual void WriteColorValues(int32_t labelID, const GTable<double>& values, int32_t decimals) {}
    virtual void WriteColorNumber(int32_t labelID, double value, int32_t decimals) {}
    virtual void WriteColorString(int32_t labelID, GString value) {}
    virtual void WriteColorTextAt(int32_t labelID, int32_t valueID, int32_t column, int32_t page, const GRect& rect) {}
    virtual void WriteColorText(int32_t labelID, int32_t valueID) {}
    virtual void WriteImageRow(int32_t labelID, int32_t baseID, int32_t offset, int32_t continuationOffset,
                               const GSizeBase<double>& pixelSize, double resolutionX, double resolutionY, double third,
                               bool f1, bool f2, bool f3, bool f4, bool f5, bool f6, int32_t column, int32_t page,
                               const GRect& rect) {}
    virtual void WriteOPIBreak() {}
    virtual void WriteOPIText(int32_t labelID, int32_t valueID) {}
    virtual void WriteOPIInfo(const GOOPIRecord& record, int32_t column, int32_t page, const GRect& rect) {}
    virtual void WriteErrorRowCount(ReportSeverity severity, const GString& text, int32_t count, ObjectCountEnum kind) {
    }
    virtual void WriteErrorRowText(ReportSeverity severity, const GString& text, ObjectCountEnum kind) {}
    virtual void WriteErrorRowAt(ReportSeverity severity, const GString& text, int32_t column, int32_t page,
                                 const GRect& rect, ObjectCountEnum kind) {}
    virtual void WriteErrorRowCountAt(ReportSeverity severity, const GString& text, int32_t count, int32_t column,
                                      int32_t page, const GRect& rect, ObjectCountEnum kind) {}
    virtual void WriteErrorRowCountPlain(ReportSeverity severity, const GString& text, int32_t count,
                                         ObjectCountEnum kind) {}
    virtual void WriteErrorRowCountAtPlain(ReportSeverity severity, const GString& text, int32_t count, int32_t column,
                                           int32_t page, const GRect& rect, ObjectCountEnum kind) {}
    virtual void WriteErrorRowPair(ReportSeverity severity, const GString& textA, const GString& textB,
                                   ObjectCountEnum kind) {}
    virtual void WriteErrorRowPairCount(ReportSeverity severity, const GString& textA, const GString& textB,
                                        int32_t count, ObjectCountEnum kind) {}
};

// Declares, in an interpreter class, the overrides of the eight error-row writers above
// (WriteErrorRowCount … WriteErrorRowPairCount): every interpreter that writes findings
// rows handles all of them.
#define GODB_DECLARE_ERROR_ROW_WRITERS()                                                                              \
    void WriteErrorRowCount(ReportSeverity severity, const GString& text, int32_t count, ObjectCountEnum kind)        \
        override;                                                                                                     \
    void WriteErrorRowText(ReportSeverity severity, const GString& text, ObjectCountEnum kind) override;              \
    void WriteErrorRowAt(ReportSeverity severity, const GString& text, int32_t column, int32_t page,                  \
                         const GRect& rect, ObjectCountEnum kind) override;                                           \
    void WriteErrorRowCountAt(ReportSeverity severity, const GString& text, int32_t count, int32_t column,            \
                              int32_t page, const GRect& rect, ObjectCountEnum kind) override;                        \
    void WriteErrorRowCountPlain(ReportSeverity severity, const GString& text, int32_t count, ObjectCountEnum kind)   \
        override;                                                                                                     \
    void WriteErrorRowCountAtPlain(ReportSeverity severity, const GString& text, int32_t count, int32_t column,       \
                                   int32_t page, const GRect& rect, ObjectCountEnum kind) override;                   \
    void WriteErrorRowPair(ReportSeverity severity, const GString& textA, const GString& textB, ObjectCountEnum kind) \
        override;                                                                                                     \
    void WriteErrorRowPairCount(ReportSeverity severity, const GString& textA, const GString& textB, int32_t count,   \
                                ObjectCountEnum kind) override
