#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "GOVFamilies.h"
#include "GString.h"
#include "GOVFixFailures.h"

class GOColorSpaceResource;
class GrRecordConfiguration;

// Action ids and message ids of the spot-colour naming and alternate-space visitors.
// Message ids are the action id times 1000 plus 1.. (findings) and plus 100 (the title).
enum GOVSpotNameActionIDs : long {
    kGOVActionSelectSpotSuffix = 1571,
    kGOVActionCheckSpotSuffix = 1572,
    kGOVActionChangeSpotSuffix = 1573,
    kGOVActionCheckSpotAmbiguity = 1574,
    kGOVActionCheckSpotAltSpace = 1575,
    kGOVActionChangeConvertAltToCMYK = 1576,
};

enum GOVSpotNameStringIDs : int32_t {
    kStrTitleSelectSpotSuffix = 1571100,
    kStrSpotSuffixFound = 1572001,
    kStrTitleCheckSpotSuffix = 1572100,
    kStrSpotRenamed = 1573001,
    kStrSpotNotRenamed = 1573002,
    kStrTitleChangeSpotSuffix = 1573100,
    kStrSpotAmbiguousAlternates = 1574001,
    kStrSpotAmbiguousNames = 1574002,
    kStrSpotSeparationsDiffer = 1574003,
    kStrTitleCheckSpotAmbiguity = 1574100,
    kStrSpotAltSpaceNotCMYK = 1575001,
    kStrTitleCheckSpotAltSpace = 1575100,
    kStrSpotAltConverted = 1576001,
    kStrSpotAltNotConverted = 1576002,
    kStrTitleChangeConvertAltToCMYK = 1576100,
};

// Spot colours of a content object: the Separation and DeviceN spaces of the colours it
// paints with (fill and stroke as its kind paints them, also the underlying space of an
// uncoloured pattern and the space of a shading pattern's shading), of its image or of its
// shading; Indexed spaces stand for their base, DeviceN spaces also for the Separation
// spaces of their /Colorants. Forms themselves have none.
std::vector<std::shared_ptr<GOColorSpaceResource>> GOVSpotSpacesOf(GOContentObject& object);
// The spot colorants (no process ink, "All" or "None") of a Separation or DeviceN space.
std::vector<std::string> GOVSpotColorantsOf(const GOColorSpaceResource& space);

// What the spot-suffix selection, check and fix share: the suffix kind (setting 1 of each).
template <class Base>
class GOVSpotSuffixVisitor : public Base {
public:
    long GetSuffix() const { return fSuffix; }

protected:
    template <class... BaseArgs>
    explicit GOVSpotSuffixVisitor(long suffix, BaseArgs... baseArgs) : Base(baseArgs...), fSuffix(suffix) {}

    long fSuffix;
};

// Unwanted suffixes of spot colour names (SpotSuffix), with the name the fix gives them.
// Spot colours from colour books are sometimes named with the suffix of a screen
// simulation ("CV", "CVC", "CVU", "CVM", "CVP"); the same ink then appears under two names
// ("PANTONE 185 CVC" and "PANTONE 185 C") and prints on two plates. Kinds:
//   0 " CV"  -> removed       ("PANTONE 185 CV"  -> "PANTONE 185")
//   1 " CVC" -> " C"          2 " CVU" -> " U"          3 " CVM" -> " M"
//   4 " CVP" -> " PC"
//   5 " C"   -> removed       6 " U"   -> removed       7 " M"   -> removed
//   8 any of the screen-simulation suffixes of kinds 0..4, each as its kind says.
// The suffix is compared without regard to case and must follow a space; a name that is
// nothing but the suffix is left alone. Other kinds match no name.
class GOVSelectSpotSuffix : public GOVSpotSuffixVisitor<GOVContentSelect> {
public:
    enum SpotSuffix : long {
        kCV = 0,
        kCVC = 1,
        kCVU = 2,
        kCVM = 3,
        kCVP = 4,
        kC = 5,
        kU = 6,
        kM = 7,
        kAnyCV = 8,
    };

    explicit GOVSelectSpotSuffix(long suffix = kAnyCV);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectSpotSuffix)

    // Whether a colorant's name has the suffix of the kind; renamed gets the name the fix
    // gives it.
    static bool HasSuffix(const std::string& colorant, long suffix, std::string* renamed = nullptr);
    // The spot colorants of an object whose names have the suffix, first use first.
    static std::vector<std::string> MatchingColorants(GOContentObject& object, long suffix);

    bool Select(GOContentObject& object) override;
};

// Reports the content objects that use spot colours whose names have the suffix
// (GOVSelectSpotSuffix); each finding logs "SpotColor", the names.
class GOVCheckSpotSuffix : public GOVSpotSuffixVisitor<GOVContentCheck> {
public:
    explicit GOVCheckSpotSuffix(long suffix = GOVSelectSpotSuffix::kAnyCV);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckSpotSuffix)

    void Visit(GOContentObject& object) override;
};

