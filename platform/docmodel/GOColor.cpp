/*
 * Reads PDF colour space objects into GOColorSpaceResource, and gives them default colours,
 * comparison and short names. Create hands out shared device spaces for device names and sends
 * other objects through GOColorSpaceFactory to Parse. Parse calls the factory again, one level
 * deeper, for base, alternate and process spaces, so a space owns a small tree of spaces.
 * GOColorSpec pairs a space with component values and possibly a pattern, which then refines the
 * family it reports. Damage in a required part throws, while a bad optional part is replaced or
 * dropped.
 */
#include "GOColor.h"
#include "GAStreamLimits.h"

#include <cmath>

#include <qpdf/QPDF.hh>

#include "GException.h"
#include "GOColorFunction.h"
#include "GOContentErrors.h"
#include "GOContentPDF.h"

using namespace GOContentPDF;

namespace {
// The outermost space has depth 0, so depth 8 is still read and depth 9 throws. This also ends the
// recursion for a space that refers to itself.
constexpr int kMaxColourNesting = 8;

[[noreturn]] void Bad(const std::string& what) {
    throw GOContentError(kGOErrBadColorSpace, what);
}
}  // namespace

// The creation of nested spaces goes through this helper so that the depth limit holds.
class GOColorSpaceFactory {
public:
    // Parse only appends to or fills in members, so it needs the fresh object made here. If it
    // throws, the half-filled space is discarded and no caller sees it.
    static std::shared_ptr<GOColorSpaceResource> Make(QPDFObjectHandle object, int depth) {
        if (depth > kMaxColourNesting) Bad("nesting too deep");
        auto cs = std::make_shared<GOColorSpaceResource>();
        cs->Parse(object, depth);
        return cs;
    }
};

namespace {
// Goes to the factory directly, because Create would call the GetDevice function whose static is
// still being initialised.
std::shared_ptr<GOColorSpaceResource> MakeDevice(const char* name) {
    return GOColorSpaceFactory::Make(QPDFObjectHandle::newName(std::string("/") + name), 0);
}
}  // namespace

// The static is built on the first call, and later calls return the same pointer. The RGB and CMYK
// versions work alike.
std::shared_ptr<GOColorSpaceResource> GOColorSpaceResource::GetDeviceGray() {
    static const auto s = MakeDevice("DeviceGray");
    return s;
}
std::shared_ptr<GOColorSpaceResource> GOColorSpaceResource::GetDeviceRGB() {
    static const auto s = MakeDevice("DeviceRGB");
    return s;
}
std::shared_ptr<GOColorSpaceResource> GOColorSpaceResource::GetDeviceCMYK() {
    static const auto s = MakeDevice("DeviceCMYK");
    return s;
}

// The short names G, RGB and CMYK give the same shared spaces as the full names. Other names, such
// as Pattern, are left to Parse, which throws for those it does not know.
std::shared_ptr<GOColorSpaceResource> GOColorSpaceResource::Create(QPDFObjectHandle object) {
    if (object.isName()) {
        const std::string n = StripSlash(object.getName());
        // Device spaces are process-wide.
        if (n == "DeviceGray" || n == "G") return GetDeviceGray();
        if (n == "DeviceRGB" || n == "RGB") return GetDeviceRGB();
        if (n == "DeviceCMYK" || n == "CMYK") return GetDeviceCMYK();
    }
    return GRunAsGException(kGOErrBadColorSpace, [&] { return GOColorSpaceFactory::Make(object, 0); });
}

