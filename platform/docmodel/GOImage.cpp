/*
 * Reads the properties of images drawn in page content and edits inline image dictionaries. The
 * shared getters ask the virtual GetImageDict each time, so one implementation serves both image
 * XObjects and inline images. An inline image keeps two forms of its dictionary: the entries as
 * written, and a copy with expanded keys and names that the getters read. The copy is rebuilt from
 * the entries, so a change has to go into the entries first. Placement comes from the matrix
 * applied to the unit square, not from the pixel size.
 */
#include "GOImage.h"

#include <cmath>

#include "GOContentPDF.h"

using namespace GOContentPDF;

namespace {

// Inline-image abbreviations of keys and of filter and colour-space names.
std::string ExpandKey(const std::string& k) {
    // Kept apart from the table of names because the same letter differs by position: "I" is
    // Interpolate as a key but Indexed as a value.
    static const std::pair<const char*, const char*> map[] = {{"BPC", "BitsPerComponent"},
                                                              {"CS", "ColorSpace"},
                                                              {"D", "Decode"},
                                                              {"DP", "DecodeParms"},
                                                              {"F", "Filter"},
                                                              {"H", "Height"},
                                                              {"IM", "ImageMask"},
                                                              {"I", "Interpolate"},
                                                              {"W", "Width"},
                                                              {"L", "Length"}};
    for (const auto& m : map)
        if (k == m.first) return m.second;
    // Full names and unknown keys pass unchanged, so expanding twice does no harm.
    return k;
}
std::string ExpandName(const std::string& n) {
    static const std::pair<const char*, const char*> map[] = {
        {"AHx", "ASCIIHexDecode"}, {"A85", "ASCII85Decode"},  {"LZW", "LZWDecode"}, {"Fl", "FlateDecode"},
        {"RL", "RunLengthDecode"}, {"CCF", "CCITTFaxDecode"}, {"DCT", "DCTDecode"}, {"G", "DeviceGray"},
        {"RGB", "DeviceRGB"},      {"CMYK", "DeviceCMYK"},    {"I", "Indexed"}};
    for (const auto& m : map)
        if (n == m.first) return m.second;
    return n;
}
// Recurses through arrays and builds new ones, which leaves the written entry untouched: [/I /RGB
// 1 ...] becomes [/Indexed /DeviceRGB 1 ...]. Other values, dictionaries among them, are returned
// as they are.
QPDFObjectHandle ExpandValue(QPDFObjectHandle v) {
    if (v.isName()) return QPDFObjectHandle::newName("/" + ExpandName(StripSlash(v.getName())));
    if (v.isArray()) {
        auto a = QPDFObjectHandle::newArray();
        for (int i = 0; i < v.getArrayNItems(); ++i) a.appendItem(ExpandValue(v.getArrayItem(i)));
        return a;
    }
    return v;
}
}  // namespace

GOObjectType GOImageInterface::GetClassType() {
    using namespace GOClassBits;
    return Type(kImageXObject | kInlineImage);
}

long GOImageInterface::GetWidth() const {
    auto v = GetImageDict().getKey("/Width");
    // A missing or non-numeric width gives 0, and a real number loses its fraction.
    return v.isNumber() ? long(v.getNumericValue()) : 0;
}
long GOImageInterface::GetHeight() const {
    auto v = GetImageDict().getKey("/Height");
    return v.isNumber() ? long(v.getNumericValue()) : 0;
}
bool GOImageInterface::IsImageMask() const {
    auto v = GetImageDict().getKey("/ImageMask");
    return v.isBool() && v.getBoolValue();
}
long GOImageInterface::GetBitsPerComponent() const {
    // Asked first, since a mask has one bit per sample whether or not its dictionary says so.
    if (IsImageMask()) return 1;
    auto v = GetImageDict().getKey("/BitsPerComponent");
    return v.isNumber() ? long(v.getNumericValue()) : 0;
}
std::vector<std::string> GOImageInterface::GetFilters() const {
    // A single name and an array of names both end up as a list; array items that are not names
    // are left out, and no filter gives an empty list.
    std::vector<std::string> out;
    auto f = GetImageDict().getKey("/Filter");
    if (f.isName())
        out.push_back(StripSlash(f.getName()));
    else if (f.isArray())
        for (int i = 0; i < f.getArrayNItems(); ++i)
            if (f.getArrayItem(i).isName()) out.push_back(StripSlash(f.getArrayItem(i).getName()));
    return out;
}
QPDFObjectHandle GOImageInterface::GetSMask() const {
    // The library returns a null object for a missing key, so callers test for null.
    return GetImageDict().getKey("/SMask");
}
QPDFObjectHandle GOImageInterface::GetMask() const {
    return GetImageDict().getKey("/Mask");
}
bool GOImageInterface::GetInterpolate() const {
    auto v = GetImageDict().getKey("/Interpolate");
    return v.isBool() && v.getBoolValue();
}
std::string GOImageInterface::GetIntent() const {
    auto v = GetImageDict().getKey("/Intent");
    // Without an intent of its own the image takes the one of the graphics state it was drawn
    // with.
    return v.isName() ? StripSlash(v.getName()) : GetGraphicState().GetRenderingIntent();
}
QPDFObjectHandle GOImageInterface::GetOwnOptionalContent() const {
    return GetImageDict().getKey("/OC");
}

