#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "GBuffer.h"
#include "GCICCProfile.h"
#include "GContainers.h"
#include "GOVDefaultColorVisitors.h"
#include "GOVFamilies.h"
#include "GString.h"
#include "GrValue.h"

class GODocument;
class GOContent;
class GOContentObject;
class GOPage;
class GOColorSpaceResource;
class GrRecordConfiguration;
class QPDF;

// Profile bytes a visitor holds, shared with its clones: a visitor is cloned into each table
// of a profile compile and of a run, and an output profile is large. Stored in the settings
// as a string of the bytes.
class GOVSharedBytes {
public:
    GOVSharedBytes() = default;
    explicit GOVSharedBytes(GBuffer data);
    explicit GOVSharedBytes(std::shared_ptr<const std::string> bytes);
    bool IsEmpty() const { return !fBytes || fBytes->empty(); }
    size_t GetSize() const { return fBytes ? fBytes->size() : 0; }
    const std::string& Str() const;
    // The bytes to share further (null when empty).
    const std::shared_ptr<const std::string>& Shared() const { return fBytes; }

private:
    std::shared_ptr<const std::string> fBytes;
};

// The output intent a PDF/X or PDF/A document declares in its catalog's /OutputIntents: the
// entries of the standard's subtype (/GTS_PDFX for the PDF/X versions, /GTS_PDFA1 for the
// PDF/A parents 6 and 7), each with its output condition texts and its destination profile.
class GOVOutputIntentSupport {
public:
    // One output intent dictionary of the document.
    struct Entry {
        QPDFObjectHandle dict;
        std::string identifier;      // /OutputConditionIdentifier
        bool hasIdentifier = false;  // /OutputConditionIdentifier is a string (also an empty one)
        std::string registry;        // /RegistryName
        std::string info;            // /Info
        bool hasProfile = false;     // /DestOutputProfile present
        bool hasProfileRef = false;  // /DestOutputProfileRef present (referenced profile)
        // The decoded profile stream (null when absent or unreadable), shared with the
        // stream's reading (GOVReadICCStream).
        std::shared_ptr<const std::string> profileData;
        GCICCProfileRef profile;     // the profile when lcms2 reads it
        long streamComponents = 0;   // /N of the profile stream (0 when absent)
    };

    // The output intent subtype of a version ("/GTS_PDFX" or "/GTS_PDFA1").
    static const char* SubtypeOf(long version);
    // The document's output intents of the version's subtype, in array order.
    static std::vector<Entry> GetEntries(QPDF& pdf, long version);
    // Every output intent dictionary of the document, whatever its subtype, in array order.
    static std::vector<QPDFObjectHandle> GetAllIntents(QPDF& pdf);
    // Whether the standard of the version needs a destination profile for the condition
    // identifier: PDF/X-4 and the PDF/A parents always, the other PDF/X versions when the
    // identifier names no registered output condition.
    static bool NeedsProfile(long version, const std::string& identifier);
    // Whether a profile may stand as the destination of an output intent: lcms2 reads it,
    // its colour space is gray, RGB or CMYK, its class is output (or display for PDF/A),
    // and the stream's /N, when given, is its number of components.
    static bool IsUsableProfile(const Entry& entry, long version);
    // The colour type (2 gray, 3 RGB, 4 CMYK) that the document's output intent of the
    // version declares: its profile's colour space, else the registered condition's; 0
    // when the document has none.
    static int32_t GetIntentColorType(QPDF& pdf, long version);
    // The number of components of a colour type (0 for others).
    static long ComponentsOf(int32_t colorType);
};

// What the output-intent check and selection look for. The document must have exactly one
// output intent of the version's subtype, with a condition identifier and, where the
// standard needs one, a usable destination profile. With the condition flag on, the
// identifier, registry name and colour-space text that are given must match; with the ICC
// flag on, the document's profile must be usable and, when a profile is given, the same
// (equal data, or equal description and colour space).
struct GOVOutputIntentExpectation {
    // A problem found: its message id and the values logged with it.
    struct Problem {
        int32_t stringID;
        GrNamedValues values;
    };

    GOVOutputIntentExpectation() = default;
    GOVOutputIntentExpectation(long version, bool conditionFlag, bool iccFlag, const GString& identifier,
                               const GString& registry, const GString& colorSpace, const GOColorSpaceResource* space);
    std::vector<Problem> Examine(QPDF& pdf) const;

    long version = 0;
    bool conditionFlag = false;
    bool iccFlag = false;
    GString identifier;
    GString registry;
    GString colorSpace;
    GOVSharedBytes profileData;  // the ICC data of the expected profile (empty: none given)
};

