#pragma once
#include "GAArray.h"
#include "GADict.h"
#include "GADoc.h"
#include "GBuffer.h"
#include "GName.h"
#include "GPathName.h"
#include "GString.h"

class GODocument;
class GrRDBChain;
class GrReportItem;

// The data a report PDF carries besides its pages: one private dictionary of the
// document catalog, "QVZL:Brenmoor", with the findings databases ("ReportDatabase",
// "SignOffDatabase"), the described document's file information ("FileInfo"), the engine
// text ("PreflightEngine") and the reporting application ("ReportingApplication"). Each
// writer replaces its entry.

// The private dictionary; a missing entry, or one that is not a dictionary, is replaced
// by a new indirect dictionary.
GADict GetPrivateCatalogDict(GADoc doc);
// The "SignOffDatabase" array, made empty when missing or not an array.
GAArray GetSignOffDatabaseArray(GADoc doc);
// The chain's databases into the private dictionary (a database the chain does not
// have leaves the previous entry alone).
void SaveReportDatabasesToPDF(GADoc doc, GrRDBChain* chain);
// The file information of a described document (either path may be empty).
void WriteFileInfoToPDF(GADoc doc, const GODocument& described, const GPathName& diPath, const GPathName& relativePath);
void WriteRelativeFileInfoToPDF(GADoc doc, const GODocument& described, const GPathName& relativePath);
void WriteReportingApplicationToPDF(GADoc doc, const GString& engine);

// Appends the application name, a space and the complete (or short) version.
void GetApplicationNameAndCompleteVersion(GString& text);
void GetApplicationNameAndVersion(GString& text);

// The host information of an engine-flavour item: host application, engine flavour
// (empty when it equals the host), extended flavour, the preflight date as text (raw
// when it is not a PDF date) and as bytes. True when one of host, flavour and date exists.
bool GetPreflightHostInfo(const GrReportItem& item, GString& hostAppName, GString& engineFlavor,
                          GString& extendedEngineFlavor, GString& dateText, GBuffer& date);

// Copies the decoded database stream stored under key in the private dictionary of a
// PDF file into a file. False when the file holds none (no dictionary, no stream, or a
// "Version" other than 2); files that cannot be read or written raise GException.
bool ExtractReportDatabaseFromPDF(const GPathName& pdf, const GPathName& output, const GName& key);

extern const char* const kGrPrivateCatalogKey;  // "QVZL:Brenmoor"