void GOImageInterface::GetResolution(double& xppi, double& yppi) const {
    const GMatrix m = GetMatrix() * GetContentToPageMatrix();
    // The lengths of the image's x and y axes on the page, in inches.
    const double xlen = std::sqrt(m.a * m.a + m.b * m.b) / 72.0;
    // With the 72 units of an inch, an image 600 pixels wide drawn 144 units wide spans 2 inches
    // and has 300 ppi.
    const double ylen = std::sqrt(m.c * m.c + m.d * m.d) / 72.0;
    // An axis squeezed to no length gives 0 instead of a division by zero.
    xppi = xlen > 0 ? double(GetWidth()) / xlen : 0;
    yppi = ylen > 0 ? double(GetHeight()) / ylen : 0;
}

void GOImageInterface::GetQuad(GQuadPoint& quad) const {
    const GMatrix& m = GetMatrix();
    // The corners go round the unit square from its origin, so neighbours in the array share an
    // edge even when the matrix turns or skews the image.
    quad.p[0] = m.Transform(GPoint(0, 0));
    quad.p[1] = m.Transform(GPoint(1, 0));
    quad.p[2] = m.Transform(GPoint(1, 1));
    quad.p[3] = m.Transform(GPoint(0, 1));
}

GRect GOImageInterface::ComputeContentBox(bool& empty) const {
    empty = false;
    return GetMatrix().Transform(GRect(0, 0, 1, 1));
}

GOImageXObject::GOImageXObject(const GOGraphicState& state, QPDFObjectHandle stream, const std::string& resourceName)
    : GOImageInterface(state), fStream(stream), fName(resourceName) {}

GOInlineImage::GOInlineImage(const GOGraphicState& state, std::vector<std::pair<std::string, QPDFObjectHandle>> entries,
                             std::string data)
    : GOImageInterface(state), fEntries(std::move(entries)), fData(std::move(data)) {
    // Reads fEntries, as the parameter has been moved from. When two keys expand to the same name,
    // such as W and Width, the later entry wins.
    fDict = QPDFObjectHandle::newDictionary();
    for (auto& e : fEntries) fDict.replaceKey("/" + ExpandKey(StripSlash(e.first)), ExpandValue(e.second));
}

void GOInlineImage::SetEntry(const std::string& key, QPDFObjectHandle value) {
    const bool remove = !value.isInitialized() || value.isNull();
    // Both sides are compared expanded, so "Width" finds an entry written as "W".
    const std::string full = ExpandKey(key);
    bool found = false;
    for (auto it = fEntries.begin(); it != fEntries.end();) {
        if (ExpandKey(StripSlash(it->first)) != full) {
            ++it;
            continue;
        }
        // Only the first match survives a change; later duplicates go, as they would otherwise
        // override the new value when the dictionary is rebuilt.
        if (remove || found) {
            it = fEntries.erase(it);
            continue;
        }
        // The entry keeps its place and the spelling of its key.
        it->second = value;
        found = true;
        ++it;
    }
    if (!remove && !found) fEntries.emplace_back(key, value);
    // Built anew so that removed keys vanish too. A handle taken from GetImageDict earlier still
    // refers to the former dictionary.
    fDict = QPDFObjectHandle::newDictionary();
    for (auto& e : fEntries) fDict.replaceKey("/" + ExpandKey(StripSlash(e.first)), ExpandValue(e.second));
    Changed();
}