// Builds the array [/Separation name /DeviceCMYK function] and reads it back through Create, so
// the result is filled in like a space from a document. With /N 1 the function is linear from no
// ink to the given colour: for 0, 1, 0.2, 0 a tint of 0.5 gives 0, 0.5, 0.1, 0.
std::shared_ptr<GOColorSpaceResource> GOColorSpaceResource::CreateSeparation(const std::string& colorant, double c,
                                                                             double m, double y, double k) {
    auto fn = QPDFObjectHandle::newDictionary();
    fn.replaceKey("/FunctionType", QPDFObjectHandle::newInteger(2));
    fn.replaceKey("/Domain", QPDFObjectHandle::parse("[0 1]"));
    fn.replaceKey("/C0", QPDFObjectHandle::parse("[0 0 0 0]"));
    auto c1 = QPDFObjectHandle::newArray();
    // Values are written with at most four decimals, so 0.123456 is stored as 0.1235.
    for (double v : {c, m, y, k}) c1.appendItem(QPDFObjectHandle::newReal(v, 4));
    fn.replaceKey("/C1", c1);
    fn.replaceKey("/N", QPDFObjectHandle::newInteger(1));
    auto arr = QPDFObjectHandle::newArray();
    arr.appendItem(QPDFObjectHandle::newName("/Separation"));
    arr.appendItem(QPDFObjectHandle::newName("/" + colorant));
    arr.appendItem(QPDFObjectHandle::newName("/DeviceCMYK"));
    arr.appendItem(fn);
    return Create(arr);
}

