#pragma once
#include <cstdint>
#include <memory>

#include "GAArray.h"
#include "GADict.h"
#include "GADoc.h"
#include "GAObject.h"
#include "GBuffer.h"
#include "GString.h"

class GInStream;

// The record that an annotated report keeps in its document (the "AnnotatedReport"
// dictionary of the private catalog dictionary) and the stamp that tells whether the
// report file changed after it was made: the MD5 digest of the file without the stamp
// field, then the file's length, written in place into the saved file.
namespace GrAnnotatedReportSupport {
constexpr int kStampByteCount = 24;
constexpr int kStampFieldLength = 95;
constexpr int kStampPlaceholder = 999;
constexpr int kStampFieldWidth = 3;

// Status of a document as an annotated report (GetAnnotatedReportStatus).
enum AnnotatedReportStatus : int32_t {
    kNotAnnotatedReport = 0,
    kUnknownReportVersion = 1,
    kNoStamp = 2,
    kStampVerified = 3,
    kStampDiffers = 4,
};

// Record access.
GADict GetAnnotatedReportDict(const GADoc& doc);
GAObject GetAnnotatedReportEntry(const GADoc& doc);
void SetAnnotatedReportVersion(const GADoc& doc);
int32_t GetAnnotatedReportVersion(const GADoc& doc);
// 0: /LowResolutionPrintingAllowed, 1: /EditingNotAllowed; other values write nothing.
void SetReportSecurity(const GADoc& doc, int32_t security);
bool HasReportSecurity(const GADoc& doc);
void StoreRestoreKeys(const GADoc& doc);
void CopyDictEntry(const GADict& source, GADict& target, const char* key);
bool GetEditDocumentLength(const GADoc& doc, int64_t& length);

// The stamp.
void SaveWithStamp(const GADoc& doc, int64_t editDocumentLength);
GAArray GetStampArray(const GADoc& doc);
bool FillStampPlaceholder(const GADoc& doc, GAArray& array);
bool StampDocument(const GADoc& doc, const GAArray& array);
bool VerifyAnnotatedReportStamp(const GADoc& doc);
bool VerifyStamp(const GADoc& doc, const GAArray& array);
int32_t GetAnnotatedReportStatus(const GADoc& doc);

int64_t FindStampField(const GADoc& doc, const GAObject& array);
std::unique_ptr<GInStream> OpenStreamWithoutStampField(const GADoc& doc, int64_t offset);
void ComputeStamp(const GADoc& doc, GInStream& stream, GBuffer& stamp);
void WriteStampField(const GADoc& doc, int64_t offset, const GBuffer& stamp);
bool ReadStampField(const GADoc& doc, int64_t offset, GBuffer& stamp);
bool StampLengthDiffers(const GADoc& doc, const GBuffer& stamp);
bool ComputeCurrentStamp(const GADoc& doc, int64_t offset, GBuffer& stamp);
void FormatStampByte(uint8_t byte, GBuffer& text);
bool CanReadStampField(const GADoc& doc, int64_t offset);
bool IsStampPlaceholder(const GADoc& doc, int64_t offset);
}  // namespace GrAnnotatedReportSupport
