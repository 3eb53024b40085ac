#pragma once
#include <cstdint>

#include "GBuffer.h"

#include <qpdf/QPDFObjectHandle.hh>

class GADict;
class GAStream;
class GAObject;

// Size and sample layout of an image XObject, from its dictionary.
struct GAImageGeometry {
    long width = 0;
    long height = 0;
    int components = 0;  // colour components per sample (1 for image masks)
    int bitsPerComponent = 0;
    // Bytes of the decoded samples: rows padded to whole bytes.
    size_t GetRowSize() const { return (static_cast<size_t>(width) * components * bitsPerComponent + 7) / 8; }
    size_t GetDataSize() const { return GetRowSize() * static_cast<size_t>(height); }
};

// Decoded samples of an image.
struct GAImageSamples {
    GAImageGeometry geometry;
    GBuffer samples;
};

// Image helpers of the stream layer: geometry from dictionaries, and the image codecs
// (DCT through libjpeg, JPX through OpenJPEG) for checks that need samples.
class GAImageSupport {
public:
    // Limits that keep a hostile image header from allocating without bound.
    static constexpr long kMaxDimension = 1L << 20;
    static constexpr uint64_t kMaxSampleBytes = 1ULL << 31;

    // Width, height, colour components (from /ColorSpace, /ImageMask, or the JPX data's
    // own when missing) and bits per component. False when they are missing or out of range.
    static bool GetGeometry(const GADict& imageDict, GAImageGeometry& out);
    // The number of colour components of a colour space object (name or array); 0 when unknown.
    static int GetColorSpaceComponents(const GAObject& colorSpace);

    // Whether an image XObject's data can give what its dictionary declares: width and height
    // are positive whole numbers, the bits per component one of 1, 2, 4, 8 and 16 (images that
    // are not JPEG 2000 data), and the data, decoded, fill width x height samples. Decodes at
    // most the declared size and only counts it (nothing is kept); a size that the data could
    // only give past the decoding limits (GAStreamLimits) is refused before any decoding.
    // Raises kGAErrStreamData when the size is invalid or the data are shorter, and
    // kGAErrStreamTooLarge when the size is refused. Data of the image codecs (DCT, JPX, CCITT,
    // JBIG2) and of filters not decoded here, and images whose colour space gives no number of
    // components, are not compared (their size is still checked). An image is judged once
    // as it stands (its document, object, data and size entries): asked again, the verdict is
    // given at once.
    static void CheckImageData(QPDFObjectHandle image);
    // Decodes an image stream to samples: the general filters through qpdf, then DCT or JPX
    // when present. CCITT and JBIG2 images are not decoded here (kGAErrUnsupported).
    static GAImageSamples DecodeImage(const GAStream& image);
    // Size and components from the frame header of JPEG data (false when there is none).
    static bool ReadJPEGHeader(const GBuffer& data, GAImageGeometry& out);
    // Raises kGAErrImageDecode when JPEG data announce more samples than the limits allow
    // (decoders allocate by the header, before any sample is read).
    static void CheckJPEGSize(const GBuffer& data);
    // JPEG 2000 codestream or JP2 file to 8-bit samples (higher depths are scaled).
    static GAImageSamples DecodeJPX(const GBuffer& data);
    // Samples of the geometry in the dictionary to a JPEG 2000 codestream.
    static GBuffer EncodeJPX(const GBuffer& samples, const GADict& imageDict, long quality);

private:
    static void JudgeImageData(QPDFObjectHandle image);
};
