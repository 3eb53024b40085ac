#pragma once
#include <cstdint>
#include <string>

#include <qpdf/QPDFObjectHandle.hh>

// Bounds of decoding stream data, against decompression bombs: decoded data may never
// exceed maxBytes, and past floorBytes they may not exceed maxExpansion times the
// stream's encoded length (a plain Flate stream of zeros expands about a thousandfold;
// only stacked filters go further).
struct GAStreamLimits {
    uint64_t maxBytes = 512ULL << 20;
    uint64_t floorBytes = 64ULL << 20;
    uint64_t maxExpansion = 1000;

    static void Set(const GAStreamLimits& limits);
    static GAStreamLimits Get();
};

// Thrown (inside the decoding pipeline) when decoded data pass the limits; callers turn it
// into their error (kGAErrStreamTooLarge in the stream layer).
class GAStreamLimitExceeded : public std::length_error {
public:
    explicit GAStreamLimitExceeded(uint64_t limit);
    uint64_t GetLimit() const { return fLimit; }

private:
    uint64_t fLimit;
};

// Decodes a stream's data at the level under the limits into out; false when a filter
// failed (what was decoded stays in out). Raises GAStreamLimitExceeded past the limits.
// A stream whose filters cannot be applied at the level (an unknown filter, or one above
// the level) gives its raw data: with `filtered`, that tells whether they were decoded.
// maxBytes above 0 lowers the limit on the decoded size for this decode.
bool GADecodeStreamBounded(QPDFObjectHandle stream, qpdf_stream_decode_level_e level, std::string& out,
                           bool* filtered = nullptr, uint64_t maxBytes = 0);
// Decodes a stream's data at the level under the limits, counting them without keeping
// them; false when a filter failed. Raises GAStreamLimitExceeded past the limits.
bool GADecodeStreamCounted(QPDFObjectHandle stream, qpdf_stream_decode_level_e level);
// Decodes a stream's data at the level under the limits, counting them, and stops once
// `enough` bytes came (the rest is never decoded): the count, at most `enough`. `complete` is
// false when a filter failed before, `filtered` whether the filters were undone (a stream the
// library does not decode at the level gives its raw data). Raises GAStreamLimitExceeded past
// the limits; warns nobody (the caller judges the count).
uint64_t GACountDecodedBytes(QPDFObjectHandle stream, qpdf_stream_decode_level_e level, uint64_t enough,
                             bool& complete, bool& filtered);
// The raw (encoded) length of a stream's data as stored, counted.
uint64_t GAEncodedLength(QPDFObjectHandle stream);
// The limit on decoded data of a stream of `encoded` raw bytes under the limits now set.
uint64_t GADecodedLimit(uint64_t encoded);
// The same for a stream (or an array of streams, as page contents) whose decoded data are
// only counted, never kept: raises GAStreamLimitExceeded when they would pass the limits.
void GACheckDecodedSize(QPDFObjectHandle streamOrArray, qpdf_stream_decode_level_e level);

// Refusals for size are remembered. A stream whose data, at a level, decoded past a limit is
// known to decode to more than that (by its document, object and generation, and its /Length,
// /Filter and /DecodeParms, so that data stored anew are decoded anew): a later bounded
// decode of it whose limit that passes is refused at once (GAStreamLimitExceeded), without
// decoding the data again, whichever reader asks.
class GAStreamRefusals {
public:
    // Forgets what is known (the visitor run does at its start and end).
    static void Forget();
    // Bounded decodes that piped data since the process started (tests).
    static uint64_t GetNumDecodes();
};