// A visitor of the family Base that tests the document's output intent: the check and
// the selection below. Settings: "Version" (1), "CheckCondition" (2), "CheckICC" (3),
// "OutputConditionIdentifier" (4), "RegistryName" (5), "ColorSpace" (6), the expected
// profile's data (7).
template <class Base>
class GOVOutputIntentTest : public Base {
public:
    const GOVOutputIntentExpectation& GetExpectation() const { return fExpect; }
    bool WantsContent() const override { return false; }

protected:
    GOVOutputIntentTest(long id, long titleID, const GOVOutputIntentExpectation& expect)
        : Base(id, 1, titleID), fExpect(expect) {}
    const GOVSettingsTable* GetSettingsTable() const override;
    static GOVSharedBytes& ExpectedProfile(GOVOutputIntentTest& v) { return v.fExpect.profileData; }

    GOVOutputIntentExpectation fExpect;
};

// Selects the document when its output intent is missing, not as the standard needs it, or
// not the expected one: the documents an output-intent change is to fix.
class GOVSelectPDFXOutputIntent : public GOVOutputIntentTest<GOVDefaultSelect> {
public:
    GOVSelectPDFXOutputIntent(long version = 0, bool conditionFlag = false, bool iccFlag = false,
                              const GString& identifier = GString(), const GString& registry = GString(),
                              const GString& colorSpace = GString(), const GOColorSpaceResource* space = nullptr);
    GOV_DECLARE_CLONE(GOVSelectPDFXOutputIntent)
    bool Select(GODocument& document) override;
};

// Reports each problem of the document's output intent as a finding of its own (no output
// intent, several, no identifier, condition differs, no destination profile, profile not
// usable, profile differs), logging "OutputConditionIdentifier" and "Expected".
//
// PDF/X asks every document for its output intent. PDF/A asks for one only where the
// document needs it (ISO 19005-1 6.2.3.3, ISO 19005-2 6.2.4.3 and 6.2.10): where it paints
// device colour that no default colour space replaces, or, under PDF/A-2, where a page paints
// with transparency and its group gives no blending colour space. For the PDF/A versions the
// check therefore looks at the content and reports a missing output intent at the end of the
// document, once, only when such content was found.
class GOVCheckPDFXOutputIntent : public GOVOutputIntentTest<GOVDefaultCheck> {
public:
    GOVCheckPDFXOutputIntent(long version = 0, bool conditionFlag = false, bool iccFlag = false,
                             const GString& identifier = GString(), const GString& registry = GString(),
                             const GString& colorSpace = GString(), const GOColorSpaceResource* space = nullptr);
    GOV_DECLARE_CLONE(GOVCheckPDFXOutputIntent)
    bool WantsContent() const override;
    void StartProcessing() override;
    void LogConfiguration() override;
    void Visit(GODocument& document) override;
    void Visit(GOContentObject& object) override;
    void EndVisit(GODocument& document) override;

private:
    std::vector<GrRecordConfiguration*> fConfigurations;
    bool fIntentMissing = false;  // PDF/A: no output intent, reported once content needs one
    bool fIntentNeeded = false;   // PDF/A: content that needs an output intent was seen
    long fLastPageIndex = -1;     // PDF/A-2: the page whose group was looked at last
    bool fPageHasBlendingSpace = false;
    GOVType3DeviceColor fType3;
};

// Writes the selected document's output intent of the version's subtype, replacing the
// entries of that subtype (other subtypes stay):
// - with use condition, the condition texts: /OutputConditionIdentifier (the identifier;
//   "Custom" when it is empty and a profile is written), /RegistryName (given, or the
//   registry of a registered condition), /OutputCondition and /Info; without it the
//   existing entry's texts stay;
// - with use ICC, /DestOutputProfile as an ICC stream with /N: the given profile, else the
//   existing entry's profile when it is usable. Without a profile to write, the output
//   intent holds the condition texts only, and where the standard needs a destination
//   profile a failure says that none was written; an output intent with neither an
//   identifier nor a profile is not written (failure);
// - each text of the extra subtypes table writes the same output intent under that subtype
//   as well;
// - with the last flag, every other output intent that has a destination profile is given
//   the written one, so that all output intents of the document share one profile.
// With logging on, the change is a finding logging "OutputConditionIdentifier" and
// "DestOutputProfile" (the profile's description).
class GOVChangePDFXOutputIntent : public GOVWholeDocumentChange {
public:
    GOVChangePDFXOutputIntent(long version = 0, bool useCondition = true, bool useICC = true,
                              const GString& identifier = GString(), const GString& registry = GString(),
                              const GString& colorSpace = GString(), const GOColorSpaceResource* space = nullptr,
                              const GTable<GString>& extraSubtypes = GTable<GString>(), bool lastFlag = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVChangePDFXOutputIntent)
    void StartProcessing() override { fFailure = nullptr; }
    void Visit(GODocument& document) override;
    // It writes the catalog's output intents (and the profile they share) only.
    bool ChangesNoPageContent() const override { return true; }

