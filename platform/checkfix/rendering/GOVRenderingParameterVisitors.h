#pragma once
#include <cstdint>
#include <map>
#include <string>

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "GOVFamilies.h"

class GOColorSpec;
class GOContentObject;
class GOElement;
struct GOColorState;
class GrRecordConfiguration;

// Device-dependent rendering parameters of the graphic state: transfer functions (/TR, /TR2),
// halftones (/HT), halftone origin (/HTP, /HTO), black generation (/BG, /BG2) and
// under-colour removal (/UCR, /UCR2). They are set by graphic state parameter dictionaries
// (gs) in page contents, forms and annotation appearances; every content object carries the
// values in force where it is painted. The checks report the objects painted under such a
// value; the removals set the device's default back for the selected objects (the content is
// written anew with /Default entries); GOVChangeApplyTR bakes the transfer functions into the
// colour values and image samples instead.

enum GOVRenderingParameterActionIDs : long {
    kGOVActionCheckTransfer = 2301,
    kGOVActionChangeRemoveTR = 2302,
    kGOVActionChangeApplyTR = 2303,
    kGOVActionCheckHalftone = 2304,
    kGOVActionChangeRemoveHT = 2305,
    kGOVActionCheckHalftonePhase = 2306,
    kGOVActionChangeRemoveHTP = 2307,
    kGOVActionCheckBlackGeneration = 2308,
    kGOVActionChangeRemoveBG = 2309,
    kGOVActionCheckUnderColorRemoval = 2310,
    kGOVActionChangeRemoveUCR = 2311,
};

// Message ids: the action id times 1000 plus 1 (the finding), 2 (a failure), 100 (the title).
enum GOVRenderingParameterStringIDs : int32_t {
    kStrTransferFunction = 2301001,
    kStrTitleCheckTransfer = 2301100,
    kStrTransferRemoved = 2302001,
    kStrTitleChangeRemoveTR = 2302100,
    kStrTransferApplied = 2303001,
    kStrTransferNotApplied = 2303002,
    kStrTitleChangeApplyTR = 2303100,
    kStrHalftone = 2304001,
    kStrTitleCheckHalftone = 2304100,
    kStrHalftoneRemoved = 2305001,
    kStrTitleChangeRemoveHT = 2305100,
    kStrHalftonePhase = 2306001,
    kStrTitleCheckHalftonePhase = 2306100,
    kStrHalftonePhaseRemoved = 2307001,
    kStrTitleChangeRemoveHTP = 2307100,
    kStrBlackGeneration = 2308001,
    kStrTitleCheckBlackGeneration = 2308100,
    kStrBlackGenerationRemoved = 2309001,
    kStrTitleChangeRemoveBG = 2309100,
    kStrUnderColorRemoval = 2310001,
    kStrTitleCheckUnderColorRemoval = 2310100,
    kStrUnderColorRemovalRemoved = 2311001,
    kStrTitleChangeRemoveUCR = 2311100,
};

// Registers the visitors with the action registry and their texts with the string pool.
void GOVRegisterRenderingParameterActions();
void GOVRegisterRenderingParameterStrings();

// The objects a rendering-parameter visitor looks at (its purpose).
class GOVTransferSupport {
public:
    enum Purpose : long {
        kAllObjects = 0,      // every painting object: text, paths, images, shadings, PostScript
        kTextAndLineArt = 1,  // text and paths
        kImages = 2,          // image XObjects and inline images
        // Every painting object, for a document that is to meet a PDF/X or PDF/A standard: of
        // the earlier standards (PDF/X-1a, PDF/X-3, PDF/A-1), or of the later ones (PDF/X-4,
        // PDF/A-2 and later). Those standards forbid the transfer entries themselves, so a
        // transfer removal of these purposes also takes out names that stand for the identity
        // (only the device default remains) and the entries of every graphic-state dictionary
        // the pages' resources hold, used or not.
        kStandardEarlierRules = 3,
        kStandardLaterRules = 4,
    };
    static bool IsStandardPurpose(long purpose) {
        return purpose == kStandardEarlierRules || purpose == kStandardLaterRules;
    }
    // Whether the object paints and is of the purpose's kinds (forms do not paint themselves:
    // their contents are objects of their own; any other purpose counts as all objects).
    static bool Covers(long purpose, const GOContentObject& object);
};

// Which entry of the graphic state a visitor looks at.
enum class GOVRenderingParameter { kTransfer, kBlackGeneration, kUndercolorRemoval, kHalftone, kHalftoneOrigin };

// The value in force (null when none, or a name that stands for the device's own), and the
// field that holds it.
QPDFObjectHandle GOVGetRenderingParameter(const GOColorState& state, GOVRenderingParameter parameter);
QPDFObjectHandle& GOVRenderingParameterField(GOColorState& state, GOVRenderingParameter parameter);
// A short text of a value for the findings: "FunctionType 2", "HalftoneType 1", "4 functions",
// the name of a named value, or the numbers of an array of numbers.
GString GOVDescribeRenderingParameter(QPDFObjectHandle value);

