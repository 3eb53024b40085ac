#pragma once
#include <memory>
#include <set>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "GOVFamilies.h"

class GOColorSpaceResource;
class GOContentObject;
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
std::vector<GOVPaintedSpace> GOVPaintedSpaces(const GOContentObject& object);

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
    long fTypes[3];
    long fICCSpaces[3] = {kNone, kNone, kNone};
};

// The default spaces ("DefaultRGB", …) that replace the device colour an object paints with,
// each once, in painting order.
std::vector<std::string> GOVDefaultSpacesUsed(const GOContentObject& object);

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
// their resources; logs "ColorSpace", the default spaces that apply ("DefaultRGB, …"). The
// PDF/X version is kept for the standards' programmes (setting "Version", key 1).
class GOVCheckDefaultColors : public GOVDefaultColorsVisitor<GOVContentCheck> {
public:
    explicit GOVCheckDefaultColors(long version = 0);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckDefaultColors)

    void Visit(GOContentObject& object) override;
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
