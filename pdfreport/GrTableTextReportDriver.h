#pragma once
// The table-text PDF report of an older (version 1) findings database: chapter files in
// the library's temporary folder (or a given folder), the writing run of the current
// findings interpreter, and the report data (findings database, job profile, file
// information) stored in the report PDF's private catalog dictionary.
#include <cstdint>

#include "GPathName.h"

class GODocument;
class GmProfile;
class XAReportDatabase;
class XAReportFileInfo;
struct GrSealmarkWorkflowInfo;

// The chapter mask of a profile: -1 without a profile, 0 for a profile of major version 1,
// else 8, 4, 2 and 1 for each of the keys 2002 (fonts), 2003 (images), 2004 (colours) and
// 2005 (OPI) whose text reads as 0 (the profile does not ask for that information).
int32_t GetTableReportChapterMask(const GmProfile* profile);

// Writes the report for the processed document (keys its certification data; may be null
// when no record is given). The current findings interpreter must be a
// GOInterpreteDBtoPDFReport. Returns 0 when the report was written (with or without
// errors found) and 1 when it could not be (no such interpreter, rendering failed).
int32_t CreatePDFReportFromDB(const GODocument* processedDocument, const GPathName& reportPath,
                              const XAReportDatabase& database, const GmProfile* profile,
                              const GPathName& chapterFolder, XAReportFileInfo& fileInfo,
                              GrSealmarkWorkflowInfo* record);
