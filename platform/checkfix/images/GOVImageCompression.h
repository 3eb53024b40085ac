#pragma once
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDFObjGen.hh>

#include "GAFilter.h"
#include "GOVFamilies.h"
#include "GOVImageStreamChange.h"

class GOImageInterface;
class GrRecordConfiguration;

// Images by their compression: filter-type masks, the filter check and selection, the
// compression-ratio check and the recompression fix.

// Filter-type masks: one bit for each kind of image filter, the filters of PDF 1.3 in
// alphabetical order, then those added later in the order they came. Mask 0 stands for
// images that carry no filter at all. A mask with kFilterOnly set matches images all of whose
// filters are in the mask (0x80000003: only ASCII encodings, so the samples are stored
// uncompressed); without it, images with any filter of the mask. The standards' masks read
// so: 32 LZW (forbidden by PDF/X-4 and PDF/A-2), 288 LZW and JPEG 2000 (PDF/A-1), 416 LZW,
// JBIG2 and JPEG 2000 (the older PDF/X versions), 160 LZW and JBIG2 (their 1-bit images).
namespace GOVImageFilterMask {
enum : unsigned long {
    kNoFilter = 0,  // images without any filter
    kASCIIHex = 0x01,
    kASCII85 = 0x02,
    kCCITT = 0x04,
    kDCT = 0x08,
    kFlate = 0x10,
    kLZW = 0x20,
    kRunLength = 0x40,
    kJBIG2 = 0x80,
    kJPX = 0x100,
    kCrypt = 0x200,
    kFilterOnly = 0x80000000,
};
// The bit of a filter name (abbreviations included); 0 for unknown names.
unsigned long BitOf(const std::string& filterName);
bool Matches(const std::vector<std::string>& filterNames, unsigned long mask);
// Whether the object is an image whose filters match the mask, or, withSoftMask, one whose
// soft-mask image's filters match; names (when given) gets the filter names that matched.
bool ImageMatches(GOContentObject& object, unsigned long mask, bool withSoftMask, std::vector<std::string>* names);
}  // namespace GOVImageFilterMask

// What the filter check and the filter selection share: the mask and the soft-mask option
// (settings 1 and 2), and the test of an image of the page content.
template <class Base>
class GOVImageFilterVisitor : public Base {
protected:
    GOVImageFilterVisitor(long id, long title, long mask, bool withSoftMask)
        : Base(id, 1, title), fMask(mask), fWithSoftMask(withSoftMask) {}
    bool ImageMatches(GOContentObject& object, std::vector<std::string>* names) const {
        return GOVImageFilterMask::ImageMatches(object, static_cast<unsigned long>(fMask), fWithSoftMask, names);
    }

    long fMask;
    bool fWithSoftMask;
};

// Reports images whose filters match the mask; with withSoftMask also images whose soft-mask
// image's filters match (the standards forbid a filter in any image data). Logs "Filters"
// (the filter names that matched, space separated).
class GOVCheckImageFilters : public GOVImageFilterVisitor<GOVContentCheck> {
public:
    GOVCheckImageFilters(long mask = 0, bool withSoftMask = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckImageFilters)
    void Visit(GOContentObject& object) override;
};

// Selects images whose filters match the mask; with withSoftMask also images whose soft-mask
// image's filters match.
class GOVSelectImageByFilterType : public GOVImageFilterVisitor<GOVContentSelect> {
public:
    GOVSelectImageByFilterType(long mask = 0, bool withSoftMask = false);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectImageByFilterType)
    bool Select(GOContentObject& object) override;
};

// Reports images of a kind whose compression ratio (size of the samples over the size of
// the stored data) fails the relation (GComparatorBase::Operator) to the threshold. Kinds:
// kAllImages, kJPXImages, kDCTImages. Logs "CompressionRatio".
class GOVCheckImageCompression : public GOVContentCheck {
public:
    enum ImageKind : long { kAllImages = 1, kJPXImages = 2, kDCTImages = 3 };

    GOVCheckImageCompression(long kind = kDCTImages, long op = 2, double threshold = 0);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckImageCompression)
    void Visit(GOContentObject& object) override;

    // The compression ratio of an image; 0 when its stored size is unknown or 0.
    static double CompressionRatio(GOImageInterface& image);

private:
    long fKind;
    long fOperator;
    double fThreshold;
};

// JPEG 2000 filters by quality step: 1 to 100 as they are (100 lossless), 0 and below the
// lowest quality, -1 lossless.
class GOVFilterQuality {
public:
    static GAJPXFilter GetJPXFilter(long quality);
};

// Recompresses the selected image XObjects. Four slots, each a filter and a flag, stand for
// the kinds of image: kColorSlot colour images, kGraySlot greyscale images, kOneBitSlot
// 1-bit images and image masks, kIndexedSlot indexed images. Indexed images whose slot is
// off take the colour or grey slot of their base space only when its filter is lossless
// (Flate, LZW, RunLength, CCITT, JPEG 2000 at quality 100), so that no lossy filter changes
// their colour indices. An image whose slot is
// off, or whose slot holds the empty filter, or that is already compressed with the slot's
// kind of filter, is left alone. The samples are decoded and encoded again with the slot's
// filter, with the extra encoding filter (an ASCII filter, or the empty filter) on top.
// JPEG 2000 samples come back as 8 bits per component and get a colour space by their
// number of components when they have none. An image that cannot be decoded (CCITT, JBIG2,
// broken data), a CMYK JPEG image, and an image the filter cannot encode (JPEG of other than
// 8 bits, CCITT of other than 1-bit images) are failures: logged, and the image is left as
// it was. Inline images are
// passed over. Changes log "OldFilters", "NewFilters", "OldSize" and "NewSize" (bytes stored).
class GOVChangeImageCompression : public GOVImageStreamChange {
public:
    enum Slot : int { kColorSlot = 0, kGraySlot = 1, kOneBitSlot = 2, kIndexedSlot = 3 };

    GOVChangeImageCompression(const GAFilter& color = GAFilter(), const GAFilter& gray = GAFilter(),
                              const GAFilter& oneBit = GAFilter(), const GAFilter& indexed = GAFilter(),
                              const GAFilter& encoding = GAFilter(), bool colorOn = false, bool grayOn = false,
                              bool oneBitOn = false, bool indexedOn = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVChangeImageCompression)

    const GAFilter& GetFilter(int slot) const { return fFilters[slot]; }
    bool GetSlotOn(int slot) const { return fOn[slot]; }
    const GAFilter& GetEncodingFilter() const { return fEncoding; }
    // The slot of an image.
    static int SlotOf(const GOImageInterface& image);
    // Whether the filter gives back every sample value as it was.
    static bool IsLossless(const GAFilter& filter);

protected:
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;
    void ChangeImage(GOImageXObject& image, QPDFObjectHandle stream) override;

private:
    GAFilter fFilters[4];
    GAFilter fEncoding;
    bool fOn[4];
};
