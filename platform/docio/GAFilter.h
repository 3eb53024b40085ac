#pragma once
#include <initializer_list>
#include <string_view>
#include <vector>

#include "GBuffer.h"
#include "GDCTEnums.h"
#include "GName.h"

class GADoc;
class GADict;
class GAObject;

// A PDF stream filter with its parameters, used to encode data written into a stream.
// A value type: the subclasses only choose the kind and parameters, so copies and
// slices keep everything. A default-constructed GAFilter is the empty filter (no
// encoding).
class GAFilter {
public:
    enum Kind { kNone = 0, kFlate, kLZW, kASCII85, kASCIIHex, kRunLength, kDCT, kJPX, kCCITT, kJBIG2 };

    GAFilter() = default;
    virtual ~GAFilter() = default;

    Kind GetKind() const { return fKind; }
    bool IsEmpty() const { return fKind == kNone; }
    // The filter's name in a stream dictionary ("FlateDecode"); empty for the empty filter.
    GName GetFilterName() const;
    // The kind of a filter name (abbreviations of inline images included); kNone when unknown.
    static Kind KindFromName(const GName& name);
    // The decode parameters that the encoded data need, or the PDF null. With the stream
    // dictionary of an image, CCITT parameters take the image's width and height.
    GAObject MakeDecodeParms(const GADoc& doc) const;
    GAObject MakeDecodeParms(const GADoc& doc, const GADict& streamDict) const;
    // Encodes the data. Image filters (DCT, JPX, CCITT) read width, height, colour space
    // and bits per component from the stream dictionary (CCITT: its width and height take
    // the place of Columns and Rows). Raises GException kGAErrFilter or
    // kGAErrUnsupported.
    GBuffer Encode(const GBuffer& data, const GADict& streamDict) const;

    long GetParam(int i) const { return fParams[i]; }
    bool GetFlag(int i) const { return fFlags[i]; }
    bool operator==(const GAFilter& o) const;
    bool operator!=(const GAFilter& o) const { return !(*this == o); }

protected:
    explicit GAFilter(Kind kind) : fKind(kind) {}
    // A filter with its leading parameters and flags (the rest stay 0 and false).
    GAFilter(Kind kind, std::initializer_list<long> params, std::initializer_list<bool> flags = {});

    Kind fKind = kNone;
    long fParams[5] = {0, 0, 0, 0, 0};
    bool fFlags[4] = {false, false, false, false};
};

// Filters in the order of the stream's /Filter array: the first is decoded first (and
// therefore applied last when encoding).
using GAFilterTable = std::vector<GAFilter>;

// Flate (zlib) with an optional predictor: 1 none, 2 TIFF, 10 to 15 PNG.
class GAFlateFilter : public GAFilter {
public:
    GAFlateFilter(long predictor = 1, long colors = 1, long columns = 1, long bitsPerComponent = 8);
    long GetPredictor() const { return fParams[0]; }
    long GetColors() const { return fParams[1]; }
    long GetColumns() const { return fParams[2]; }
    long GetBitsPerComponent() const { return fParams[3]; }
};

// The Flate data of the bytes as GAFlateFilter() (no predictor) encodes them, read where they
// are (no GBuffer of them needed).
GBuffer GAFlateEncode(std::string_view data);

class GAASCII85Filter : public GAFilter {
public:
    GAASCII85Filter() : GAFilter(kASCII85) {}
};

class GAASCIIHexFilter : public GAFilter {
public:
    GAASCIIHexFilter() : GAFilter(kASCIIHex) {}
};

class GARunLengthFilter : public GAFilter {
public:
    GARunLengthFilter() : GAFilter(kRunLength) {}
};

// JPEG. The three middle values: progressive (non-zero writes a progressive JPEG),
// smoothing (0 to 100), and chroma subsampling (1 none, 2 half in both directions).
// Quality 1 to 100.
class GADCTFilter : public GAFilter {
public:
    GADCTFilter(long colorTransform = GDCTEnums::kColorTransformDefault, long progressive = 0, long smoothing = 0,
                long subsampling = 1, long quality = 75);
    long GetColorTransform() const { return fParams[0]; }
    long GetProgressive() const { return fParams[1]; }
    long GetSmoothing() const { return fParams[2]; }
    long GetSubsampling() const { return fParams[3]; }
    long GetQuality() const { return fParams[4]; }
};

// JPEG 2000. Quality 1 to 100 (100: lossless).
class GAJPXFilter : public GAFilter {
public:
    explicit GAJPXFilter(long quality = 100);
    long GetQuality() const { return fParams[0]; }
};

// CCITT fax with the parameters of the CCITTFaxDecode dictionary.
class GACCITTFilter : public GAFilter {
public:
    GACCITTFilter(long k = 0, bool endOfLine = false, bool encodedByteAlign = false, long columns = 1728, long rows = 0,
                  bool endOfBlock = true, bool blackIs1 = false, long damagedRowsBeforeError = 0);
    long GetK() const { return fParams[0]; }
    long GetColumns() const { return fParams[1]; }
    long GetRows() const { return fParams[2]; }
    long GetDamagedRowsBeforeError() const { return fParams[3]; }
    bool GetEndOfLine() const { return fFlags[0]; }
    bool GetEncodedByteAlign() const { return fFlags[1]; }
    bool GetEndOfBlock() const { return fFlags[2]; }
    bool GetBlackIs1() const { return fFlags[3]; }
};
