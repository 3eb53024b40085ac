#pragma once
#include <memory>
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "GBuffer.h"
#include "GString.h"

// A colour space of a PDF document: one of the device, CIE-based and special families,
// read from its PDF object (a name or an array). Spaces made from the same object are
// shared; a space keeps its object so that it can be written back unchanged.
class GOColorSpaceResource {
public:
    // Family codes: bits 512 device, 1024 CIE-based; special and pattern families on their own.
    enum ColorSpaceType {
        eUnknown = 0,
        eIndexed = 16,
        eSeparation = 32,
        eDeviceN = 64,
        eDeviceRGB = 513,
        eDeviceCMYK = 514,
        eDeviceGray = 520,
        eCalRGB = 1025,
        eLab = 1028,
        eCalGray = 1032,
        eICCBased = 1152,
        eShadingPattern = 2048,
        eColoredPattern = 4096,
        eUncoloredPattern = 8192,
    };

    // The process-wide device spaces.
    static std::shared_ptr<GOColorSpaceResource> GetDeviceGray();
    static std::shared_ptr<GOColorSpaceResource> GetDeviceRGB();
    static std::shared_ptr<GOColorSpaceResource> GetDeviceCMYK();
    // A space from its object. Names are the family names ("DeviceRGB", "Pattern", "G" ...),
    // resource names must be resolved by the caller. Throws GException for what is no colour space.
    static std::shared_ptr<GOColorSpaceResource> Create(QPDFObjectHandle object);
    // A new Separation space over DeviceCMYK whose tint 1 is the given CMYK colour (a type 2 function).
    static std::shared_ptr<GOColorSpaceResource> CreateSeparation(const std::string& colorant, double c, double m,
                                                                  double y, double k);

    ColorSpaceType GetType() const { return fType; }
    ColorSpaceType GetFamily() const { return fType; }
    // The family's PDF name ("DeviceCMYK", "ICCBased", "Indexed", "Pattern", ...).
    const std::string& GetFamilyName() const { return fFamilyName; }
    int GetNumComponents() const { return fComponents; }
    QPDFObjectHandle GetObject() const { return fObject; }
    bool IsDevice() const { return (fType & 512) != 0; }

    // Indexed: the base space; Pattern: the underlying space (may be null); ICCBased,
    // Separation and DeviceN: the alternate space.
    std::shared_ptr<GOColorSpaceResource> GetBaseSpace() const { return fBase; }
    std::shared_ptr<GOColorSpaceResource> GetAlternateSpace() const { return fBase; }
    int GetHiVal() const { return fHiVal; }
    const std::string& GetLookup() const { return fLookup; }
    // Separation: its colorant; DeviceN: the colorants in order.
    const std::vector<std::string>& GetColorantNames() const { return fColorants; }
    QPDFObjectHandle GetTintTransform() const { return fTintTransform; }
    // DeviceN attributes dictionary (null when absent), its process space and colorant spaces.
    QPDFObjectHandle GetAttributes() const { return fAttributes; }
    std::shared_ptr<GOColorSpaceResource> GetProcessSpace() const { return fProcess; }
    // The Separation space of one DeviceN colorant from the attributes' /Colorants, or null.
    std::shared_ptr<GOColorSpaceResource> GetColorantSpace(const std::string& colorant) const;
    // ICCBased: the profile stream and its decoded bytes.
    QPDFObjectHandle GetICCStream() const { return fICCStream; }
    GBuffer GetICCData() const;
    // CIE-based and ICC parameters (empty when the space has none).
    const std::vector<double>& GetWhitePoint() const { return fWhitePoint; }
    const std::vector<double>& GetBlackPoint() const { return fBlackPoint; }
    const std::vector<double>& GetGamma() const { return fGamma; }
    const std::vector<double>& GetMatrix() const { return fMatrix; }
    // Component ranges as min, max pairs (every family has them; the defaults where the object has none).
    const std::vector<double>& GetRange() const { return fRange; }