    long GetPDFXVersion() const { return fVersion; }
    bool GetUseCondition() const { return fUseCondition; }
    bool GetUseICC() const { return fUseICC; }
    const GString& GetIdentifier() const { return fIdentifier; }
    const GString& GetRegistry() const { return fRegistry; }
    const GString& GetColorSpace() const { return fColorSpace; }
    const GOVSharedBytes& GetProfileData() const { return fProfileData; }
    bool GetLastFlag() const { return fLastFlag; }
    // The extra subtypes, one per line.
    const GString& GetExtraSubtypes() const { return fExtraSubtypes; }

private:
    static GOVSharedBytes& ProfileField(GOVChangePDFXOutputIntent& v) { return v.fProfileData; }

    long fVersion;
    bool fUseCondition;
    bool fUseICC;
    GString fIdentifier;
    GString fRegistry;
    GString fColorSpace;
    GOVSharedBytes fProfileData;
    GString fExtraSubtypes;
    bool fLastFlag;
    GrRecordConfiguration* fFailure = nullptr;
};

// Makes device colour ICC-based where the document's output intent does not cover it: for
// each given space (gray, RGB, CMYK; null leaves that device space alone, and with none given
// at all, as the standards' programmes pass it, the colour engine's default profile of each
// device family stands in), device colour of
// that kind that the output intent does not allow (GOVOutputIntentAllows; gray counts as
// covered by a CMYK intent) and no default space replaces yet gets the space as the
// DefaultGray, DefaultRGB or DefaultCMYK entry of the resources it is painted with: the
// resources of the page, form, pattern cell, soft mask or annotation appearance whose
// content paints it (transparency groups' blending colour spaces with the group's
// resources). Resources that paint no such colour are left as they are, so a document
// without device RGB gets no DefaultRGB. The version names the output intent's subtype
// (the other standard's when the document has none of it). Logs one finding per entry set,
// with "ColorSpace", the entry.
class GOVChangePDFX3DeviceColors : public GOVDefaultChange {
public:
    GOVChangePDFX3DeviceColors(GOColorSpaceResource* gray = nullptr, GOColorSpaceResource* rgb = nullptr,
                               GOColorSpaceResource* cmyk = nullptr, long version = 0);
    GOV_DECLARE_CLONE(GOVChangePDFX3DeviceColors)
    void StartProcessing() override;
    void LogConfiguration() override;
    using GOVDefaultChange::Visit;
    void Visit(GOContentObject& object) override;
    // The given spaces' objects (null handles where none was given).
    const QPDFObjectHandle& GetSpace(int index) const { return fSpaces[index]; }
    long GetPDFXVersion() const { return fVersion; }

protected:
    void SaveSelf(GOVisitorSettings& settings) const override;
    void LoadSelf(const GOVisitorSettings& settings) override;

private:
    // Sets the default entry for the device space in the resources (creating the colour
    // space dictionary where needed) and logs it; false when there was nothing to set.
    bool SetDefault(QPDF& pdf, QPDFObjectHandle resources, const std::string& device);
    // The space to set for a device family (gray 0, RGB 1, CMYK 2): the given one, or the
    // engine's default when none is given; a null handle when there is none.
    QPDFObjectHandle GivenSpace(int index);
    // The resources a content paints with, made where it has none.
    static QPDFObjectHandle ResourcesOf(GOContent& content, GOPage* page);

    mutable QPDFObjectHandle fSpaces[3];
    long fVersion;
    int32_t fIntentType = -1;                  // the output intent's colour type, once read
    QPDF* fDocument = nullptr;                 // the document fUsable belongs to
    QPDFObjectHandle fUsable[3];               // the given spaces as objects of that document
    std::shared_ptr<GOColorSpaceResource> fEngineSpaces[3];  // the engine's defaults, once read
    GOVType3DeviceColor fType3;
};

// Registers the visitors with the action registry and their texts with the string pool.
void GOVRegisterOutputIntentActions();
void GOVRegisterOutputIntentStrings();
