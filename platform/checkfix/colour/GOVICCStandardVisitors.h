#pragma once
#include <string_view>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GBuffer.h"
#include "GOPDFXSupport.h"
#include "GOVSettingsTable.h"
#include "GOVStandardCheck.h"

class GOColorSpaceResource;
class GOContentObject;
class GOVRunScope;
class GODocument;
class GrRecordConfiguration;
class QPDF;

// ICC profiles that the print and archive standards limit, and ICC-based colour compared
// with the document's output intent.

// Reports every ICC profile embedded in the document (ICC-based colour spaces wherever they
// stand, and the destination profiles of the output intents) whose version is above the
// limit major.minor.bugfix; -1 leaves a part (and the parts after it) free: (2, -1, -1)
// allows version 2 profiles only, (4, -1, -1) versions up to 4. The version is read from
// the profile header. One finding per profile stream, logging "ICCProfile" (description),
// "Version" (found) and "Limit". Also reports every such profile whose colour space has
// another number of components than the stream's /N ("ICCProfile", "N", "ColorSpace").
// With the setting "CheckDeviceClass" (key 4) it also reports the profile of every ICC-based
// colour space that is not an input, display, output or colour space conversion profile
// (scnr, mntr, prtr, spac) of a Gray, RGB, CMYK or Lab colour space, as ISO 32000 allows
// there ("ICCProfile", "DeviceClass", "ColorSpace"); destination profiles of output intents
// have rules of their own and are not judged by it.
class GOVCheckICCProfileVersion : public GOVStandardCheck {
public:
    GOVCheckICCProfileVersion(long major = 4, long minor = -1, long bugfix = -1, bool checkDeviceClass = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVCheckICCProfileVersion)
    long GetMajor() const { return fMajor; }
    long GetMinor() const { return fMinor; }
    long GetBugfix() const { return fBugfix; }
    bool GetCheckDeviceClass() const { return fCheckDeviceClass; }
    bool WantsContent() const override { return false; }
    void Visit(GODocument& document) override;

    // The version of ICC data from its header as major, minor, bugfix; false for data too
    // short to be a profile.
    static bool ReadVersion(std::string_view data, long version[3]);
    // Whether a version is above the limit (parts of -1 are free).
    static bool Exceeds(const long version[3], const long limit[3]);
    // Whether ICC data's header names a device class and a colour space that an ICC-based
    // colour space may have (false for data too short to be a profile).
    static bool IsAllowedInICCBased(std::string_view data);

private:
    long fMajor, fMinor, fBugfix;
    bool fCheckDeviceClass;
    GrRecordConfiguration* fVersionConfiguration = nullptr;
    GrRecordConfiguration* fComponentsConfiguration = nullptr;
    GrRecordConfiguration* fClassConfiguration = nullptr;
};

// How the ICC tag of painted colour stands to the document's output intent profile (the
// first /DestOutputProfile of a PDF/X output intent, else of a PDF/A one).
class GOVOutputIntentComparison {
public:
    enum Kind { kUnrelated = 0, kDiffers = 1, kEquals = 2 };
    // Forgets the profile read (a new document).
    void Reset() { fPdf = nullptr; }
    // kDiffers: the tag's profile has the colour space of the output intent profile but is
    // another profile; kEquals: it is the same profile (equal bytes, or equal profile ids);
    // kUnrelated: another colour space, or no output intent profile.
    Kind Compare(const GOColorSpaceResource& tag);
    // The output intent profile of the document of a space (empty when there is none).
    std::string_view IntentProfile(QPDF* pdf);

private:
    QPDF* fPdf = nullptr;
    std::shared_ptr<const std::string> fIntent;  // the profile's data (shared with its reading)
};

// The ICC tags an object paints with (fill, stroke, image samples, shading; also as the
// base of an Indexed space).
std::vector<std::shared_ptr<GOColorSpaceResource>> GOVICCTagsOf(const GOContentObject& object,
                                                              GOVRunScope* scope = nullptr);

