#pragma once
#include <cstdint>

#include "GADoc.h"
#include "GBuffer.h"
#include "GPathName.h"

class GODocument;

// Turning an annotated report back into the document it was made from, and keeping a
// certified document's Sealmark history in the report while the report changes it.
namespace GrAnnotatedReportSupport {
// The prefix of the names of the report's highlight layers.
extern const char* const kReportLayerPrefix;  // "QVZL:AnnotatedReport_"

bool RemoveAnnotatedReport(const GADoc& doc);
void RestoreDocumentKeys(const GADoc& doc);
void RemoveAnnotatedReportEntry(const GADoc& doc);
bool ExtractEditDocument(const GADoc& doc, const GPathName& target);
bool RemoveSecurityFromFile(const GPathName& path, const GBuffer& password);
bool SaveWithoutSecurity(const GADoc& doc, const GBuffer& password);

bool IsSealmarkCertified(const GADoc& doc);
void ArchiveSealmarkHistory(GODocument* document);
void WriteSealmarkHistoryFile(GODocument* document, const GPathName& path);
bool HasSealmarkHistory(const GADoc& doc);
bool ExtractSealmarkHistory(const GADoc& doc, const GPathName& path);
void RestoreSealmarkHistory(const GADoc& doc);
void AddReportEditLogRecord(const GADoc& doc, int32_t messageID);
void LogReportRemoval(const GADoc& doc);
}  // namespace GrAnnotatedReportSupport
