#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "GOVFamilies.h"

class GOColorSpaceResource;
class GOContentObject;
class GOVRunScope;
class GrRecordConfiguration;
class QPDF;

// Default colour spaces: a resource dictionary's DefaultGray, DefaultRGB and DefaultCMYK
// entries replace device colour painted with those resources by the given (usually
// ICC-based) space.

// The colour an object paints with, by what it paints: fill, stroke or image (image samples,
// shadings). Device colour counts as the default space that replaces it where the object's
// resources define one.
struct GOVPaintedSpace {
    enum Use : long { kFill = 0, kStroke = 1, kImage = 2 };
    Use use;
    std::shared_ptr<GOColorSpaceResource> space;
    // The name of the default space that applies to a device space ("DefaultRGB"), else empty.
    std::string defaultName;
};
// The spaces alone, in the order of GOVPaintedSpaces (at most two: fill and stroke, or the
// image's), read anew each time without allocating: for callers that look at the spaces
// themselves and not at the default spaces that replace them. The spaces are those the object
// holds (valid while it stays as it is), none of them null.
struct GOVPaintedSpaceList {
    size_t count = 0;
    GOVPaintedSpace::Use use[2] = {GOVPaintedSpace::kFill, GOVPaintedSpace::kFill};
    const std::shared_ptr<GOColorSpaceResource>* space[2] = {nullptr, nullptr};
};
GOVPaintedSpaceList GOVPaintedSpaceListOf(const GOContentObject& object);
// Without defaultNames the default names are left empty (for callers that only look at the
// spaces themselves).
std::vector<GOVPaintedSpace> GOVPaintedSpaces(const GOContentObject& object, bool defaultNames = true);
// The same (with the default names), read once per object for the visitors of a run scope that
// share its object memo (GOVRunScope::RememberForObject); without a scope read anew.
std::shared_ptr<const std::vector<GOVPaintedSpace>> GOVPaintedSpaces(const GOContentObject& object,
                                                                      GOVRunScope* scope);

// A colour-space object usable in the document `pdf`: names as they are; an array of
// another document (or holding references into one) with those objects copied in.
QPDFObjectHandle GOVColorSpaceObjectFor(QPDF& pdf, QPDFObjectHandle space);

// Selects the content objects whose fill, stroke or image colour is of a type, each
// position given separately (-1: that use is not looked at). Types (ColorSpaceType):
// 3 DeviceGray, 4 DeviceCMYK, 5 DeviceRGB (device colour without a default space), 6
// ICC-based (ICC-based spaces, also as the base of an Indexed space, and device colour
// that a default space of the resources makes ICC-based).
// The pair form adds to each type the colour space an ICC-based space must describe (3 gray,
// 4 CMYK, 5 RGB; -1 any): (6, 4) selects colour in ICC-based CMYK only.
class GOVSelectByColorSpace : public GOVContentSelect {
public:
    enum ColorSpaceType : long { kNone = -1, kGray = 3, kCMYK = 4, kRGB = 5, kICCBased = 6 };

    GOVSelectByColorSpace(long fill = kICCBased, long stroke = kICCBased, long image = kICCBased);
    GOVSelectByColorSpace(long fill, long fillICCSpace, long stroke, long strokeICCSpace, long image,
                          long imageICCSpace);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectByColorSpace)

    long GetFillType() const { return fTypes[0]; }
    long GetStrokeType() const { return fTypes[1]; }
    long GetImageType() const { return fTypes[2]; }
    bool Select(GOContentObject& object) override;
    static bool IsOfType(const GOVPaintedSpace& painted, long type);
    // Whether an ICC-based painted space describes colour in the space (3, 4, 5; -1 any).
    static bool DescribesSpace(const GOVPaintedSpace& painted, long iccSpace);

private:
    // The same for a space and whether a default space of the resources replaces it.
    static bool IsOfType(const GOColorSpaceResource& space, bool replaced, long type);
    static bool DescribesSpace(const std::shared_ptr<GOColorSpaceResource>& space, bool replaced, long iccSpace);

    long fTypes[3];
    long fICCSpaces[3] = {kNone, kNone, kNone};
};

