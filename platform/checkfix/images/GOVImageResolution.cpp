/*
 * Selects images by pixel size, by resolution or by being the sole image among the contents, and
 * resamples image XObjects to a target resolution. ChangeImage works out the new pixel size from
 * the current resolution and leaves early if nothing is to be done. It then decodes the stream,
 * resamples one byte per sample, encodes with a filter chosen from the old one and updates the
 * dictionary. The refusals in its rewrite step come before the first write to the stream, and a
 * change is logged only after the rewrite reports success.
 */
#include "GOVImageResolution.h"

#include "GOVContentSelection.h"
#include "GOVImageVisitors.h"

#include <algorithm>
#include <cmath>

#include <qpdf/QPDFObjectHandle.hh>

#include "GADoc.h"
#include "GAFilter.h"
#include "GAImageSupport.h"
#include "GAStream.h"
#include "GComparatorBase.h"
#include "GException.h"
#include "GImageResampler.h"
#include "GOColor.h"
#include "GOImage.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVFixFailures.h"
#include "GOVLoggers.h"
#include "GOVRunScope.h"
#include "GOVNewConfiguration.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {
// Applies to width and height separately, as a factor of the old pixel count.
constexpr double kMaxEnlargement = 16.0;
// Counted at one byte per sample, the form in which the resampler works, so a 1-bit image is
// measured by its unpacked size.
constexpr uint64_t kMaxResampledBytes = 256ULL << 20;

// 1-bit rows to one byte per sample (0 or 255).
std::string Unpack(const std::string& packed, long width, long height, int components) {
    // Rows start on a byte boundary: 10 samples take (10 + 7) / 8 = 2 bytes, and the last 6 bits
    // are padding that is not copied. The caller must supply rowBytes * height bytes, as the loop
    // does not check the length.
    const size_t rowBytes = (size_t(width) * size_t(components) + 7) / 8;
    std::string out(size_t(width) * size_t(height) * size_t(components), '\0');
    for (long y = 0; y < height; ++y)
        for (size_t i = 0; i < size_t(width) * size_t(components); ++i) {
            const unsigned char byte = static_cast<unsigned char>(packed[size_t(y) * rowBytes + i / 8]);
            out[size_t(y) * size_t(width) * size_t(components) + i] = (byte >> (7 - i % 8)) & 1 ? char(255) : char(0);
        }
    return out;
}

// The reverse of Unpack: samples of 128 and above become 1, so a mean of 191 sets the bit and one
// of 64 leaves it clear. The cast to unsigned char matters, since 255 held in a signed char would
// compare as -1. Padding bits stay 0.
std::string Pack(const std::string& samples, long width, long height, int components) {
    const size_t rowBytes = (size_t(width) * size_t(components) + 7) / 8;
    std::string out(rowBytes * size_t(height), '\0');
    for (long y = 0; y < height; ++y)
        for (size_t i = 0; i < size_t(width) * size_t(components); ++i)
            if (static_cast<unsigned char>(samples[size_t(y) * size_t(width) * size_t(components) + i]) >= 128)
                out[size_t(y) * rowBytes + i / 8] = char(out[size_t(y) * rowBytes + i / 8] | (0x80 >> (i % 8)));
    return out;
}

GrValue Pair(double a, double b) {
    return GrValue(std::vector<GrValue>{GrValue(a), GrValue(b)});
}
}  // namespace

// GOVSelectByImageSize ------------------------------------------------------------------------

GOVSelectByImageSize::GOVSelectByImageSize(long size, long op)
    : GOVContentSelect(kGOVActionSelectByImageSize, 1, kStrTitleSelectByImageSize), fSize(size), fOperator(op) {}

bool GOVSelectByImageSize::Select(GOContentObject& object) {
    auto* image = dynamic_cast<GOImageInterface*>(&object);
    if (!image) return false;
    // The shorter side decides: an image of 3000 by 20 pixels is compared as 20.
    const long size = std::min(image->GetWidth(), image->GetHeight());
    return GComparatorBase::Compare(double(size), fOperator, double(fSize));
}

GOV_DEFINE_SETTINGS_TABLE(GOVSelectByImageSize, GOVField<&GOVSelectByImageSize::fSize>(1, nullptr),
                          GOVField<&GOVSelectByImageSize::fOperator>(2, nullptr))

// GOVSelectByImageResolution ------------------------------------------------------------------

GOVSelectByImageResolution::GOVSelectByImageResolution(long imageType, long comparator, double value, double high)
    : GOVContentSelect(kGOVActionSelectByImageResolution, 1, kStrTitleSelectByImageResolution),
      fTest{imageType, comparator, value, high} {}

// Uses the Test of GOVCheckImageResolution, so the selection and that check share one set of
// matching rules; a change there affects both.
bool GOVSelectByImageResolution::Select(GOContentObject& object) {
    auto* image = dynamic_cast<GOImageInterface*>(&object);
    return image && fTest.Matches(*image);
}