// Finds the family name first, then reads the entries that family needs, and last fills in
// defaults for what is still empty. The order matters, as the final range default applies only
// where no branch has set a range.
void GOColorSpaceResource::Parse(QPDFObjectHandle object, int depth) {
    // The object is kept as it was given. For a bare profile stream GetObject therefore returns
    // the stream, not the array built around it below.
    fObject = object;
    std::string family;
    QPDFObjectHandle arr;
    if (object.isName())
        family = StripSlash(object.getName());
    else if (object.isArray() && object.getArrayNItems() >= 1 && object.getArrayItem(0).isName()) {
        arr = object;
        family = StripSlash(object.getArrayItem(0).getName());
    } else if (object.isStream() && object.getDict().getKey("/N").isInteger()) {
        // An ICC profile stream given where an [/ICCBased stream] array belongs: readers take
        // it for the ICC-based space it describes, and so is it judged.
        arr = QPDFObjectHandle::newArray({QPDFObjectHandle::newName("/ICCBased"), object});
        family = "ICCBased";
    } else
        Bad("not a colour space object");
    // Entries past the end, and all entries of a space given as a plain name, read as null. The
    // type checks in the branches thus cover missing entries too.
    auto item = [&arr](int i) {
        return arr.isArray() && i < arr.getArrayNItems() ? arr.getArrayItem(i) : QPDFObjectHandle::newNull();
    };
    // Gives each component the pair 0, 1, so three components yield 0 1 0 1 0 1.
    auto defaultRange = [this](int n) {
        fRange.clear();
        for (int i = 0; i < n; ++i) {
            fRange.push_back(0);
            fRange.push_back(1);
        }
    };
    if (family == "DeviceGray" || family == "G" || family == "CalGray") {
        fType = family == "CalGray" ? eCalGray : eDeviceGray;
        fComponents = 1;
    } else if (family == "DeviceRGB" || family == "RGB" || family == "CalRGB") {
        fType = family == "CalRGB" ? eCalRGB : eDeviceRGB;
        fComponents = 3;
    } else if (family == "DeviceCMYK" || family == "CMYK") {
        fType = eDeviceCMYK;
        fComponents = 4;
    } else if (family == "Lab") {
        fType = eLab;
        fComponents = 3;
    } else if (family == "ICCBased") {
        fType = eICCBased;
        fICCStream = item(1);
        if (!fICCStream.isStream()) Bad("ICCBased without profile stream");
        auto dict = fICCStream.getDict();
        auto n = dict.getKey("/N");
        fComponents = n.isInteger() ? int(n.getIntValue()) : 0;
        // The fallback choice below and the detailed short name treat everything but 1 and 3 as
        // CMYK, which holds because other counts stop here.
        if (fComponents != 1 && fComponents != 3 && fComponents != 4) Bad("ICCBased with invalid /N");
        if (dict.hasKey("/Alternate")) {
            // The alternate is optional, so a GException from it, also for nesting too deep, costs
            // only the alternate and not the whole space.
            try {
                fBase = GOColorSpaceFactory::Make(dict.getKey("/Alternate"), depth + 1);
            } catch (const GException&) {
                fBase = nullptr;
            }
        }
        // An alternate must take the same number of values as the profile. With /N 4 and a
        // DeviceRGB alternate, DeviceCMYK is used instead, so an ICC-based space always ends up
        // with a base.
        if (!fBase || fBase->GetNumComponents() != fComponents)
            fBase = fComponents == 1 ? GetDeviceGray() : fComponents == 3 ? GetDeviceRGB() : GetDeviceCMYK();
        fRange = Numbers(dict.getKey("/Range"));
        // A range needs a minimum and a maximum for each component, so /N 3 needs six numbers; any
        // other length is replaced as a whole.
        if (fRange.size() != size_t(2 * fComponents)) defaultRange(fComponents);
    } else if (family == "Indexed" || family == "I") {
        fType = eIndexed;
        fComponents = 1;
        // A missing base reads as null, for which the factory throws, so an Indexed space always
        // has a base.
        fBase = GOColorSpaceFactory::Make(item(1), depth + 1);
        if (fBase->GetType() == eIndexed || fBase->GetType() == eColoredPattern ||
            fBase->GetType() == eUncoloredPattern)
            Bad("Indexed over an Indexed or Pattern space");
        auto hival = item(2);
        if (!hival.isNumber()) Bad("Indexed without hival");
        // Indices are kept to one byte: 300 becomes 255 and -1 becomes 0.
        fHiVal = std::max(0, std::min(255, int(hival.getNumericValue())));
        auto lookup = item(3);
        if (lookup.isString())
            fLookup = lookup.getStringValue();
        else if (lookup.isStream()) {
            GADecodeStreamBounded(lookup, qpdf_dl_generalized, fLookup);
        }
        // The single component is an index and not a fraction, so its range runs from 0 to the
        // highest index.
        fRange = {0, double(fHiVal)};
    } else if (family == "Pattern") {
        // A plain /Pattern has no components, as the pattern brings its own colours. [/Pattern
        // /DeviceCMYK] is uncoloured and takes the four values of the underlying space.
        fComponents = 0;
        fType = eColoredPattern;
        if (arr.isArray() && arr.getArrayNItems() > 1) {
            fBase = GOColorSpaceFactory::Make(item(1), depth + 1);
            fType = eUncoloredPattern;
            fComponents = fBase->GetNumComponents();
        }
    } else if (family == "Separation") {
        fType = eSeparation;
        fComponents = 1;
        auto name = item(1);
        if (!name.isName()) Bad("Separation without colorant name");
        fColorants.push_back(StripSlash(name.getName()));
        fBase = GOColorSpaceFactory::Make(item(2), depth + 1);
        fTintTransform = item(3);
    } else if (family == "DeviceN") {
        fType = eDeviceN;
        auto names = item(1);
        if (!names.isArray() || names.getArrayNItems() == 0) Bad("DeviceN without colorants");
        // An entry that is not a name becomes an empty string instead of being skipped, so that
        // the position in fColorants stays the position of the component.
        for (int i = 0; i < names.getArrayNItems(); ++i)
            fColorants.push_back(names.getArrayItem(i).isName() ? StripSlash(names.getArrayItem(i).getName())
                                                                : std::string());
        fComponents = int(fColorants.size());
        fBase = GOColorSpaceFactory::Make(item(2), depth + 1);
        fTintTransform = item(3);
        // Stays null when the array has no fifth entry; GetColorantSpace checks for that.
        fAttributes = item(4);
        if (fAttributes.isDictionary() && fAttributes.hasKey("/Process")) {
            auto process = fAttributes.getKey("/Process");
            if (process.isDictionary() && process.hasKey("/ColorSpace")) {
                // The process space is extra information, so a GException while reading it leaves
                // it null and the DeviceN space remains usable.
                try {
                    fProcess = GOColorSpaceFactory::Make(process.getKey("/ColorSpace"), depth + 1);
                } catch (const GException&) {
                    fProcess = nullptr;
                }
            }
        }
    } else {
        Bad(family);
    }
    // Short names are stored in their full form, so callers of GetFamilyName need to compare with
    // one spelling only.
    fFamilyName = family == "G"      ? "DeviceGray"
                  : family == "RGB"  ? "DeviceRGB"
                  : family == "CMYK" ? "DeviceCMYK"
                  : family == "I"    ? "Indexed"
                                     : family;
    // The CIE-based families keep their parameters in a dictionary in the second entry. Without
    // one the defaults below apply, except for the white point, which stays empty.
    if (fType == eCalGray || fType == eCalRGB || fType == eLab) {
        auto dict = item(1);
        if (dict.isDictionary()) {
            fWhitePoint = Numbers(dict.getKey("/WhitePoint"));
            fBlackPoint = Numbers(dict.getKey("/BlackPoint"));
            fGamma = Numbers(dict.getKey("/Gamma"));
            // /Gamma is a single number in CalGray but an array in CalRGB; the number is stored as
            // a list of one.
            if (fGamma.empty() && dict.getKey("/Gamma").isNumber())
                fGamma.push_back(dict.getKey("/Gamma").getNumericValue());
            fMatrix = Numbers(dict.getKey("/Matrix"));
            if (fType == eLab) fRange = Numbers(dict.getKey("/Range"));
        }
        if (fBlackPoint.empty()) fBlackPoint = {0, 0, 0};
        if (fType == eLab) {
            if (fRange.size() != 4) fRange = {-100, 100, -100, 100};
            // /Range of a Lab space covers only a and b, so the fixed 0 to 100 of L is put in
            // front. The default becomes 0 100 -100 100 -100 100, and component i then has its
            // limits at 2i and 2i + 1 as in other families.
            fRange.insert(fRange.begin(), {0, 100});
        } else {
            if (fGamma.empty()) fGamma = fType == eCalGray ? std::vector<double>{1} : std::vector<double>{1, 1, 1};
            // The identity matrix passes the three components on unchanged as X, Y and Z.
            if (fType == eCalRGB && fMatrix.size() != 9) fMatrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        }
    }
    // Pattern spaces without components are left out and keep an empty range.
    if (fRange.empty() && fComponents > 0) defaultRange(fComponents);
}

