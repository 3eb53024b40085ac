/*
 * Judges images by the filters they are stored with or by how far they are compressed, and
 * recompresses them. The filter check and the selection share GOVImageFilterMask, which turns
 * filter names into bits and compares them with a mask; the ratio check uses the same mask to
 * narrow itself to JPEG or JPEG 2000. The change sorts each image into one of four slots (colour,
 * gray, one-bit, indexed), decodes it and encodes the samples with that slot's filter, adjusting
 * the dictionary to the new data. Its filters are saved as number arrays beside the ordinary
 * settings, so the writing and the reading function must agree on their layout.
 */
#include "GOVImageCompression.h"

#include <algorithm>

#include <qpdf/QPDFObjectHandle.hh>

#include "GAArray.h"
#include "GADoc.h"
#include "GAImageSupport.h"
#include "GAStream.h"
#include "GComparatorBase.h"
#include "GException.h"
#include "GOColor.h"
#include "GOImage.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVFixFailures.h"
#include "GOVImageVisitors.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {
// Gives the names in stream order with single spaces, such as "ASCII85Decode DCTDecode"; an image
// without filters gives an empty text.
std::string JoinFilters(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : " ") + name;
    return out;
}

// /Filter may be one name or an array of names. The order of the array is kept, which is the order
// of decoding, and the leading slash is cut off so that the names suit BitOf and KindFromName.
std::vector<std::string> FilterNamesOf(QPDFObjectHandle dict) {
    std::vector<std::string> out;
    QPDFObjectHandle filter = dict.getKey("/Filter");
    if (filter.isName())
        out.push_back(filter.getName().substr(1));
    else if (filter.isArray())
        for (int i = 0; i < filter.getArrayNItems(); ++i)
            if (filter.getArrayItem(i).isName()) out.push_back(filter.getArrayItem(i).getName().substr(1));
    return out;
}

// Filters are stored as arrays: kind, five values and four flags.
GAArray FilterToArray(const GADoc& doc, const GAFilter& filter) {
    GAArray out(doc);
    out.AppendInteger(long(filter.GetKind()));
    for (int i = 0; i < 5; ++i) out.AppendInteger(filter.GetParam(i));
    for (int i = 0; i < 4; ++i) out.AppendInteger(filter.GetFlag(i) ? 1 : 0);
    return out;
}

// The inverse of FilterToArray: index 0 is the kind, 1 to 5 are the values, and 6 to 9 are the
// flags. A change to the layout must be made in both functions, and arrays already saved would
// then be misread.
GAFilter FilterFromArray(const GAArray& array) {
    long v[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Entries beyond the end of a short array stay 0, and those beyond the tenth are ignored.
    for (size_t i = 0; i < 10 && i < array.GetSize(); ++i) array.GetInteger(i, v[i]);
    switch (GAFilter::Kind(v[0])) {
        case GAFilter::kFlate:
            return GAFlateFilter(v[1], v[2], v[3], v[4]);
        case GAFilter::kASCII85:
            return GAASCII85Filter();
        case GAFilter::kASCIIHex:
            return GAASCIIHexFilter();
        case GAFilter::kRunLength:
            return GARunLengthFilter();
        case GAFilter::kDCT:
            return GADCTFilter(v[1], v[2], v[3], v[4], v[5]);
        case GAFilter::kJPX:
            return GAJPXFilter(v[1]);
        case GAFilter::kCCITT:
            // The constructor mixes values and flags, so the indexes jump: the first two flags (6,
            // 7) follow the first value, and the other two (8, 9) stand before the last.
            return GACCITTFilter(v[1], v[6] != 0, v[7] != 0, v[2], v[3], v[8] != 0, v[9] != 0, v[4]);
        default:
            return GAFilter();
    }
}

// Whether the image's soft-mask image (a stream) has filters that match the mask; gives its
// filter names.
bool SoftMaskMatches(const GOImageInterface& image, unsigned long mask, std::vector<std::string>* names) {
    QPDFObjectHandle smask = image.GetSMask();
    // An image without a soft-mask stream does not match, not even with mask 0, which asks for a
    // stream without filters.
    if (!smask.isStream()) return false;
    std::vector<std::string> filters;
    QPDFObjectHandle f = smask.getDict().getKey("/Filter");
    auto add = [&](QPDFObjectHandle n) {
        if (n.isName()) filters.push_back(n.getName().substr(1));
    };
    if (f.isArray())
        for (int i = 0; i < f.getArrayNItems(); ++i) add(f.getArrayItem(i));
    else
        add(f);
    // The names are handed out only on a match, so the caller's list stays as it was otherwise.
    if (!GOVImageFilterMask::Matches(filters, mask)) return false;
    if (names) *names = std::move(filters);
    return true;
}

// Gives null for a number of components without a device space, such as 2; the caller has to test
// for it before making a name of it.
const char* DeviceSpaceFor(int components) {
    return components == 1 ? "/DeviceGray" : components == 3 ? "/DeviceRGB" : components == 4 ? "/DeviceCMYK" : nullptr;
}
}  // namespace