// Reports each covered object painted under the entry, logging "Value".
class GOVCheckRenderingParameter : public GOVContentCheck {
public:
    long GetPurpose() const { return fPurpose; }
    void LogConfiguration() override;
    void Visit(GOContentObject& object) override;

protected:
    GOVCheckRenderingParameter(long id, int32_t title, int32_t message, GOVRenderingParameter parameter, long purpose);
    const GOVSettingsTable* GetSettingsTable() const override;

    long fPurpose;

private:
    int32_t fMessage;
    GOVRenderingParameter fParameter;
};

// Sets the device's default back for each covered object painted under the entry; each
// changed object is a finding (category "Fix") logging the "Value" removed.
class GOVChangeRemoveRenderingParameter : public GOVDefaultChange {
public:
    using GOVDefaultChange::EndVisit;
    using GOVDefaultChange::Visit;
    long GetPurpose() const { return fPurpose; }
    void LogConfiguration() override;
    void Visit(GOContentObject& object) override;
    // With a standard purpose, the transfer removal takes the transfer entries out of every
    // graphic-state dictionary of the pages' resources (forms, patterns and annotation
    // appearances included); one finding names the dictionaries changed.
    void EndVisit(GODocument& document) override;
    // No dictionary of the document holds the entry's keys: no object is painted under it.
    bool ChangesNothingIn(GODocument& document) const override;

protected:
    GOVChangeRemoveRenderingParameter(long id, int32_t title, int32_t message, GOVRenderingParameter parameter,
                                      long purpose);
    const GOVSettingsTable* GetSettingsTable() const override;

    long fPurpose;

private:
    int32_t fMessage;
    GOVRenderingParameter fParameter;
};

// The members every purpose-taking visitor of the family restates: the constructor that names
// its action, title, finding and graphic-state entry (the purpose defaults to all objects),
// and CreateClone. Each visitor derives from GOVRenderingParameterVisitor<itself, its family
// base (GOVCheckRenderingParameter or GOVChangeRemoveRenderingParameter), the ids, the entry>
// and inherits the constructor.
template <class Derived, class Base, long Id, int32_t Title, int32_t Message, GOVRenderingParameter Parameter>
class GOVRenderingParameterVisitor : public Base {
public:
    explicit GOVRenderingParameterVisitor(long purpose = GOVTransferSupport::kAllObjects)
        : Base(Id, Title, Message, Parameter, purpose) {}
    GOVisitorBase* CreateClone() const override { return new Derived(static_cast<const Derived&>(*this)); }
};

class GOVCheckTransfer : public GOVRenderingParameterVisitor<GOVCheckTransfer, GOVCheckRenderingParameter,
                                                             kGOVActionCheckTransfer, kStrTitleCheckTransfer,
                                                             kStrTransferFunction, GOVRenderingParameter::kTransfer> {
public:
    using GOVRenderingParameterVisitor::GOVRenderingParameterVisitor;
};

class GOVChangeRemoveTR : public GOVRenderingParameterVisitor<GOVChangeRemoveTR, GOVChangeRemoveRenderingParameter,
                                                              kGOVActionChangeRemoveTR, kStrTitleChangeRemoveTR,
                                                              kStrTransferRemoved, GOVRenderingParameter::kTransfer> {
public:
    using GOVRenderingParameterVisitor::GOVRenderingParameterVisitor;
};

class GOVCheckHalftone
    : public GOVRenderingParameterVisitor<GOVCheckHalftone, GOVCheckRenderingParameter, kGOVActionCheckHalftone,
                                          kStrTitleCheckHalftone, kStrHalftone, GOVRenderingParameter::kHalftone> {
public:
    using GOVRenderingParameterVisitor::GOVRenderingParameterVisitor;
};

class GOVChangeRemoveHT : public GOVRenderingParameterVisitor<GOVChangeRemoveHT, GOVChangeRemoveRenderingParameter,
                                                              kGOVActionChangeRemoveHT, kStrTitleChangeRemoveHT,
                                                              kStrHalftoneRemoved, GOVRenderingParameter::kHalftone> {
public:
    using GOVRenderingParameterVisitor::GOVRenderingParameterVisitor;
};

class GOVCheckBlackGeneration
    : public GOVRenderingParameterVisitor<GOVCheckBlackGeneration, GOVCheckRenderingParameter,
                                          kGOVActionCheckBlackGeneration, kStrTitleCheckBlackGeneration,
                                          kStrBlackGeneration, GOVRenderingParameter::kBlackGeneration> {
public:
    using GOVRenderingParameterVisitor::GOVRenderingParameterVisitor;
};