// The default spaces ("DefaultRGB", …) that replace the device colour an object paints with,
// each once, in painting order.
std::vector<std::string> GOVDefaultSpacesUsed(const GOContentObject& object, GOVRunScope* scope = nullptr);

// Device colour judged against a standard's output intent. Device colour that no default
// colour space replaces is device-dependent: ISO 15930 and ISO 19005 allow it only where the
// output intent's profile describes the same colour model (DeviceRGB with an RGB profile,
// DeviceCMYK with a CMYK one). DeviceGray is allowed with a gray or CMYK output intent under
// PDF/X, and with any output intent under PDF/A.
//
// One painting use of device colour: the device space ("DeviceRGB") and what uses it ("fill",
// "stroke", "image", "shading", "blending colour space"; "… alternate", "… base" where it is
// reached through a Separation, DeviceN or Indexed space or a pattern).
struct GOVDeviceColorUse {
    std::string space;
    std::string use;
    // Where it is read from a Type 3 glyph: the resources whose default spaces would replace
    // it (those of the glyph, or of the form or pattern cell the glyph draws).
    QPDFObjectHandle resources = QPDFObjectHandle();
};
// The device colour an object paints with that no default space of its resources replaces:
// operators, images and image masks, inline images, shadings, shading and uncoloured tiling
// patterns, and device spaces reached as an alternate or base. With a scope whose object memo
// is open, the default spaces of a content's resources are read once for its objects.
std::vector<GOVDeviceColorUse> GOVUncoveredDeviceColor(const GOContentObject& object, GOVRunScope* scope = nullptr);
// The same for a transparency group dictionary's blending colour space (/CS), with the
// default spaces of the resources given.
std::vector<GOVDeviceColorUse> GOVUncoveredGroupColor(QPDFObjectHandle group, QPDFObjectHandle resources);
// The device colour that the glyph procedures of a Type 3 font paint with where they set
// their own colour (glyphs that begin with d0; d1 glyphs take the text's colour): colour
// operators, images, inline images, shadings and shading patterns, and what the forms and
// coloured tiling patterns they draw paint, each judged against the default spaces of the
// resources that paint it (a glyph's are the font's, else those of the content that shows the
// text); also the device blending colour spaces of the transparency groups the glyphs draw, and
// whether they paint with transparency. Read once per font for the life of the object.
class GOVType3DeviceColor {
public:
    // The uses of a text object's Type 3 font (none for other objects); with resources, the
    // resources the glyphs paint with.
    const std::vector<GOVDeviceColorUse>& Of(const GOContentObject& object, QPDFObjectHandle* resources = nullptr);
    // The device blending colour spaces of the groups the glyphs draw.
    const std::vector<GOVDeviceColorUse>& BlendingOf(const GOContentObject& object);
    // Whether the glyphs paint with transparency (constant alpha, soft masks, blend modes).
    bool PaintsTransparency(const GOContentObject& object);
    void Clear() { fFonts.clear(); }

private:
    struct Font {
        std::vector<GOVDeviceColorUse> uses;
        std::vector<GOVDeviceColorUse> blending;
        bool transparency = false;
        QPDFObjectHandle resources;
    };
    const Font* Read(const GOContentObject& object);
    std::map<QPDFObjGen, Font> fFonts;
};

// Whether a version code names a standard whose device colour is judged against its output
// intent this way: PDF/X-3 (1, 3), PDF/X-4 (4, 5) and the PDF/A parents (6, 7).
bool GOVJudgesDeviceColor(long version);
// Whether the standard of the version allows the device space ("DeviceGray", "DeviceRGB",
// "DeviceCMYK") with an output intent of the colour type (GCColorManipulationEnums: 2 gray,
// 3 RGB, 4 CMYK; 0 none).
bool GOVOutputIntentAllows(long version, int32_t intentType, const std::string& space);
// Whether a page paints with transparency (constant alpha, soft masks, blend modes, images
// with soft masks): the objects of its content, its forms, patterns and appearances.
bool GOVPaintsTransparency(const GOContentObject& object);