// Filter-type masks --------------------------------------------------------------------------------

unsigned long GOVImageFilterMask::BitOf(const std::string& name) {
    // The bit of each filter kind, in the order of GAFilter::Kind (kNone first).
    static const unsigned long kBitOfKind[] = {kNoFilter,  kFlate, kLZW, kASCII85, kASCIIHex,
                                               kRunLength, kDCT,   kJPX, kCCITT,   kJBIG2};
    // The table is indexed by kind, so a new kind needs its bit at the same position. The
    // assertion notices a wrong length but not a changed order.
    static_assert(sizeof(kBitOfKind) / sizeof(kBitOfKind[0]) == GAFilter::kJBIG2 + 1, "one bit a filter kind");
    const long kind = long(GAFilter::KindFromName(GName(name)));
    if (kind > GAFilter::kNone && kind <= GAFilter::kJBIG2) return kBitOfKind[kind];
    // Crypt has no kind of its own in the table, so it is told by its name. Other unknown names
    // give no bit and therefore match no mask.
    return name == "Crypt" ? static_cast<unsigned long>(kCrypt) : 0UL;
}

// Mask 0 asks for images without filters. Otherwise one filter in the mask is enough, unless
// kFilterOnly is set, which requires each filter to be in it. For ASCII85Decode with DCTDecode,
// kDCT matches, while kDCT with kFilterOnly does not, because of the ASCII85 layer.
bool GOVImageFilterMask::Matches(const std::vector<std::string>& names, unsigned long mask) {
    // Masks come from signed long settings: where long has 64 bits, a negative value would bring
    // in set bits above the lower 32, and these are cut off here.
    mask &= 0xffffffffUL;
    if (mask == 0) return names.empty();
    if (names.empty()) return false;
    // kFilterOnly is a mode and not a filter, so it must not take part in the comparison. A mask
    // of kFilterOnly alone leaves no bits and matches nothing.
    const unsigned long bits = mask & ~static_cast<unsigned long>(kFilterOnly);
    if (mask & kFilterOnly)
        return std::all_of(names.begin(), names.end(), [&](const std::string& n) { return (BitOf(n) & bits) != 0; });
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return (BitOf(n) & bits) != 0; });
}

bool GOVImageFilterMask::ImageMatches(GOContentObject& object, unsigned long mask, bool withSoftMask,
                                      std::vector<std::string>* names) {
    // The class bits sort out other objects before the costlier cast.
    if (!object.GetObjectType().Intersects(GOImageInterface::GetClassType())) return false;
    auto* image = dynamic_cast<GOImageInterface*>(&object);
    if (!image) return false;
    std::vector<std::string> own = image->GetFilters();
    if (Matches(own, mask)) {
        if (names) *names = std::move(own);
        return true;
    }
    // The soft mask is asked only when the image's own filters do not match, so names holds the
    // filters of whichever of the two matched first.
    return withSoftMask && SoftMaskMatches(*image, mask, names);
}

// GOVCheckImageFilters ----------------------------------------------------------------------------

GOVCheckImageFilters::GOVCheckImageFilters(long mask, bool withSoftMask)
    : GOVImageFilterVisitor(kGOVActionCheckImageFilters, kStrTitleCheckImageFilters, mask, withSoftMask) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckImageFilters, kStrImageFilters, "Filters")

void GOVCheckImageFilters::Visit(GOContentObject& object) {
    std::vector<std::string> names;
    // The logged names may be those of the soft mask, when that is what matched.
    if (!ImageMatches(object, &names)) return;
    GrNamedValues values;
    GrSetNamedValue(values, "Filters", GrValue(GString(JoinFilters(names))));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckImageFilters, GOVField<&GOVCheckImageFilters::fMask>(1, nullptr),
                          GOVField<&GOVCheckImageFilters::fWithSoftMask>(2, nullptr))

// GOVSelectImageByFilterType ----------------------------------------------------------------------

GOVSelectImageByFilterType::GOVSelectImageByFilterType(long mask, bool withSoftMask)
    : GOVImageFilterVisitor(kGOVActionSelectImageByFilterType, kStrTitleSelectImageByFilterType, mask, withSoftMask) {}

