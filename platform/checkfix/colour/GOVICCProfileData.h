#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <qpdf/QPDFObjectHandle.hh>

#include "GBuffer.h"
#include "GCICCProfile.h"

// The bytes of an ICC profile, as visitors keep them in their stored settings and compare
// them with the profiles embedded in documents.

// Empty for a null or invalid profile.
GBuffer GOVICCProfileBytes(const GCICCProfileRef& profile);
// Null when the bytes are no ICC profile. Profiles opened from the same bytes are shared:
// the last few opened are kept with a copy of their bytes, and bytes equal to kept ones get
// the kept profile instead of being opened by lcms2 again (a large output profile is asked
// for by several visitors of every document).
GCICCProfileRef GOVICCProfileFromBytes(const GBuffer& data);
GCICCProfileRef GOVICCProfileFromBytes(std::string_view data);
// The same for bytes the caller holds shared (kept without a copy).
GCICCProfileRef GOVICCProfileFromBytes(const std::shared_ptr<const std::string>& data);

// An ICC profile stream of a document as read: its decoded data (null when the stream
// cannot be decoded within the ICC cap) and the profile lcms2 reads from them (null when
// the data are no ICC profile).
struct GOVICCStreamReading {
    std::shared_ptr<const std::string> data;
    GCICCProfileRef profile;
};
// Reads an ICC profile stream. Its decode is known by the stream's content
// (GOVDecodeStreamByContent: the raw bytes compared exactly, the filters and their
// parameters, the stream limits), and the profile by the decoded bytes: a stream read again
// with the same content (the same stream later in the run or in a later run, or the same
// profile in another document) gets the kept reading; a stream whose data, filters or
// parameters changed is decoded and opened again.
GOVICCStreamReading GOVReadICCStream(QPDFObjectHandle stream);

// The readings and opened profiles kept (tests).
struct GOVICCReadings {
    static void Clear();
    static size_t GetNumDecodes();  // streams decoded (GOVDecodedStreams) since the start
    static size_t GetNumOpens();    // profiles opened from bytes since the start
};