// The settings are members of the nested fTest, reached through a pair of member pointers.
GOV_DEFINE_SETTINGS_TABLE(
    GOVSelectByImageResolution,
    GOVField<&GOVSelectByImageResolution::fTest, &GOVCheckImageResolution::Test::imageType>(1, nullptr),
    GOVField<&GOVSelectByImageResolution::fTest, &GOVCheckImageResolution::Test::comparator>(2, nullptr),
    GOVField<&GOVSelectByImageResolution::fTest, &GOVCheckImageResolution::Test::value>(3, nullptr),
    GOVField<&GOVSelectByImageResolution::fTest, &GOVCheckImageResolution::Test::high>(4, nullptr))

// GOVSelectSingleImagePageImage ---------------------------------------------------------------

GOVSelectSingleImagePageImage::GOVSelectSingleImagePageImage()
    : GOVContentSelect(kGOVActionSelectSingleImagePageImage, 1, kStrTitleSelectSingleImagePageImage) {}

void GOVSelectSingleImagePageImage::ApplySelection(GOVRunScope& scope) {
    GOVPushContentSelection(scope, [](GOVScopeObjects& objects, const GOVScopeExtent& extent, GOVObjectSet& selected) {
        // at holds the index of the last image met, which is the sole image when count ends at 1.
        // With no image or several, nothing is selected.
        long count = 0, at = -1;
        for (long i = 0; i < extent.numContents; ++i) {
            if (dynamic_cast<GOImageInterface*>(objects.GetContentObject(i))) {
                ++count;
                at = i;
            }
        }
        // In the object set the contents come after one leading entry and the annotations: with 3
        // annotations, the image at content index 5 is bit 1 + 3 + 5 = 9.
        if (count == 1) selected.SetBit(size_t(1 + extent.numAnnotations + at), true);
    });
}

// GOVChangeImageResolution --------------------------------------------------------------------

GOVChangeImageResolution::GOVChangeImageResolution(long method, double target, bool reduceOnly, double threshold)
    : GOVImageStreamChange(kGOVActionChangeImageResolution, kStrTitleChangeImageResolution, kStrImageNotResampled),
      fMethod(method),
      fTarget(target),
      fReduceOnly(reduceOnly),
      fThreshold(threshold) {}

// These names match the ones ChangeImage sets in its values at the end.
GOV_DEFINE_LOG_CONFIGURATION(GOVChangeImageResolution, kStrImageResampled, "OldSize", "NewSize", "OldResolution",
                             "NewResolution")