class GOVChangeRemoveBG
    : public GOVRenderingParameterVisitor<GOVChangeRemoveBG, GOVChangeRemoveRenderingParameter,
                                          kGOVActionChangeRemoveBG, kStrTitleChangeRemoveBG, kStrBlackGenerationRemoved,
                                          GOVRenderingParameter::kBlackGeneration> {
public:
    // The objects it changes, as GOVTransferSupport::Purpose.
    enum Purpose : long {
        kAllObjects = GOVTransferSupport::kAllObjects,
        kTextAndLineArt = GOVTransferSupport::kTextAndLineArt,
        kImages = GOVTransferSupport::kImages,
    };
    using GOVRenderingParameterVisitor::GOVRenderingParameterVisitor;
};

class GOVCheckUnderColorRemoval
    : public GOVRenderingParameterVisitor<GOVCheckUnderColorRemoval, GOVCheckRenderingParameter,
                                          kGOVActionCheckUnderColorRemoval, kStrTitleCheckUnderColorRemoval,
                                          kStrUnderColorRemoval, GOVRenderingParameter::kUndercolorRemoval> {
public:
    using GOVRenderingParameterVisitor::GOVRenderingParameterVisitor;
};

class GOVChangeRemoveUCR
    : public GOVRenderingParameterVisitor<GOVChangeRemoveUCR, GOVChangeRemoveRenderingParameter,
                                          kGOVActionChangeRemoveUCR, kStrTitleChangeRemoveUCR,
                                          kStrUnderColorRemovalRemoved, GOVRenderingParameter::kUndercolorRemoval> {
public:
    using GOVRenderingParameterVisitor::GOVRenderingParameterVisitor;
};

// The halftone origin of every painting object (no settings).
class GOVCheckHalftonePhase : public GOVCheckRenderingParameter {
public:
    GOVCheckHalftonePhase();
    GOV_DECLARE_CLONE(GOVCheckHalftonePhase)

protected:
    const GOVSettingsTable* GetSettingsTable() const override { return nullptr; }
};

// Removes the halftone origin of every painting object; the /HTP and /HTO entries also leave
// the graphic state dictionaries of the contents it changed.
class GOVChangeRemoveHTP : public GOVChangeRemoveRenderingParameter {
public:
    GOVChangeRemoveHTP();
    GOV_DECLARE_CLONE(GOVChangeRemoveHTP)
    void EndVisit(GOPage& page) override;

protected:
    const GOVSettingsTable* GetSettingsTable() const override { return nullptr; }
};

// How transfer functions reach spot colours (GOVChangeApplyTR).
class GOVPrepressSupport {
public:
    enum SpotcolorBehaviour : long {
        kSpotThroughGray = 0,  // a tint goes through the gray (single or fourth) function, as ink
        kSpotUnchanged = 1,    // tints stay as they are
    };
};

// Applies the transfer functions in force to the colours of the selected objects and then
// removes them, so that the object prints as before on a device that ignores transfer
// functions: fill and stroke colours of text and paths in DeviceGray, DeviceRGB, DeviceCMYK
// (subtractive components go through the function as their additive complement), spot
// colours as the behaviour says, the fill colour of stencil masks, and the samples of 8-bit
// DeviceGray, DeviceRGB and DeviceCMYK images (an image XObject gets a changed copy, so
// that other uses of it keep their samples). Objects whose colours cannot take the function
// (patterns, shadings, CIE-based or indexed colours, compressed inline images, other
// sample depths) keep it and are logged as failures ("Reason").
class GOVChangeApplyTR : public GOVDefaultChange {
public:
    enum Objects : long { eText = 1, ePath = 2, eImage = 4, eOther = 8, eAllObjects = 15 };

    explicit GOVChangeApplyTR(long objects = eAllObjects, long spotBehaviour = GOVPrepressSupport::kSpotThroughGray);
    GOV_DECLARE_LOGGING_VISITOR(GOVChangeApplyTR)
    using GOVDefaultChange::Visit;

    long GetObjects() const { return fObjects; }
    long GetSpotBehaviour() const { return fSpotBehaviour; }
    void StartProcessing() override;
    void StopProcessing() override;
    void Visit(GOContentObject& object) override;
    // No dictionary of the document holds a transfer entry: no object is painted under one.
    bool ChangesNothingIn(GODocument& document) const override;

    // A colour value through the transfer (a function or an array of four); false when the
    // colour's space cannot take it.
    static bool ApplyToColor(QPDFObjectHandle transfer, long spotBehaviour, const GOColorSpec& in, GOColorSpec& out,
                             std::string& reason);

private:
    bool ApplyToImage(GOElement& element, QPDFObjectHandle transfer, std::string& reason);
    void Fail(const std::string& reason);

    long fObjects;
    long fSpotBehaviour;
    GrRecordConfiguration* fFailure = nullptr;
    // Image streams already copied with a transfer applied, by the original and the transfer.
    std::map<std::pair<QPDFObjGen, std::string>, QPDFObjectHandle> fConverted;
};
