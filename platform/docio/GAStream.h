#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GAFilter.h"
#include "GAObject.h"
#include "GStream.h"

class Buffer;
class GADict;

// A PDF stream: a dictionary and data. Streams are always indirect objects.
//
// Raw data are the bytes as stored (after decryption). Decoded data undo the filters up
// to a level: kDecodeGeneralized (Flate, LZW, ASCII85, ASCIIHex), kDecodeSpecialized
// (also RunLength), kDecodeAll (also DCT, to samples). JPX, CCITT and JBIG2 data are
// kept as they are; GAImageSupport decodes images for checks. Decoding is bounded by
// GetMaxDecodedSize (decompression bombs raise kGAErrStreamTooLarge).
class GAStream : public GAPersistentObject {
public:
    enum GADecodeLevel { kDecodeNone = 0, kDecodeGeneralized = 1, kDecodeSpecialized = 2, kDecodeAll = 3 };

    GAStream() = default;
    // Views an object as a stream; raises kGAErrTypeMismatch when it is none.
    explicit GAStream(const GAObject& obj);
    // A new stream of the document with the data encoded through the filters.
    GAStream(const GADoc& doc, const GBuffer& data, const GAFilterTable& filters = GAFilterTable());
    // A new stream with the given dictionary (copied; /Length, /Filter and /DecodeParms are
    // set by the stream) and the bytes of the input stream. With alreadyEncoded the bytes
    // are stored as they are and the filters only name them; otherwise they are encoded.
    GAStream(const GADoc& doc, const GADict& dict, GInStream& in, const GAFilterTable& filters, bool alreadyEncoded);

    GADict GetDict() const;
    // The names of the /Filter entry, in decoding order.
    std::vector<GName> GetFilterNames() const;
    // True when every filter can be undone at that level.
    bool CanDecode(GADecodeLevel level) const;

    GBuffer GetRawData() const;
    // Raises kGAErrStreamData when a filter fails or cannot be undone at that level.
    GBuffer GetDecodedData(GADecodeLevel level = kDecodeSpecialized) const;
    // An input stream over the decoded (all general filters undone) or raw data.
    std::unique_ptr<GInStream> CreateStream(bool decoded) const;

    // Replaces the data: encodes them with the filters and sets /Filter and /DecodeParms
    // (an empty table stores them unencoded and removes both).
    void SetData(const GBuffer& data, const GAFilterTable& filters = GAFilterTable());
    // Replaces the data by already encoded bytes with the given /Filter and /DecodeParms
    // (the PDF null removes them).
    void SetEncodedData(const GBuffer& encoded, const GAObject& filter, const GAObject& decodeParms);
    // The same with bytes the caller shares: the stream holds them as they are (no copy).
    void SetEncodedData(std::shared_ptr<const std::string> encoded, const GAObject& filter,
                        const GAObject& decodeParms);

    // Upper bound of decoded data in bytes (process-wide; default 512 MiB). Past 64 MiB,
    // data may also expand at most a thousandfold (GAStreamLimits).
    static void SetMaxDecodedSize(uint64_t bytes);
    static uint64_t GetMaxDecodedSize();

private:
    void Create(const GADoc& doc);
};

// A buffer of the PDF library over shared bytes, without a copy of them: the bytes live as
// long as the buffer does. The library only reads the data of a stream, so one set of bytes
// may be the data of several streams and stay shared with their other holders.
std::shared_ptr<Buffer> GASharedBuffer(std::shared_ptr<const std::string> bytes);