void GOVChangeImageResolution::ChangeImage(GOImageXObject& image, QPDFObjectHandle stream) {
    // Refused before any resampling: a target of 0 or below has no size to resample to.
    if (!(fTarget > 0) || !std::isfinite(fTarget)) {
        Fail(GString("the target resolution must be above 0"));
        return;
    }
    double xppi = 0, yppi = 0;
    image.GetResolution(xppi, yppi);
    // An image without a usable resolution is left alone without a failure; going on would divide
    // by zero below.
    if (!(xppi > 0) || !(yppi > 0)) return;
    // The higher of the two resolutions decides, and one equal to the threshold is left alone.
    // With a threshold of 225, an image at 300 by 200 ppi goes on and both axes are resampled. A
    // threshold of 0 or below turns the test off.
    if (fThreshold > 0 && std::max(xppi, yppi) <= fThreshold) return;
    const long width = image.GetWidth(), height = image.GetHeight();
    // Each axis is scaled by its own resolution, so an unevenly scaled image comes out at about
    // the target both ways: 3000 pixels at 300 ppi with a target of 150 become 1500. At least one
    // pixel remains.
    long newWidth = std::max(1L, long(std::lround(double(width) * fTarget / xppi)));
    long newHeight = std::max(1L, long(std::lround(double(height) * fTarget / yppi)));
    // Clamped per axis, so one side may shrink while the other keeps its size. As this comes
    // before the enlargement test, that failure cannot occur with fReduceOnly set.
    if (fReduceOnly) {
        newWidth = std::min(newWidth, width);
        newHeight = std::min(newHeight, height);
    }
    if (newWidth == width && newHeight == height) return;
    if (double(newWidth) > double(width) * kMaxEnlargement || double(newHeight) > double(height) * kMaxEnlargement) {
        Fail(GString("the image would be enlarged more than sixteenfold"));
        return;
    }
    const bool rewritten = TryRewrite([&] {
        GADoc doc = GADoc::FromQPDF(stream.getOwningQPDF());
        GAStream gaStream{GAObject(doc, stream)};
        const std::vector<GName> filters = gaStream.GetFilterNames();
        // The last filter is the one that encodes the samples themselves; filters before it, such
        // as ASCII85 in front of DCT, only wrap its output. It decides below how the result is
        // encoded.
        const GAFilter::Kind kind = filters.empty() ? GAFilter::kNone : GAFilter::KindFromName(filters.back());
        if (kind == GAFilter::kCCITT || kind == GAFilter::kJBIG2) {
            Fail(GString("CCITT and JBIG2 images are not resampled"));
            return false;
        }
        GAImageSamples decoded = GAImageSupport::DecodeImage(gaStream);
        const GAImageGeometry& g = decoded.geometry;
        // The sizes come from two sources, the image object and the decoded data. If they
        // disagreed or the data were short, Unpack and the resampler would index beyond the
        // samples.
        if (g.width != width || g.height != height || decoded.samples.GetSize() < g.GetDataSize()) {
            Fail(GString("the image data do not fill the image"));
            return false;
        }
        if (g.bitsPerComponent != 8 && g.bitsPerComponent != 1) {
            Fail(GString("only images of 1 or 8 bits per component are resampled"));
            return false;
        }
        // Only the JPEG case is refused; four-component images under other filters go on.
        if (kind == GAFilter::kDCT && g.components == 4) {
            Fail(GString("CMYK JPEG images are not resampled"));
            return false;
        }
        // The product is taken in 64 bits so that it does not overflow where long has 32. A 16384
        // by 16384 image with one component is exactly at the limit and passes; with three
        // components it fails.
        if (uint64_t(newWidth) * uint64_t(newHeight) * uint64_t(g.components) > kMaxResampledBytes) {
            Fail(GString("the resampled image would be too large"));
            return false;
        }
        const auto& colorSpace = image.GetColorSpace();
        const bool indexed = colorSpace && colorSpace->GetFamily() == GOColorSpaceResource::eIndexed;
        const bool oneBit = g.bitsPerComponent == 1;
        // Bytes beyond the computed data size are dropped.
        std::string samples = decoded.samples.Str().substr(0, g.GetDataSize());
        if (oneBit) samples = Unpack(samples, width, height, g.components);
        // Indexed samples are palette positions: averaging 2 and 10 would give 6, an unrelated
        // colour, so the nearest sample is taken. This test comes first and so also covers 1-bit
        // indexed images. Other 1-bit images are averaged and cut back to two levels by Pack.
        // fMethod counts only for the remaining 8-bit images.
        const long method = indexed  ? long(GImageResampler::kNearest)
                            : oneBit ? long(GImageResampler::kAverage)
                                     : fMethod;
        std::string resampled =
            GImageResampler::Resample(samples, width, height, g.components, newWidth, newHeight, method);
        if (oneBit) resampled = Pack(resampled, newWidth, newHeight, g.components);

        // JPEG and JPEG 2000 images keep their kind of filter; others, including LZW, RunLength
        // and unfiltered ones, become Flate. An ASCII filter that wrapped the old data is not put
        // in the table.
        GAFilterTable encode;
        if (kind == GAFilter::kDCT)
            encode.push_back(GADCTFilter(GDCTEnums::kColorTransformDefault, 0, 0, 1, 90));
        else if (kind == GAFilter::kJPX)
            encode.push_back(GAJPXFilter(100));
        else
            encode.push_back(GAFlateFilter());
        // The handle shares the stream's own dictionary, so these replacements change the image in
        // place. Size, depth and data must change together, or a reader would split the samples
        // into wrong rows.
        QPDFObjectHandle dict = stream.getDict();
        dict.replaceKey("/Width", QPDFObjectHandle::newInteger(newWidth));
        dict.replaceKey("/Height", QPDFObjectHandle::newInteger(newHeight));
        dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(oneBit ? 1 : 8));
        gaStream.SetData(GBuffer(resampled), encode);
        doc.SetDirty();
        return true;
    });
    if (!rewritten) return;
    GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    GrNamedValues values;
    GrSetNamedValue(values, "OldSize", Pair(double(width), double(height)));
    GrSetNamedValue(values, "NewSize", Pair(double(newWidth), double(newHeight)));
    GrSetNamedValue(values, "OldResolution", Pair(xppi, yppi));
    // The placement is not changed here, so the resolution scales with the pixel count. It can
    // differ from the target through rounding: 100 pixels at 301 ppi with a target of 150 become
    // 50, which is 150.5 ppi.
    GrSetNamedValue(values, "NewResolution",
                    Pair(xppi * double(newWidth) / double(width), yppi * double(newHeight) / double(height)));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVChangeImageResolution, GOVField<&GOVChangeImageResolution::fMethod>(1, nullptr),
                          GOVField<&GOVChangeImageResolution::fTarget>(2, nullptr),
                          GOVField<&GOVChangeImageResolution::fReduceOnly>(3, nullptr),
                          GOVField<&GOVChangeImageResolution::fThreshold>(4, nullptr))