bool GOVSelectImageByFilterType::Select(GOContentObject& object) {
    return ImageMatches(object, nullptr);
}

GOV_DEFINE_SETTINGS_TABLE(GOVSelectImageByFilterType, GOVField<&GOVSelectImageByFilterType::fMask>(1, nullptr),
                          GOVField<&GOVSelectImageByFilterType::fWithSoftMask>(2, nullptr))

// GOVCheckImageCompression ------------------------------------------------------------------------

GOVCheckImageCompression::GOVCheckImageCompression(long kind, long op, double threshold)
    : GOVContentCheck(kGOVActionCheckImageCompression, 1, kStrTitleCheckImageCompression),
      fKind(kind),
      fOperator(op),
      fThreshold(threshold) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckImageCompression, kStrImageCompressionRatio, "CompressionRatio")

double GOVCheckImageCompression::CompressionRatio(GOImageInterface& image) {
    double stored = 0;
    if (auto* xobject = dynamic_cast<GOImageXObject*>(&image)) {
        QPDFObjectHandle length = xobject->GetImageDict().getKey("/Length");
        // The data are fetched only when the dictionary has no integer /Length.
        stored = length.isInteger() ? double(length.getIntValue())
                                    : double(xobject->GetStream().getRawStreamData()->getSize());
    } else if (auto* inlineImage = dynamic_cast<GOInlineImage*>(&image)) {
        stored = double(inlineImage->GetData().size());
    }
    // Avoids dividing by zero for empty data; Visit passes over an image with ratio 0.
    if (!(stored > 0)) return 0;
    int components = 1;
    if (!image.IsImageMask() && image.GetColorSpace())
        components = std::max(1, image.GetColorSpace()->GetNumComponents());
    // JPEG 2000 images may leave out the bit depth, as their data carry it; 8 is assumed then.
    long bits = image.GetBitsPerComponent();
    if (bits <= 0) bits = 8;
    const double samples = (double(image.GetWidth()) * components * double(bits) + 7) / 8 * double(image.GetHeight());
    return samples / stored;
}

void GOVCheckImageCompression::Visit(GOContentObject& object) {
    if (!object.GetObjectType().Intersects(GOImageInterface::GetClassType())) return;
    auto* image = dynamic_cast<GOImageInterface*>(&object);
    if (!image) return;
    const std::vector<std::string> names = image->GetFilters();
    // For kAllImages the bits are 0, which Matches would take as a demand for no filters, so the
    // call below is made only when there are bits.
    const unsigned long bits = fKind == kDCTImages   ? static_cast<unsigned long>(GOVImageFilterMask::kDCT)
                               : fKind == kJPXImages ? static_cast<unsigned long>(GOVImageFilterMask::kJPX)
                                                     : 0UL;
    if (bits && !GOVImageFilterMask::Matches(names, bits)) return;
    // A kind outside the three known ones reports nothing instead of falling back to all images.
    if (fKind != kAllImages && fKind != kDCTImages && fKind != kJPXImages) return;
    const double ratio = CompressionRatio(*image);
    // An image is passed over when it has no ratio or when Compare gives true, and logged
    // otherwise.
    if (!(ratio > 0) || GComparatorBase::Compare(ratio, fOperator, fThreshold)) return;
    GrNamedValues values;
    GrSetNamedValue(values, "CompressionRatio", GrValue(ratio));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckImageCompression, GOVField<&GOVCheckImageCompression::fKind>(1, nullptr),
                          GOVField<&GOVCheckImageCompression::fOperator>(2, nullptr),
                          GOVField<&GOVCheckImageCompression::fThreshold>(3, nullptr))

// GOVFilterQuality --------------------------------------------------------------------------------

GAJPXFilter GOVFilterQuality::GetJPXFilter(long quality) {
    // Quality -1 stands for 100, which IsLossless counts as lossless. Other values are brought
    // into 1 to 100: 0 becomes 1, and 250 becomes 100.
    if (quality == -1) return GAJPXFilter(100);
    return GAJPXFilter(std::min(100L, std::max(1L, quality)));
}

// GOVChangeImageCompression -----------------------------------------------------------------------