// The members the visitors comparing ICC-based colour with the output intent's profile share
// (the selection and the check): the two flags, which outcomes of the comparison they look
// for (settings "DifferentProfile", key 1, and "SameProfile", key 2), and the comparison,
// begun anew for each document.
template <class Base>
class GOVICCDiffOutputIntentVisitor : public Base {
public:
    bool GetDiffers() const { return fDiffers; }
    bool GetEquals() const { return fEquals; }
    void RunDocumentStart(GOVRunScope& scope) override {
        fCompare.Reset();
        Base::RunDocumentStart(scope);
    }

protected:
    template <class... BaseArgs>
    GOVICCDiffOutputIntentVisitor(bool differs, bool equals, BaseArgs... baseArgs)
        : Base(baseArgs...), fDiffers(differs), fEquals(equals) {}
    const GOVSettingsTable* GetSettingsTable() const override {
        static const GOVSettingsTable table{GOVField<&GOVICCDiffOutputIntentVisitor::fDiffers>(1, "DifferentProfile"),
                                            GOVField<&GOVICCDiffOutputIntentVisitor::fEquals>(2, "SameProfile")};
        return &table;
    }

    bool fDiffers, fEquals;
    GOVOutputIntentComparison fCompare;
};

// Selects the content objects painted in ICC-based colour whose profile differs from the
// output intent's (first flag) or is the output intent's (second flag); see
// GOVOutputIntentComparison.
class GOVSelectICCDiffOutputIntent : public GOVICCDiffOutputIntentVisitor<GOVContentSelect> {
public:
    GOVSelectICCDiffOutputIntent(bool differs = true, bool equals = false);
    GOV_DECLARE_CLONE(GOVSelectICCDiffOutputIntent)
    bool Select(GOContentObject& object) override;
};

// Reports the selected objects painted in ICC-based colour whose profile differs from the
// output intent's (first flag) or is the output intent's (second flag), one finding per
// object and kind, logging "ICCProfile" (the tag's description) and "OutputIntentProfile".
class GOVCheckICCDiffOutputIntent : public GOVICCDiffOutputIntentVisitor<GOVStandardContentCheck> {
public:
    GOVCheckICCDiffOutputIntent(bool differs = true, bool equals = true);
    GOV_DECLARE_CLONE(GOVCheckICCDiffOutputIntent)
    void LogConfiguration() override;
    void Visit(GOContentObject& object) override;

private:
    GrRecordConfiguration* fDiffConfiguration = nullptr;
    GrRecordConfiguration* fEqualConfiguration = nullptr;
};

// Selects the whole document (its pages, annotations and content objects) when its output
// intent has the colour space asked for (OutputIntentColorSpace: 2 gray, 3 RGB, 4 CMYK; 0
// any output intent): the profile's colour space, else that of the registered condition the
// identifier names. PDF/X output intents come first, then PDF/A ones.
class GOVSelectByOutputIntentCS : public GOVContentSelect {
public:
    explicit GOVSelectByOutputIntentCS(GOPDFXSupport::OutputIntentColorSpace space = GOPDFXSupport::kOutputIntentCMYK);
    GOV_DECLARE_SETTINGS_VISITOR(GOVSelectByOutputIntentCS)
    GOPDFXSupport::OutputIntentColorSpace GetColorSpace() const { return fSpace; }
    bool WantsAnnotations() const override { return true; }
    void RunDocumentStart(GOVRunScope& scope) override;
    void ApplySelection(GOVRunScope& scope) override;
    bool Select(GODocument&) override { return fMatches; }
    bool Select(GOPage&) override { return fMatches; }
    bool Select(GOAnnotation&) override { return fMatches; }
    bool Select(GOContentObject&) override { return fMatches; }

    // Whether the document's output intent has the colour space.
    static bool Matches(QPDF& pdf, GOPDFXSupport::OutputIntentColorSpace space);

private:
    GOPDFXSupport::OutputIntentColorSpace fSpace;
    GODocument* fDocument = nullptr;
    bool fMatches = false;
};
