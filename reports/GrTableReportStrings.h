#pragma once
#include <cstdint>

#include "GString.h"

// The fixed words, font names, key names and link texts of the table-text report: four
// string tables (neutral font and encoding names 1000–1015, English words 4501–4523,
// neutral key names 10001–10022 and 10080–10104) and three link texts. The report layer
// registers them at each first start and releases the link texts at its last stop.

// Registers the four tables with the string pool and builds the link texts. Not counted:
// the report layer's start count guards it.
void InitializeTableReportStrings();
// Registers the four tables only.
void AddTableReportStringTables();
// Deletes the link texts; the tables stay registered.
void FinalizeTableReportStrings();

// The link texts; null while they are not built.
const GString* GetTableReportPageLinkCode();       // "2147483600" (0x7fffffd0)
const GString* GetTableReportActionLinkCode();     // "2147483601" (0x7fffffd1)
const GString* GetTableReportPrivateActionType();  // "Tarvex"

// The link codes of table-text cells.
enum GrTableReportLinkCode : int32_t {
    kGrLinkPage = 0x7fffffd0,
    kGrLinkPrivateAction = 0x7fffffd1,
};

// The report ids of the system's own records in a findings database, and the database key
// that holds the string id of the one error that stands for the whole findings.
namespace GrSystemRecord {
enum ID : int32_t {
    kRecordIncomplete = 0,
    kRecordCancelled = 1,
    kRecordProblemList = 3,
    kRecordReadProblemFirst = 7,
    kRecordReadProblemLast = 18,
};
constexpr const char* kSingleErrorKey = "QVZL:Brenmoor_SingleErrorString";
}  // namespace GrSystemRecord