GOVChangeImageCompression::GOVChangeImageCompression(const GAFilter& color, const GAFilter& gray,
                                                     const GAFilter& oneBit, const GAFilter& indexed,
                                                     const GAFilter& encoding, bool colorOn, bool grayOn, bool oneBitOn,
                                                     bool indexedOn)
    : GOVImageStreamChange(kGOVActionChangeImageCompression, kStrTitleChangeImageCompression, kStrImageNotRecompressed),
      fFilters{color, gray, oneBit, indexed},
      fEncoding(encoding),
      fOn{colorOn, grayOn, oneBitOn, indexedOn} {}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangeImageCompression, kStrImageRecompressed, "OldFilters", "NewFilters", "OldSize",
                             "NewSize")

bool GOVChangeImageCompression::IsLossless(const GAFilter& filter) {
    // Decides whether an indexed image may borrow another slot's filter. DCT falls under the
    // default, and so do the ASCII filters, which do not compress.
    switch (filter.GetKind()) {
        case GAFilter::kFlate:
        case GAFilter::kLZW:
        case GAFilter::kRunLength:
        case GAFilter::kCCITT:
            return true;
        case GAFilter::kJPX:
            // The first value of a JPX filter is its quality, so only 100 counts as lossless.
            return filter.GetParam(0) >= 100;
        default:
            return false;
    }
}

int GOVChangeImageCompression::SlotOf(const GOImageInterface& image) {
    const auto& cs = image.GetColorSpace();
    // Indexed is tested before the type, so an indexed image goes to its own slot even if it has
    // one bit or a gray palette.
    if (!image.IsImageMask() && cs && cs->GetFamily() == GOColorSpaceResource::eIndexed) return kIndexedSlot;
    switch (GOVSelectImageType::ImageTypeOf(image)) {
        case GOVSelectImageType::kOneBit:
            return kOneBitSlot;
        case GOVSelectImageType::kGray:
            return kGraySlot;
        default:
            return kColorSlot;
    }
}

// Runs from the choice of a slot through decoding and encoding to the log entry. An image whose
// slot is off or has no filter is left alone without a log entry.
void GOVChangeImageCompression::ChangeImage(GOImageXObject& image, QPDFObjectHandle stream) {
    int slot = SlotOf(image);
    // Indexed images without a slot of their own take their kind's filter when it keeps
    // every sample value.
    if (slot == kIndexedSlot && !fOn[slot]) {
        // Samples of an indexed image are positions in a palette, so a lossy filter that turns 17
        // into 18 could pick an unrelated colour. With a lossy filter the slot stays the indexed
        // one, which is off, and the next test ends the method.
        const int kindSlot =
            GOVSelectImageType::ImageTypeOf(image) == GOVSelectImageType::kGray ? kGraySlot : kColorSlot;
        if (IsLossless(fFilters[kindSlot])) slot = kindSlot;
    }
    const GAFilter& filter = fFilters[slot];
    if (!fOn[slot] || filter.IsEmpty()) return;
    const std::vector<std::string> oldNames = FilterNamesOf(stream.getDict());
    // An image that already has the wanted kind anywhere in its filters is skipped, whatever the
    // quality or other parameters, so a JPEG is not encoded as JPEG a second time. An image
    // without filters passes and gets compressed.
    const bool sameKind = std::any_of(oldNames.begin(), oldNames.end(), [&](const std::string& n) {
        return GAFilter::KindFromName(GName(n)) == filter.GetKind();
    });
    if (sameKind) return;
    long oldSize = 0, newSize = 0;
    const bool rewritten = TryRewrite([&] {
        GADoc doc = GADoc::FromQPDF(stream.getOwningQPDF());
        GAStream gaStream{GAObject(doc, stream)};
        // Has to be read before SetData replaces the data.
        oldSize = long(stream.getRawStreamData()->getSize());
        GAImageSamples decoded = GAImageSupport::DecodeImage(gaStream);
        const GAImageGeometry& g = decoded.geometry;
        // Encoded data can carry dimensions of their own that differ from the dictionary's.
        // Samples of another size, or too few of them, would give a skewed or incomplete picture.
        if (g.width != image.GetWidth() || g.height != image.GetHeight() ||
            decoded.samples.GetSize() < g.GetDataSize()) {
            Fail(GString("the image data do not fill the image"));
            return false;
        }
        const bool wasDCT = std::any_of(oldNames.begin(), oldNames.end(), [](const std::string& n) {
            return GAFilter::KindFromName(GName(n)) == GAFilter::kDCT;
        });
        // CMYK JPEG data are often stored inverted with only a marker saying so, which the
        // decoded samples would lose.
        if (wasDCT && g.components == 4) {
            Fail(GString("CMYK JPEG images are not recompressed"));
            return false;
        }
        QPDFObjectHandle dict = stream.getDict();
        // The dictionary as it will describe the new data; restored when encoding fails.
        QPDFObjectHandle saved = dict.shallowCopy();
        const bool wasJPX = std::any_of(oldNames.begin(), oldNames.end(), [](const std::string& n) {
            return GAFilter::KindFromName(GName(n)) == GAFilter::kJPX;
        });
        // JPEG 2000 data describe their own depth and colour space, and the dictionary may leave
        // these out. Once the samples are stored with another filter, the dictionary has to state
        // them.
        if (wasJPX) {
            dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(g.bitsPerComponent));
            // The entry refers to a soft mask inside JPEG 2000 data and has no meaning for the new
            // filter.
            dict.removeKey("/SMaskInData");
            // An existing colour space is kept, and an image mask must not have one.
            if (!dict.hasKey("/ColorSpace") && !dict.hasKey("/ImageMask")) {
                const char* space = DeviceSpaceFor(g.components);
                if (!space) {
                    Fail(GString("the JPEG 2000 image has no colour space for its components"));
                    return false;
                }
                dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName(space));
            }
        }
        GAFilterTable filters;
        // Filters are listed in the order of decoding, so the encoding comes first: with ASCII85
        // and Flate, a reader undoes ASCII85 and then Flate.
        if (!fEncoding.IsEmpty()) filters.push_back(fEncoding);
        filters.push_back(filter);
        try {
            // Surplus bytes after the picture are cut off: if the geometry asks for 15000 bytes
            // and 15010 were decoded, the last 10 are dropped.
            gaStream.SetData(GBuffer(decoded.samples.Str().substr(0, g.GetDataSize())), filters);
        } catch (...) {
            // Entries added since the copy have to go before the old ones return. /Length is left
            // out of both loops because it belongs to the stream's data and not to the description
            // of the image.
            for (const std::string& key : dict.getKeys())
                if (key != "/Length") dict.removeKey(key);
            for (const std::string& key : saved.getKeys())
                if (key != "/Length") dict.replaceKey(key, saved.getKey(key));
            // Passed on so that the error leaves the function given to TryRewrite instead of
            // looking like a finished rewrite.
            throw;
        }
        newSize = long(stream.getRawStreamData()->getSize());
        doc.SetDirty();
        return true;
    });
    if (!rewritten) return;
    GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    GrNamedValues values;
    GrSetNamedValue(values, "OldFilters", GrValue(GString(JoinFilters(oldNames))));
    // Read from the dictionary after the rewrite, so an encoding layer appears here as well.
    GrSetNamedValue(values, "NewFilters", GrValue(GString(JoinFilters(FilterNamesOf(stream.getDict())))));
    GrSetNamedValue(values, "OldSize", GrValue(oldSize));
    // The sizes are logged but not compared, so the new data are kept even when they are larger.
    GrSetNamedValue(values, "NewSize", GrValue(newSize));
    LogCurrentObject(values);
}