// Reads the colorant's space anew on each call. Null stands for no attributes, no entry for this
// colorant, or an entry that cannot be read.
std::shared_ptr<GOColorSpaceResource> GOColorSpaceResource::GetColorantSpace(const std::string& colorant) const {
    if (!fAttributes.isDictionary()) return nullptr;
    auto colorants = fAttributes.getKey("/Colorants");
    if (!colorants.isDictionary() || !colorants.hasKey("/" + colorant)) return nullptr;
    try {
        // Depth 1 counts the space as nested in this one, as Parse does for the direct parts of an
        // outermost space.
        return GOColorSpaceFactory::Make(colorants.getKey("/" + colorant), 1);
    } catch (const GException&) {
        return nullptr;
    }
}

// Decodes the profile on each call, so callers that need it often should keep the result. A space
// without a profile gives an empty buffer, while a stream that fails to decode throws.
GBuffer GOColorSpaceResource::GetICCData() const {
    if (!fICCStream.isStream()) return GBuffer();
    try {
        std::string data;
        GADecodeStreamBounded(fICCStream, qpdf_dl_generalized, data);
        return GBuffer(std::move(data));
    } catch (...) {
        GRethrowAsGException(kGOErrBadColorSpace);
    }
}

// The result has one value per component, so it can go straight into a GOColorSpec. Additive
// spaces start at 0, while Separation and DeviceN start at 1, which is full colorant.
std::vector<double> GOColorSpaceResource::GetDefaultValue() const {
    switch (fType) {
        case eDeviceCMYK:
            return {0, 0, 0, 1};
        case eSeparation:
            return {1};
        case eDeviceN:
            return std::vector<double>(size_t(fComponents), 1.0);
        case eIndexed:
            return {0};
        case eLab: {
            // 0 for every component, within the a and b ranges.
            std::vector<double> v = {0, 0, 0};
            // Index 1 reads the limits of a from places 2 and 3, index 2 those of b from 4 and 5.
            // If a runs from 10 to 50, its default is 10, since 0 lies outside.
            for (int i = 1; i < 3 && fRange.size() >= 6; ++i)
                v[size_t(i)] = std::min(fRange[size_t(2 * i + 1)], std::max(fRange[size_t(2 * i)], 0.0));
            return v;
        }
        case eICCBased: {
            // Every component 0, or the nearest value within its range.
            std::vector<double> v;
            for (int i = 0; i < fComponents; ++i) {
                const double lo = fRange.size() > size_t(2 * i + 1) ? fRange[2 * i] : 0.0;
                const double hi = fRange.size() > size_t(2 * i + 1) ? fRange[2 * i + 1] : 1.0;
                v.push_back(std::min(hi, std::max(lo, 0.0)));
            }
            return v;
        }
        case eColoredPattern:
            return {};
        // Also covers uncoloured patterns, which get a zero for each component of their underlying
        // space.
        default:
            return std::vector<double>(size_t(fComponents), 0.0);
    }
}