// Sets the default colour spaces of every resource dictionary of the pages (and of the forms,
// patterns and annotation appearances they use): each space given (gray, RGB, CMYK; objects
// usable in the document) becomes the entry DefaultGray, DefaultRGB or DefaultCMYK; with
// removeUnset an entry whose space is not given is removed. Answers the entries changed per
// changed resource dictionary ("DefaultGray, DefaultCMYK").
std::vector<std::string> GOVSetDefaultColorSpaces(GODocument& document, const QPDFObjectHandle (&spaces)[3],
                                                  bool removeUnset);

// What the default-colour check and selection share: the PDF/X version, kept for the
// standards' programmes (setting "Version", key 1).
template <class Base>
class GOVDefaultColorsVisitor : public Base {
public:
    long GetPDFXVersion() const { return fVersion; }

protected:
    GOVDefaultColorsVisitor(long id, long title, long version) : Base(id, 1, title), fVersion(version) {}

    long fVersion;
};

// Reports selected objects whose device colour is replaced by a default colour space of
// their resources; logs "ColorSpace", the default spaces that apply ("DefaultRGB, …").
//
// In a standard's programme (setting "Version", key 1, a version GOVJudgesDeviceColor
// accepts) the default spaces are the conforming way to use device colour and are not
// reported; instead the check reports device colour the output intent does not allow
// ("ColorSpace", "Use", "OutputIntent") and, for transparency groups (forms, pattern cells,
// soft masks, annotation appearances, pages), a device blending colour space the output
// intent does not allow. A document without an output intent is left to the output-intent
// check, which reports the missing intent where the standard needs one.
class GOVCheckDefaultColors : public GOVDefaultColorsVisitor<GOVContentCheck> {
public:
    explicit GOVCheckDefaultColors(long version = 0);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckDefaultColors)

    void StartProcessing() override;
    void Visit(GOContentObject& object) override;

private:
    void JudgeAgainstIntent(GOContentObject& object);
    void LogUses(const std::vector<GOVDeviceColorUse>& uses, size_t configuration);

    int32_t fIntentType = -1;      // the output intent's colour type, once read (-1 before)
    long fLastPageIndex = -1;      // the page whose group was judged last
    GOVType3DeviceColor fType3;
    std::vector<GrRecordConfiguration*> fConfigurations;
};

// Selects the objects whose device colour a default colour space of their resources
// replaces: those GOVCheckDefaultColors reports. Setting "Version" (key 1) as there.
class GOVSelectDefaultColors : public GOVDefaultColorsVisitor<GOVContentSelect> {
public:
    explicit GOVSelectDefaultColors(long version = 0);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectDefaultColors)

    bool Select(GOContentObject& object) override;
};

// Sets the default colour spaces of every resource dictionary of the pages (and of the forms,
// patterns and annotation appearances they use): each given space becomes the entry
// (DefaultGray, DefaultRGB, DefaultCMYK); a null space removes the entry, so that device
// colour is device colour again. Logs one finding per changed resource dictionary with
// "ColorSpace", the entries changed.
class GOVChangeDefaultColors : public GOVDocumentChange {
public:
    GOVChangeDefaultColors(GOColorSpaceResource* gray = nullptr, GOColorSpaceResource* rgb = nullptr,
                           GOColorSpaceResource* cmyk = nullptr);
    GOV_DECLARE_CLONE(GOVChangeDefaultColors)

    void LogConfiguration() override;
    void Visit(GODocument& document) override;
    // The new entries' objects (null handles for removal).
    const QPDFObjectHandle& GetSpace(int index) const { return fSpaces[index]; }

protected:
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

private:
    mutable QPDFObjectHandle fSpaces[3];
};