// Slot i has its switch under key i + 6 and its filter under key i + 1, which leaves key 5 for the
// encoding: the gray slot (1) uses 7 and 2.
GOV_DEFINE_SETTINGS_TABLE(GOVChangeImageCompression, GOVElement<&GOVChangeImageCompression::fOn, 0>(6, nullptr),
                          GOVElement<&GOVChangeImageCompression::fOn, 1>(7, nullptr),
                          GOVElement<&GOVChangeImageCompression::fOn, 2>(8, nullptr),
                          GOVElement<&GOVChangeImageCompression::fOn, 3>(9, nullptr))

// The filters of the four slots (keys 1 to 4) and the encoding filter (key 5) are stored
// beside the rows of the table, each as an array of numbers.
void GOVChangeImageCompression::SaveSelf(GOVisitorSettings& s) const {
    GOVDefaultChange::SaveSelf(s);
    // The arrays are created in the document that owns the settings dictionary they are put into.
    const GADoc doc = s.GetDict().GetDoc();
    for (int i = 0; i < 4; ++i) s.GetDict().Put(GAKey(long(i + 1)), FilterToArray(doc, fFilters[i]));
    s.GetDict().Put(GAKey(5L), FilterToArray(doc, fEncoding));
}

// A filter whose key is missing or holds no array keeps the value it had before loading.
void GOVChangeImageCompression::LoadSelf(const GOVisitorSettings& s) {
    GOVDefaultChange::LoadSelf(s);
    GAArray array;
    for (int i = 0; i < 4; ++i)
        if (s.GetDict().GetArray(GAKey(long(i + 1)), array)) fFilters[i] = FilterFromArray(array);
    if (s.GetDict().GetArray(GAKey(5L), array)) fEncoding = FilterFromArray(array);
}