bool GOColorSpaceResource::IsEqual(const GOColorSpaceResource& o) const {
    if (this == &o) return true;
    if (fType != o.fType) return false;
    // Device spaces are compared by type and not by pointer, because one nested in another space
    // is made by the factory and is not the shared instance.
    if (IsDevice()) return true;
    // Two indirect objects are equal only if they are the same object; copies with equal content
    // under different numbers differ.
    if (fObject.isIndirect() && o.fObject.isIndirect()) return fObject.getObjGen() == o.fObject.getObjGen();
    // The text of an indirect object is just its reference, such as 12 0 R, so a direct array
    // never equals an indirect one here, even with the same entries.
    return fObject.unparse() == o.fObject.unparse();
}

// A null space becomes DeviceGray before the default is asked for, so the spec then holds the
// single value 0.
GOColorSpec::GOColorSpec(std::shared_ptr<GOColorSpaceResource> space) : fSpace(std::move(space)) {
    if (!fSpace) fSpace = GOColorSpaceResource::GetDeviceGray();
    fValues = fSpace->GetDefaultValue();
}

// The values are kept as given, also when a null space is replaced by DeviceGray. Matching their
// number to the space is up to the caller.
GOColorSpec::GOColorSpec(std::shared_ptr<GOColorSpaceResource> space, std::vector<double> values)
    : fSpace(std::move(space)), fValues(std::move(values)) {
    if (!fSpace) fSpace = GOColorSpaceResource::GetDeviceGray();
}

// The space alone only tells whether a pattern has an underlying space, so a pattern that is set
// decides: type 2 is a shading, otherwise /PaintType tells coloured from uncoloured. Without a
// usable pattern or these keys the type of the space is returned.
GOColorSpaceResource::ColorSpaceType GOColorSpec::GetFamily() const {
    const auto t = fSpace->GetType();
    if ((t == GOColorSpaceResource::eColoredPattern || t == GOColorSpaceResource::eUncoloredPattern) &&
        fPattern.isInitialized() && (fPattern.isDictionary() || fPattern.isStream())) {
        // Tiling patterns are streams and shading patterns are dictionaries, so the keys are
        // looked up in either form.
        auto dict = fPattern.isStream() ? fPattern.getDict() : fPattern;
        auto pt = dict.getKey("/PatternType");
        if (pt.isInteger() && pt.getIntValue() == 2) return GOColorSpaceResource::eShadingPattern;
        auto paint = dict.getKey("/PaintType");
        if (paint.isInteger())
            return paint.getIntValue() == 2 ? GOColorSpaceResource::eUncoloredPattern
                                            : GOColorSpaceResource::eColoredPattern;
    }
    return t;
}

// Returns an uninitialised handle when there is no shading pattern, so callers must test
// isInitialized before use. A shading pattern that lacks /Shading gives a null object instead.
QPDFObjectHandle GOColorSpec::GetPatternShading() const {
    if (!fPattern.isInitialized() || !(fPattern.isDictionary() || fPattern.isStream())) return QPDFObjectHandle();
    auto dict = fPattern.isStream() ? fPattern.getDict() : fPattern;
    auto type = dict.getKey("/PatternType");
    if (!type.isInteger() || type.getIntValue() != 2) return QPDFObjectHandle();
    return dict.getKey("/Shading");
}

