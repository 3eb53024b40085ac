#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <qpdf/QPDFObjectHandle.hh>

// Decoded data of the document-level streams that visitors read themselves (XMP packets, ICC
// profiles, font programs, CID maps, image samples): every decode is bounded by the stream
// limits (GAStreamLimits) and by a small cap of its kind, so a stack of filters over a
// mass of zeros costs at most the cap; and within a visitor run a stream is decoded once,
// whichever visitors ask for it (what one decoded, or failed to, serves the others).
struct GOVStreamCap {
    static constexpr uint64_t kXMP = 16ULL << 20;
    static constexpr uint64_t kICC = 16ULL << 20;
    static constexpr uint64_t kFontProgram = 64ULL << 20;
    static constexpr uint64_t kCIDMap = 1ULL << 20;  // two bytes for each of 65536 CIDs, and spare
};

// The decoded data of a stream at the level, at most `cap` bytes. Raises GException
// (kGAErrStreamTooLarge past the cap or the limits, kGAErrStreamData when a filter fails or
// cannot be applied).
std::shared_ptr<const std::string> GOVDecodeStream(QPDFObjectHandle stream, qpdf_stream_decode_level_e level,
                                                   uint64_t cap);

// The same, for a stream that is read again and again over runs and documents (an output
// intent's ICC profile): the decode is known by the stream's content, that is its raw bytes
// as stored (compared byte for byte, never by a hash alone), its filters and their
// parameters, the level, the cap and the stream limits. A stream with the content of one
// decoded before (the same stream later in the run or in a later run, or the same bytes in
// another document) gets the decode kept; any change of the bytes, the filters or the
// parameters is decoded anew. Costs one pass over the raw bytes per call, no copy of them
// when the content is known.
std::shared_ptr<const std::string> GOVDecodeStreamByContent(QPDFObjectHandle stream, qpdf_stream_decode_level_e level,
                                                            uint64_t cap);

// The decodes kept. Both calls above keep theirs in one store and decode alike (the same
// limits, caps and errors): GOVDecodeStream finds its decodes by the stream object during a
// run, GOVDecodeStreamByContent by the content, over runs.
class GOVDecodedStreams {
public:
    // Tells the store what a stream's data, as the caller has just stored them, decode to:
    // `raw` are the stored bytes, made by Flate alone (the stream's only filter, without
    // parameters) from `decoded`. A later GOVDecodeStreamByContent of the stream, or of one
    // with the same raw bytes and filter, gives `decoded` without inflating the bytes again,
    // at every level that undoes Flate and within every cap and limit that a decode of that
    // size passes; any other reading decodes as before. A stream stored otherwise is left
    // unknown.
    static void KnowFlateContent(QPDFObjectHandle stream, std::shared_ptr<const std::string> raw,
                                 std::shared_ptr<const std::string> decoded);
    // The same for a stream without a filter whose data the caller has just stored as
    // `data`: a later GOVDecodeStreamByContent of it, or of one with the same bytes and no
    // filter, gives `data` themselves (no copy) within every cap and limit their size passes.
    static void KnowPlainContent(QPDFObjectHandle stream, std::shared_ptr<const std::string> data);
    // Forgets what is known by the stream object: GOVRun calls it when it starts and when it
    // ends (a document's streams change between runs). Decodes known by content stay.
    static void Clear();
    // Forgets the decodes known by content as well (tests).
    static void ClearAll();
    static size_t GetNumDecodes();  // decodes made since the process started (tests)
};
