#pragma once
#include <memory>
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "GOVFamilies.h"

class GOColorSpaceResource;
class GOColorSpec;
class GOElement;
class GrRecordConfiguration;

// Reports objects that use colour of one kind.
//
// Scope: 2 the selected content objects of the pages (also those inside forms); 3 the
// appearance streams of the selected annotations (every kind and state), one finding per
// annotation. The older codes of version-1 profiles split the content objects: 0 judges
// only the colours of the graphic state (text, paths, image masks) and 1 only the colour
// spaces of images and shadings, whatever `includeImages` says.
//
// Colour kinds (ColorKind):
//   0 DeviceRGB, 1 DeviceCMYK, 6 DeviceGray: the device space, also as the base of an
//     Indexed space; with SetSpecialColorRangeIncludesICC, ICC-based colour of the same
//     number of components (3, 4, 1) counts as well;
//   2 Indexed; 7 CalGray; 8 CalRGB; 9 Lab; 10 ICC-based (7..10 also as the base of an
//     Indexed space); 11 pattern colour and shadings (drawn with sh or as shading patterns);
//   12 Separation (spot colour); 15 NChannel (DeviceN whose attributes say /NChannel);
//   3 device colour (DeviceGray, DeviceRGB, DeviceCMYK) and 4 device-independent colour
//     (CalGray, CalRGB, Lab, ICC-based), the older kinds of version-1 profiles, also as the
//     base of an Indexed space;
//   13 impure grey and 14 impure black: colour values of those special ranges as the
//     colour-remap entries define them (GOVColorRemapData.h); ICC-based colour counts as
//     its device colour only with SetSpecialColorRangeIncludesICC. Images never do.
//
// Flags: `includeImages` also judges the colour spaces of images and shadings (otherwise
// only the fill and stroke colours of the graphic state); `paintedOnly` judges only the
// colours an object paints with (fill of filled paths, of filled text and of image masks,
// stroke of stroked paths and text), otherwise fill and stroke colour whatever is drawn.
//
// Each finding names the object and logs "ColorSpace", the short names of the colour
// spaces that matched.
class GOVCheckColorType : public GOVDefaultCheck {
public:
    enum Scope : long { kScopeGraphicState = 0, kScopeImages = 1, kScopeContent = 2, kScopeAnnotations = 3 };
    enum ColorKind : long {
        kRGB = 0,
        kCMYK = 1,
        kIndexed = 2,
        kDeviceColor = 3,
        kDeviceIndependent = 4,
        kGray = 6,
        kCalGray = 7,
        kCalRGB = 8,
        kLab = 9,
        kICCBased = 10,
        kPatternShading = 11,
        kSeparation = 12,
        kImpureGray = 13,
        kImpureBlack = 14,
        kNChannel = 15,
    };

    GOVCheckColorType(long scope = kScopeContent, long kind = kRGB, bool includeImages = true, bool paintedOnly = true);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckColorType)

    void SetSpecialColorRangeIncludesICC(bool include) { fIncludeICC = include; }
    bool GetSpecialColorRangeIncludesICC() const { return fIncludeICC; }
    long GetScope() const { return fScope; }
    long GetColorKind() const { return fKind; }
    bool GetIncludeImages() const { return fIncludeImages; }
    bool GetPaintedOnly() const { return fPaintedOnly; }

    bool WantsContent() const override {
        return fScope == kScopeContent || fScope == kScopeGraphicState || fScope == kScopeImages;
    }
    bool WantsAnnotations() const override { return fScope == kScopeAnnotations; }
    void Visit(GOContentObject& object) override;
    void Visit(GOAnnotation& annotation) override;

    // The message of the findings of a kind.
    static long MessageID(long kind);
    // Whether a colour space is of a kind (for kinds that a space alone decides; the special
    // ranges need values and give false here).
    static bool SpaceIsKind(const GOColorSpaceResource& space, long kind, bool includeICC);
    // Whether a colour (space and values) is of a kind.
    static bool ColorIsKind(const GOColorSpec& color, long kind, bool includeICC);
    // The names of the spaces of the object that are of the kind (empty when none).
    std::vector<GString> MatchingSpaces(const GOContentObject& object) const;

private:
    void AddMatches(const GOContentObject& object, std::vector<GString>& names) const;
    void ReportNames(const std::vector<GString>& names);

    long fScope;
    long fKind;
    bool fIncludeImages;
    bool fPaintedOnly;
    bool fIncludeICC = false;
};

// The colours an element paints with: fill and stroke by what it draws.
void GOVPaintedColors(const GOElement& element, bool& fill, bool& stroke);

// What a content object is for the colour it paints: told from its class bits (no chain of
// casts for every object of every colour step). kElement is any other painted element,
// kNothing an object that paints nothing itself (contents, clipping groups, operators).
enum class GOVPaintedKind { kText, kPath, kImage, kForm, kShading, kElement, kNothing };
GOVPaintedKind GOVPaintedKindOf(const GOContentObject& object);
// The colour specs of the graphic state that the element paints with (fill first, then stroke).
std::vector<const GOColorSpec*> GOVPaintedColorSpecs(const GOElement& element);
// Names (of colour spaces, colorants) as a finding lists them: joined by ", ".
std::string GOVJoinNames(const std::vector<std::string>& names);

// The appearance streams of an annotation (every kind and state), each once.
std::vector<QPDFObjectHandle> GOVAppearanceStreams(GOAnnotation& annotation);