// Renames the spot colours whose names have the suffix (GOVSelectSpotSuffix::HasSuffix), in
// every Separation and DeviceN space of the document: page and form resources, images,
// shadings, patterns and annotation appearances, with the /Colorants, /MixingHints and
// /DotGain entries of DeviceN attributes and the /DeviceColorant of separation
// information. The same ink keeps one name everywhere, so no plate is added. Each renamed
// colorant is logged once with "SpotColor" (old name) and "NewName"; a DeviceN space in
// which renaming would give two colorants the same name is left as it is and logged as a
// failure with "SpotColor" and "Reason".
class GOVChangeSpotSuffix : public GOVSpotSuffixVisitor<GOVFailureLoggingFix<GOVWholeDocumentChange>> {
public:
    using Suffix = GOVSelectSpotSuffix::SpotSuffix;

    explicit GOVChangeSpotSuffix(long suffix = GOVSelectSpotSuffix::kAnyCV);
    GOV_DECLARE_LOGGING_VISITOR(GOVChangeSpotSuffix)

    void Visit(GODocument& document) override;
};

// Reports spot colours that are ambiguous: one colorant name used with alternate colours
// that look different (full tint of each space, compared in Lab with a colour difference
// above 5), and names that differ only in case or spaces ("PANTONE 185 C", "Pantone 185 C"),
// which devices may or may not take for one ink. The form the standards ask for
// (equivalenceOnly) compares the Separation arrays of one name instead, those the content uses
// and those in the /Colorants dictionaries of the DeviceN spaces it uses: each must have the
// same alternate space and tint transform as the first of its name, compared as PDF objects
// (by value, direct or indirect alike, streams by their decoded data), not by what they
// compute; "All" and "None" are left out. It looks at the spot colours the content uses and
// reports once per ambiguous name at the end of the document: "SpotColor", the name (or names).
class GOVCheckSpotAmbiguity : public GOVContentCheck {
public:
    explicit GOVCheckSpotAmbiguity(bool equivalenceOnly = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckSpotAmbiguity)
    bool GetEquivalenceOnly() const { return fEquivalenceOnly; }

    // The check that standards ask for: one name, one look (the caller owns it).
    static GOVCheckSpotAmbiguity* GetSpotEquivalenceCheck();

    void StartProcessing() override;
    void Visit(GOContentObject& object) override;
    void RunDocumentEnd(GOVRunScope& scope) override;

private:
    bool fEquivalenceOnly;
    // Spaces already looked at (by their object), and each name's looks in Lab.
    std::set<std::string> fSeen;
    std::map<std::string, std::vector<std::vector<double>>> fLooks;
    std::vector<std::string> fOrder;
    GrRecordConfiguration* fNamesConfiguration = nullptr;
    // The standards' form: the first Separation array of each name (in the order met), the
    // arrays seen (by object, or by value when direct) and the names whose arrays differ.
    void RecordSeparation(QPDFObjectHandle array);
    std::map<std::string, QPDFObjectHandle> fFirstSeparation;
    std::set<std::string> fSeparationsSeen;
    std::set<std::string> fSeparationsDiffer;
};

// Whether a spot space's alternate is acceptable for print: DeviceCMYK or DeviceGray.
bool GOVSpotAlternateIsProcess(const GOColorSpaceResource& space);

// Reports the content objects that use a Separation or DeviceN space whose alternate space
// is neither DeviceCMYK nor DeviceGray (RGB, Lab, ICC-based or calibrated alternates);
// each finding logs "SpotColor", the colorants, and "ColorSpace", the alternate.
class GOVCheckSpotAltSpace : public GOVContentCheck {
public:
    GOVCheckSpotAltSpace();
    GOV_DECLARE_CLONE(GOVCheckSpotAltSpace)

    void LogConfiguration() override;
    void Visit(GOContentObject& object) override;
};

// Gives every Separation and DeviceN space of the document whose alternate is not
// DeviceCMYK (with convertGray, DeviceGray alternates too; without, those stay) a DeviceCMYK
// alternate: the new tint transform is a sampled function whose samples are the old
// alternate colours converted to CMYK through the colour library, so the colour keeps its
// look. Each converted space is logged with "SpotColor" and "ColorSpace" (the old
// alternate); a space whose tint transform cannot be evaluated or whose alternate cannot be
// converted stays and is a failure with "Reason".
class GOVChangeConvertAltToCMYK : public GOVDefaultChange {
public:
    explicit GOVChangeConvertAltToCMYK(bool convertGray = true);
    GOV_DECLARE_LOGGING_VISITOR(GOVChangeConvertAltToCMYK)
    bool GetConvertGray() const { return fConvertGray; }

    RunKind GetRunKind() const override { return kWholeDocument; }
    // The pages' content is read so that a selection of content objects stays in force.
    bool WantsContent() const override { return true; }
    void StartProcessing() override;
    void StopProcessing() override;
    void Visit(GODocument& document) override;
    // The spaces belong to the document, so the conversion also runs, once at the end, when
    // the selection holds objects of the pages but not the document itself (as after the
    // selection of page contents and annotation appearances of the PDF-standards fixes).
    void RunPage(GOVRunScope& scope) override;
    void RunDocumentEnd(GOVRunScope& scope) override;

private:
    bool fConvertGray;
    bool fConverted = false;
    bool fPagesSelected = false;
    GrRecordConfiguration* fFailure = nullptr;
};

void GOVRegisterSpotNameActions();
void GOVRegisterSpotNameStrings();
