/*
 * Converts single colours and 8-bit image samples between PDF colour spaces as an ordered list of
 * remap entries directs. A colour passes from Remap through Convert and ConvertValues to Express,
 * which reduces it to gray, RGB, CMYK or Lab; GCColorManipulation then takes that to the target.
 * Images go another way: RemapImageSpace picks the target space and ConvertImageSamples converts
 * the samples in one transform. Target spaces, ICC transforms and remapped colours are kept in the
 * converter between calls. Single-colour conversion throws on what it cannot do, while
 * ConvertImageSamples returns false.
 */
#include "GOVChangeColorRemapConvert.h"

#include <algorithm>
#include <cmath>

#include <lcms2.h>
#include <qpdf/QPDFObjectHandle.hh>

#include "GBuffer.h"
#include "GCColorManipulation.h"
#include "GCColorManipulationEnums.h"
#include "GException.h"
#include "GOColorFunction.h"
#include "GLookupTable.h"

namespace {
using E = GCColorManipulationEnums;
using T = GOColorSpaceResource;
// Depth counts from 0 and fails above 8, so nine nested spaces pass and the tenth throws. This
// ends the recursion for spaces whose alternate or base leads back to themselves.
constexpr int kMaxDepth = 8;

// Throws, so code after a call may rely on the checked condition, and Express can end in its
// default case without a return value.
[[noreturn]] void Fail(const std::string& reason) {
    throw GException(kGErrBadArgument, GString(reason));
}

// NaN and both infinities become 0, so plus infinity gives 0 and not 1.
double Clamp01(double v) {
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

// CIE 1976 L*a*b* of XYZ relative to the white point.
std::vector<double> XYZToLab(double x, double y, double z, const std::vector<double>& white) {
    // Cube root above 216/24389 (about 0.0089) and a straight line below it. The two meet at 6/29,
    // so dark colours show no step.
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    // A missing or non-positive white component falls back to its D50 value, which also rules out
    // a division by zero.
    const double xn = white.size() >= 3 && white[0] > 0 ? white[0] : 0.9642;
    const double yn = white.size() >= 3 && white[1] > 0 ? white[1] : 1.0;
    const double zn = white.size() >= 3 && white[2] > 0 ? white[2] : 0.8249;
    // Negative ratios count as 0. XYZ equal to the white point gives f = 1 three times, hence L =
    // 100 and a = b = 0.
    const double fx = f(std::max(0.0, x / xn)), fy = f(std::max(0.0, y / yn)), fz = f(std::max(0.0, z / zn));
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// Lets callers read past the end of a short value list: missing and non-finite components count as
// 0.
double Component(const std::vector<double>& v, size_t i) {
    return i < v.size() && std::isfinite(v[i]) ? v[i] : 0.0;
}

QPDFObjectHandle Reals(std::initializer_list<double> values) {
    auto a = QPDFObjectHandle::newArray();
    for (double v : values) a.appendItem(QPDFObjectHandle::newReal(v, 4));
    return a;
}

// Wraps the dictionary in the PDF array form [/Family dictionary] and lets Create build the space
// from it.
std::shared_ptr<GOColorSpaceResource> MakeCIESpace(const char* family, QPDFObjectHandle dict) {
    auto a = QPDFObjectHandle::newArray();
    a.appendItem(QPDFObjectHandle::newName(family));
    a.appendItem(dict);
    return GOColorSpaceResource::Create(a);
}

// Formats of doubles for Little CMS. Component counts other than 1, 3 and 4 give 0, which
// ExpressICC treats as a profile it cannot use.
uint32_t ICCInputFormat(int components) {
    static const std::pair<int, uint32_t> kFormats[] = {{1, TYPE_GRAY_DBL}, {3, TYPE_RGB_DBL}, {4, TYPE_CMYK_DBL}};
    return GLookup(kFormats, components, 0);
}
// The colour type a space's samples are in for the colour library (0: none of its types).
int32_t SampleType(const GOColorSpaceResource& space) {
    // ICC-based spaces are absent because their type depends on the component count, which callers
    // work out themselves.
    static const std::pair<long, int32_t> kSampleTypes[] = {
        {T::eDeviceGray, E::kColorGray}, {T::eCalGray, E::kColorGray},    {T::eDeviceRGB, E::kColorRGB},
        {T::eCalRGB, E::kColorRGB},      {T::eDeviceCMYK, E::kColorCMYK}, {T::eLab, E::kColorLab}};
    return GLookup(kSampleTypes, space.GetType(), 0);
}

}  // namespace

// Expects interleaved samples of one byte per component. On a false return out is left as it was,
// since the result is built in a separate string and swapped in last.
bool GOVColorRemapConverter::ConvertImageSamples(const GOColorSpaceResource& source, const std::string& samples,
                                                 const GOColorSpaceResource& target, std::string& out) {
    const GCColorManipulation& cm = GCColorManipulation::GetInstance();
    if (cm.GetLevelCMMEnabled(fCategory) != E::kStateOn || cm.GetLevelEngineType() == E::kEngineNoConversion)
        return false;
    const int32_t to = SampleType(target);
    int32_t from = 0;
    GBuffer embedded;
    bool useEmbedded = false;
    if (source.GetType() == T::eICCBased) {
        const int n = source.GetNumComponents();
        // Gray, RGB or CMYK is inferred from the component count; another count leaves 0 and is
        // refused below.
        from = n == 1 ? E::kColorGray : n == 3 ? E::kColorRGB : n == 4 ? E::kColorCMYK : 0;
        // The image's own profile, unless the settings override embedded source profiles.
        if (from && cm.GetLevelOverrideSourceProfiles(fCategory) != E::kStateOn) {
            embedded = source.GetICCData();
            // An ICC-based image without profile data is refused here and not treated as device
            // colour.
            if (!embedded.GetSize()) return false;
            useEmbedded = true;
        }
    } else if (source.IsDevice()) {
        // CalGray, CalRGB, Lab, Indexed and special sources match neither branch, so from stays 0
        // and the call returns false.
        from = SampleType(source);
    }
    if (!from || !to) return false;
    // The colour library builds (or finds) the transform under its lock and applies it.
    const size_t pixels = samples.size() / size_t(GCColorManipulation::ComponentCount(from));
    std::string converted(pixels * size_t(GCColorManipulation::ComponentCount(to)), '\0');
    if (!cm.ConvertSamplesInOneTransform(from, reinterpret_cast<const uint8_t*>(samples.data()), pixels, to,
                                         reinterpret_cast<uint8_t*>(&converted[0]), fCategory,
                                         useEmbedded ? &embedded : nullptr))
        return false;
    out.swap(converted);
    return true;
}

GOVColorRemapConverter::GOVColorRemapConverter(int32_t category) : fCategory(category) {}

// The converter owns the transforms in the map. Null entries stand for profiles that could not be
// used and have nothing to delete.
GOVColorRemapConverter::~GOVColorRemapConverter() {
    for (auto& entry : fICCTransforms)
        if (entry.second) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(entry.second));
}

// Builds a target space on first use and returns the same object afterwards. Codes without a case
// here, ICC-based and Separation among them, give null, which callers must check.
std::shared_ptr<GOColorSpaceResource> GOVColorRemapConverter::GetTargetSpace(long code) {
    auto it = fTargets.find(code);
    if (it != fTargets.end()) return it->second;
    std::shared_ptr<GOColorSpaceResource> space;
    switch (code) {
        case GOVColorRemapData::kDeviceGray:
            space = T::GetDeviceGray();
            break;
        case GOVColorRemapData::kDeviceRGB:
            space = T::GetDeviceRGB();
            break;
        case GOVColorRemapData::kDeviceCMYK:
            space = T::GetDeviceCMYK();
            break;
        case GOVColorRemapData::kCalGray: {
            auto d = QPDFObjectHandle::newDictionary();
            d.replaceKey("/WhitePoint", Reals({0.9505, 1.0, 1.089}));
            d.replaceKey("/Gamma", QPDFObjectHandle::newReal(2.2, 4));
            space = MakeCIESpace("/CalGray", d);
            break;
        }
        case GOVColorRemapData::kCalRGB: {
            auto d = QPDFObjectHandle::newDictionary();
            d.replaceKey("/WhitePoint", Reals({0.9505, 1.0, 1.089}));
            d.replaceKey("/Gamma", Reals({2.2, 2.2, 2.2}));
            // Three numbers per component: the XYZ of A, then B, then C. The X entries add up to
            // 0.9505, the Y entries to 1 and the Z entries to 1.089, so full RGB lands exactly on
            // the white point above.
            d.replaceKey("/Matrix", Reals({0.4124, 0.2126, 0.0193, 0.3576, 0.7152, 0.1192, 0.1805, 0.0722, 0.9505}));
            space = MakeCIESpace("/CalRGB", d);
            break;
        }
        case GOVColorRemapData::kLab: {
            auto d = QPDFObjectHandle::newDictionary();
            // D50, the white point that the Lab values from Little CMS refer to as well.
            d.replaceKey("/WhitePoint", Reals({0.9642, 1.0, 0.8249}));
            d.replaceKey("/Range", Reals({-128, 127, -128, 127}));
            space = MakeCIESpace("/Lab", d);
            break;
        }
        default:
            break;
    }
    if (space) fTargets[code] = space;
    return space;
}

// Takes the colour to Lab through the embedded profile, or to the alternate or device space when
// the profile is unusable. The return value says which of these out holds.
int32_t GOVColorRemapConverter::ExpressICC(const GOColorSpaceResource& space, const std::vector<double>& values,
                                           std::vector<double>& out, int depth) {
    const int n = space.GetNumComponents();
    QPDFObjectHandle stream = space.GetICCStream();
    void* transform = nullptr;
    const QPDFObjGen key = stream.isInitialized() ? stream.getObjGen() : QPDFObjGen();
    auto it = fICCTransforms.find(key);
    if (it != fICCTransforms.end()) {
        transform = it->second;
    } else {
        try {
            const GBuffer data = space.GetICCData();
            cmsHPROFILE source =
                data.GetSize() ? cmsOpenProfileFromMem(data.GetData(), cmsUInt32Number(data.GetSize())) : nullptr;
            const uint32_t format = ICCInputFormat(n);
            // The profile must have as many channels as the space has components, because the
            // transform reads that many doubles from the input array.
            if (source && format && cmsChannelsOf(cmsGetColorSpace(source)) == cmsUInt32Number(n)) {
                cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
                transform = cmsCreateTransform(source, format, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
                // The transform does not need its profiles once it is created, so both can be
                // closed at once.
                cmsCloseProfile(lab);
            }
            if (source) cmsCloseProfile(source);
        } catch (const std::exception&) {
            // An error while reading the profile counts as an unusable profile, so the colour
            // still gets the fallback below.
            transform = nullptr;
        }
        // Null is stored too, so a profile that failed once is not opened again for the next
        // colour.
        fICCTransforms[key] = transform;
    }
    if (!transform) {
        // The profile cannot be used: the alternate space, or the device space of as many components.
        if (space.GetAlternateSpace()) return Express(*space.GetAlternateSpace(), values, out, depth + 1);
        out.assign(values.begin(), values.end());
        // Makes the list fit the component count: missing values become 0 and surplus ones are cut
        // off.
        out.resize(size_t(std::max(n, 1)), 0.0);
        if (n == 1) return E::kColorGray;
        if (n == 3) return E::kColorRGB;
        if (n == 4) return E::kColorCMYK;
        Fail("ICC-based colour whose profile cannot be used");
    }
    std::vector<double> in(static_cast<size_t>(n), 0.0);
    // Little CMS takes CMYK doubles as percentages but gray and RGB as 0 to 1, so a CMYK value of
    // 0.5 is passed as 50.
    for (int i = 0; i < n; ++i) in[size_t(i)] = Clamp01(Component(values, size_t(i))) * (n == 4 ? 100.0 : 1.0);
    cmsCIELab lab;
    cmsDoTransform(static_cast<cmsHTRANSFORM>(transform), in.data(), &lab, 1);
    out = {lab.L, lab.a, lab.b};
    return E::kColorLab;
}

// Reduces a colour to device gray, RGB, CMYK or Lab. The returned type tells how to read out.
// Spaces defined through another one are resolved by calling this again one level deeper.
int32_t GOVColorRemapConverter::Express(const GOColorSpaceResource& space, const std::vector<double>& values,
                                        std::vector<double>& out, int depth) {
    if (depth > kMaxDepth) Fail("colour spaces nested too deep");
    switch (space.GetType()) {
        case T::eDeviceGray:
            out = {Clamp01(Component(values, 0))};
            return E::kColorGray;
        case T::eDeviceRGB:
            out = {Clamp01(Component(values, 0)), Clamp01(Component(values, 1)), Clamp01(Component(values, 2))};
            return E::kColorRGB;
        case T::eDeviceCMYK:
            out = {Clamp01(Component(values, 0)), Clamp01(Component(values, 1)), Clamp01(Component(values, 2)),
                   Clamp01(Component(values, 3))};
            return E::kColorCMYK;
        case T::eCalGray: {
            const double gamma = space.GetGamma().empty() ? 1.0 : space.GetGamma()[0];
            const double y = std::pow(Clamp01(Component(values, 0)), gamma);
            // y is already relative to the white point, hence the white of 1, 1, 1. With gamma
            // 2.2, a value of 0.5 gives y of about 0.218 and L of about 53.8.
            out = XYZToLab(y, y, y, {1, 1, 1});
            out[1] = out[2] = 0;
            return E::kColorLab;
        }
        case T::eCalRGB: {
            const std::vector<double>& g = space.GetGamma();
            std::vector<double> m = space.GetMatrix();
            // Without a full matrix the identity applies, so A, B and C are taken as X, Y and Z.
            if (m.size() != 9) m = {1, 0, 0, 0, 1, 0, 0, 0, 1};
            double abc[3];
            for (size_t i = 0; i < 3; ++i) abc[i] = std::pow(Clamp01(Component(values, i)), g.size() == 3 ? g[i] : 1.0);
            const double x = m[0] * abc[0] + m[3] * abc[1] + m[6] * abc[2];
            const double y = m[1] * abc[0] + m[4] * abc[1] + m[7] * abc[2];
            const double z = m[2] * abc[0] + m[5] * abc[1] + m[8] * abc[2];
            out = XYZToLab(x, y, z, space.GetWhitePoint());
            return E::kColorLab;
        }
        case T::eLab: {
            const std::vector<double>& r = space.GetRange();
            out = {std::clamp(Component(values, 0), 0.0, 100.0), Component(values, 1), Component(values, 2)};
            if (r.size() >= 4) {
                out[1] = std::clamp(out[1], r[0], r[1]);
                out[2] = std::clamp(out[2], r[2], r[3]);
            }
            return E::kColorLab;
        }
        case T::eICCBased: {
            // Configured source profiles may override the embedded ones: the colour is then
            // taken as device colour of its number of components.
            const GCColorManipulation& cm = GCColorManipulation::GetInstance();
            const int n = space.GetNumComponents();
            if (cm.GetLevelCMMEnabled(fCategory) == E::kStateOn &&
                cm.GetLevelOverrideSourceProfiles(fCategory) == E::kStateOn && (n == 1 || n == 3 || n == 4))
                return Express(n == 1   ? *T::GetDeviceGray()
                               : n == 3 ? *T::GetDeviceRGB()
                                        : *T::GetDeviceCMYK(),
                               values, out, depth + 1);
            return ExpressICC(space, values, out, depth);
        }
        case T::eSeparation:
        case T::eDeviceN: {
            if (!space.GetAlternateSpace()) Fail("special colour space without alternate space");
            std::vector<double> alternate;
            // The tint transform turns the tints into components of the alternate space, which is
            // then expressed in its turn.
            if (!GOColorFunction::Evaluate(space.GetTintTransform(), values, alternate))
                Fail("the tint transform cannot be evaluated");
            return Express(*space.GetAlternateSpace(), alternate, out, depth + 1);
        }
        case T::eIndexed: {
            const auto& base = space.GetBaseSpace();
            if (!base) Fail("indexed colour space without base space");
            const int n = base->GetNumComponents();
            // The index is rounded and held within the table: with a highest index of 3, a value
            // of 7.6 becomes 3.
            const long index = std::clamp(long(std::lround(Component(values, 0))), 0L, long(space.GetHiVal()));
            const std::string& lookup = space.GetLookup();
            // The highest index may promise more than the table holds. Index 2 with three
            // components needs 9 bytes.
            if (size_t(index + 1) * size_t(n) > lookup.size()) Fail("indexed colour outside the lookup table");
            const std::vector<double>& range = base->GetRange();
            std::vector<double> baseValues(static_cast<size_t>(n), 0.0);
            for (int i = 0; i < n; ++i) {
                // Plain char may be signed, so without the cast bytes above 127 could turn
                // negative.
                const double byte = static_cast<unsigned char>(lookup[size_t(index) * size_t(n) + size_t(i)]) / 255.0;
                const double lo = range.size() >= size_t(2 * i + 2) ? range[size_t(2 * i)] : 0.0;
                const double hi = range.size() >= size_t(2 * i + 2) ? range[size_t(2 * i + 1)] : 1.0;
                baseValues[size_t(i)] = lo + byte * (hi - lo);
            }
            return Express(*base, baseValues, out, depth + 1);
        }
        default:
            Fail("pattern and unknown colour are not converted");
    }
}

// Converts in two steps: Express brings the source to a type the colour library knows, then the
// library converts it under the settings of this converter's category.
std::vector<double> GOVColorRemapConverter::ConvertValues(const GOColorSpaceResource& source,
                                                          const std::vector<double>& values,
                                                          const GOColorSpaceResource& target) {
    std::vector<double> expressed;
    const int32_t from = Express(source, values, expressed, 0);
    const GCColorManipulation& cm = GCColorManipulation::GetInstance();
    const int32_t to = SampleType(target);
    if (to == 0)
        Fail("colour cannot be converted into " + GOColorSpaceSupport::GetShortColorSpaceName(target, false).GetUTF8());
    return cm.ConvertColor(from, expressed, to, fCategory);
}

GOColorSpec GOVColorRemapConverter::Convert(const GOColorSpec& color, long targetCode, const GOColorSpec* toColor) {
    const GOColorSpaceResource& source = *color.GetColorSpace();
    if (targetCode == GOVColorRemapData::kSeparation) {
        // The given colour supplies the Separation space to convert into; its own tint values are
        // not used.
        if (!toColor || toColor->GetColorSpace()->GetType() != T::eSeparation)
            Fail("conversion into a Separation space needs the Separation colour");
        // From one Separation to another the tint stays and just the space is replaced.
        if (source.GetType() == T::eSeparation) return GOColorSpec(toColor->GetColorSpace(), color.GetValues());
        const std::vector<double> gray = ConvertValues(source, color.GetValues(), *T::GetDeviceGray());
        // Tint counts ink while gray counts light, so a gray of 0.25 becomes a tint of 0.75.
        return GOColorSpec(toColor->GetColorSpace(), std::vector<double>{Clamp01(1.0 - Component(gray, 0))});
    }
    if (targetCode == GOVColorRemapData::kICCBased) Fail("conversion into ICC-based colour needs a profile");
    std::shared_ptr<GOColorSpaceResource> target = GetTargetSpace(targetCode);
    if (!target) Fail("unknown target colour space " + std::to_string(targetCode));
    // Colour already of the target's kind keeps its values.
    if (GOVColorRemapData::SpaceCodeOf(source) == targetCode && source.GetType() != T::eIndexed) return color;
    std::vector<double> values = ConvertValues(source, color.GetValues(), *target);
    for (double& v : values)
        if (target->GetType() != T::eLab) v = Clamp01(v);
    return GOColorSpec(target, values);
}

// Applies the matching entries in order, so a later entry sees the colour an earlier one made. The
// cache key leaves the entries out: one converter must serve a single table. out is set only when
// the result is true.
bool GOVColorRemapConverter::Remap(const std::vector<GOVColorRemapData>& entries, const GOColorSpec& color,
                                   GOColorSpec& out) {
    // Colours with a pattern are returned as unchanged, before the cache is consulted.
    if (color.GetPattern().isInitialized() && !color.GetPattern().isNull()) return false;
    CacheKey key{color.GetColorSpace().get(), color.GetValues()};
    auto cached = fRemapped.find(key);
    if (cached != fRemapped.end()) {
        if (cached->second.changed) out = cached->second.color;
        return cached->second.changed;
    }
    GOColorSpec current = color;
    bool changed = false;
    for (const GOVColorRemapData& entry : entries) {
        if (!entry.Matches(*current.GetColorSpace(), current.GetValues())) continue;
        if (entry.GetTo() == GOVColorRemapData::kToColor) {
            if (!entry.GetToColor()) Fail("remap entry without its target colour");
            current = *entry.GetToColor();
            // A fixed target colour counts as a change even if it equals the current colour,
            // unlike the conversion below.
            changed = true;
        } else if (entry.GetTo() == GOVColorRemapData::kToColorSpace) {
            GOColorSpec converted = Convert(current, entry.GetToSpace(), entry.GetToColor());
            if (converted != current) {
                current = converted;
                changed = true;
            }
        } else {
            // A matching entry of another kind ends the walk. It shields the colour from later
            // entries but keeps what earlier ones did.
            break;
        }
    }
    if (fRemapped.size() < 100000) {
        // The cache key holds a bare pointer. Keeping the space alive stops a new space from
        // getting the same address and hitting a stale result.
        fCachedSpaces.insert(color.GetColorSpace());
        fRemapped.emplace(std::move(key), CacheValue{changed, current});
    }
    if (changed) out = current;
    return changed;
}

// Chooses the space for an image without touching its samples. Null means that no conversion is
// needed.
std::shared_ptr<GOColorSpaceResource> GOVColorRemapConverter::RemapImageSpace(
    const std::vector<GOVColorRemapData>& entries, const std::shared_ptr<GOColorSpaceResource>& space) {
    std::shared_ptr<GOColorSpaceResource> current = space;
    for (const GOVColorRemapData& entry : entries) {
        if (!entry.MatchesImageSpace(*current)) continue;
        // Replacing by a fixed colour makes no sense for a whole image, so such an entry ends the
        // walk like one that keeps the colour.
        if (entry.GetTo() != GOVColorRemapData::kToColorSpace) break;
        const long code = entry.GetToSpace();
        if (code == GOVColorRemapData::kICCBased || code == GOVColorRemapData::kSeparation)
            Fail("images are not converted into ICC-based or Separation colour");
        std::shared_ptr<GOColorSpaceResource> target = GetTargetSpace(code);
        if (!target) Fail("unknown target colour space " + std::to_string(code));
        // A space already of the target's kind keeps its own object, and with it its own
        // parameters; an Indexed one is replaced regardless. Later entries are matched against the
        // new space.
        if (GOVColorRemapData::SpaceCodeOf(*current) != code || current->GetType() == T::eIndexed) current = target;
    }
    return current == space ? nullptr : current;
}