    // The initial colour of the space (black for device spaces, tint 1 for Separation, ...).
    std::vector<double> GetDefaultValue() const;
    // Same family and same object (or both the same device space).
    bool IsEqual(const GOColorSpaceResource& o) const;

private:
    friend class GOColorSpaceFactory;
    void Parse(QPDFObjectHandle object, int depth);
    ColorSpaceType fType = eUnknown;
    std::string fFamilyName;
    int fComponents = 0;
    mutable QPDFObjectHandle fObject;
    std::shared_ptr<GOColorSpaceResource> fBase, fProcess;
    int fHiVal = 0;
    std::string fLookup;
    std::vector<std::string> fColorants;
    mutable QPDFObjectHandle fTintTransform, fAttributes, fICCStream;
    std::vector<double> fWhitePoint, fBlackPoint, fGamma, fMatrix, fRange;
};

// Colour values of the usual spaces, to build colour specs.
struct GOTintValue {
    double tint = 0;
    explicit GOTintValue(double t = 0) : tint(t) {}
    double Get() const { return tint; }
    std::vector<double> Values() const { return {tint}; }
};
struct GORGBValue {
    double r = 0, g = 0, b = 0;
    GORGBValue() = default;
    GORGBValue(double pr, double pg, double pb) : r(pr), g(pg), b(pb) {}
    void Set(double pr, double pg, double pb) {
        r = pr;
        g = pg;
        b = pb;
    }
    std::vector<double> Values() const { return {r, g, b}; }
};
struct GOCMYKValue {
    double c = 0, m = 0, y = 0, k = 0;
    GOCMYKValue() = default;
    GOCMYKValue(double pc, double pm, double py, double pk) : c(pc), m(pm), y(py), k(pk) {}
    std::vector<double> Values() const { return {c, m, y, k}; }
};

// A colour: its space and component values; for pattern spaces also the pattern object
// (and, for uncoloured patterns, the values in the underlying space).
class GOColorSpec {
public:
    GOColorSpec() : GOColorSpec(GOColorSpaceResource::GetDeviceGray()) {}
    // The space with its default value.
    explicit GOColorSpec(std::shared_ptr<GOColorSpaceResource> space);
    GOColorSpec(std::shared_ptr<GOColorSpaceResource> space, std::vector<double> values);
    GOColorSpec(std::shared_ptr<GOColorSpaceResource> space, const GOTintValue& v)
        : GOColorSpec(std::move(space), v.Values()) {}
    GOColorSpec(std::shared_ptr<GOColorSpaceResource> space, const GORGBValue& v)
        : GOColorSpec(std::move(space), v.Values()) {}
    GOColorSpec(std::shared_ptr<GOColorSpaceResource> space, const GOCMYKValue& v)
        : GOColorSpec(std::move(space), v.Values()) {}

    const std::shared_ptr<GOColorSpaceResource>& GetColorSpace() const { return fSpace; }
    const std::vector<double>& GetValues() const { return fValues; }
    void SetValues(std::vector<double> values) { fValues = std::move(values); }
    QPDFObjectHandle GetPattern() const { return fPattern; }
    void SetPattern(QPDFObjectHandle pattern) { fPattern = pattern; }
    // For a shading pattern, its shading (dictionary or stream); null otherwise.
    QPDFObjectHandle GetPatternShading() const;
    // The colour-space family, with patterns told apart by the pattern they hold.
    GOColorSpaceResource::ColorSpaceType GetFamily() const;
    bool operator==(const GOColorSpec& o) const;
    bool operator!=(const GOColorSpec& o) const { return !(*this == o); }

private:
    std::shared_ptr<GOColorSpaceResource> fSpace;
    std::vector<double> fValues;
    mutable QPDFObjectHandle fPattern;
};

class GOColorSpaceSupport {
public:
    // The name that selects every spot colour in name-based checks.
    static const char* const All;
    // A short name of a space: "Gray", "RGB", "CMYK", "CalGray", "CalRGB", "Lab", "ICC", "Indexed",
    // "Separation", "DeviceN", "Pattern". With detail, special spaces add what they are made of
    // ("Separation (Spot 1)", "Indexed (RGB)", "ICC (CMYK)", "DeviceN (Cyan, Spot 1)").
    static GString GetShortColorSpaceName(const GOColorSpaceResource& space, bool detail);
    static void GetShortColorSpaceName(const GOColorSpaceResource& space, GString& name, bool detail) {
        name = GetShortColorSpaceName(space, detail);
    }
    // The CMYK values of a Separation's colorant at full tint when its alternate space is
    // DeviceCMYK; false when that cannot be told.
    static bool GetAltCMYK(const GOColorSpaceResource& space, double cmyk[4]);
};