bool GOColorSpec::operator==(const GOColorSpec& o) const {
    if (!fSpace->IsEqual(*o.fSpace) || fValues.size() != o.fValues.size()) return false;
    // Values may differ by up to 1e-9, so 0.5 equals 0.5000000001 and rounding in a calculation
    // does not make two colours different.
    for (size_t i = 0; i < fValues.size(); ++i)
        if (std::fabs(fValues[i] - o.fValues[i]) > 1e-9) return false;
    if (fPattern.isInitialized() != o.fPattern.isInitialized()) return false;
    // The same indirect pattern is recognised by its number, and other pairs are compared as text.
    // The check above ensures that both handles are set or both are empty.
    if (fPattern.isInitialized() &&
        !(fPattern.isIndirect() && o.fPattern.isIndirect() && fPattern.getObjGen() == o.fPattern.getObjGen()) &&
        fPattern.unparse() != o.fPattern.unparse())
        return false;
    return true;
}

const char* const GOColorSpaceSupport::All = "All";

GString GOColorSpaceSupport::GetShortColorSpaceName(const GOColorSpaceResource& space, bool detail) {
    using T = GOColorSpaceResource;
    std::string name;
    switch (space.GetType()) {
        case T::eDeviceGray:
            name = "Gray";
            break;
        case T::eDeviceRGB:
            name = "RGB";
            break;
        case T::eDeviceCMYK:
            name = "CMYK";
            break;
        case T::eCalGray:
            name = "CalGray";
            break;
        case T::eCalRGB:
            name = "CalRGB";
            break;
        case T::eLab:
            name = "Lab";
            break;
        case T::eICCBased:
            name = "ICC";
            break;
        case T::eIndexed:
            name = "Indexed";
            break;
        case T::eSeparation:
            name = "Separation";
            break;
        case T::eDeviceN:
            name = "DeviceN";
            break;
        case T::eColoredPattern:
        case T::eUncoloredPattern:
        // Parse gives no space this type, as shading is told from the pattern by
        // GOColorSpec::GetFamily; it is listed so that the enum values for patterns share one
        // name.
        case T::eShadingPattern:
            name = "Pattern";
            break;
        default:
            name = "Unknown";
            break;
    }
    GString result(name);
    if (!detail) return result;
    switch (space.GetType()) {
        case T::eICCBased: {
            const int n = space.GetNumComponents();
            result += GString(n == 1 ? " (Gray)" : n == 3 ? " (RGB)" : " (CMYK)");
            break;
        }
        case T::eIndexed:
        case T::eUncoloredPattern:
            // The base is named without detail, which stops the recursion after one level: Indexed
            // over an ICC-based space gives "Indexed (ICC)".
            if (space.GetBaseSpace())
                result += GString(" (") + GetShortColorSpaceName(*space.GetBaseSpace(), false) + GString(")");
            break;
        case T::eSeparation:
        case T::eDeviceN: {
            std::string list;
            for (const auto& c : space.GetColorantNames()) list += (list.empty() ? "" : ", ") + c;
            result += GString(" (" + list + ")");
            break;
        }
        default:
            break;
    }
    return result;
}

// Evaluates the tint transform at tint 1, the full colorant. For a space from CreateSeparation
// with 0, 1, 0.2, 0 that returns the same four values. An ICC-based alternate with four components
// does not count as DeviceCMYK here.
bool GOColorSpaceSupport::GetAltCMYK(const GOColorSpaceResource& space, double cmyk[4]) {
    if (space.GetType() != GOColorSpaceResource::eSeparation || !space.GetAlternateSpace() ||
        space.GetAlternateSpace()->GetType() != GOColorSpaceResource::eDeviceCMYK)
        return false;
    std::vector<double> out;
    // The output array is written only after this check, so it keeps its old content whenever the
    // result is false.
    if (!GOColorFunction::Evaluate(space.GetTintTransform(), {1.0}, out) || out.size() < 4) return false;
    for (int i = 0; i < 4; ++i) cmyk[i] = out[size_t(i)];
    return true;
}
