/*
 * Reports, removes or works in the device-dependent settings of the graphic state: transfer
 * functions, black generation, undercolor removal, halftones and halftone origin. A visitor first
 * may be asked whether the document holds a relevant entry at all, answered from one walk whose
 * result is kept while the document stays unchanged. Visit then reads the setting in force for an
 * object, logs it, and for a fix clears it in the object's own colour state; the apply fix first
 * runs colours or image samples through the function. Objects alone do not reach entries left in
 * resource dictionaries, so two removals finish with an EndVisit that strips those.
 */
#include "GOVRenderingParameterVisitors.h"
#include "GOVStreamData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <set>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "GADoc.h"
#include "GOActionRegistry.h"
#include "GOColor.h"
#include "GOColorFunction.h"
#include "GOContent.h"
#include "GODocument.h"
#include "GOForm.h"
#include "GOImage.h"
#include "GOPage.h"
#include "GOVCheckColorType.h"
#include "GOVFixFailures.h"
#include "GOVNewConfiguration.h"
#include "GOVRegistration.h"
#include "GOVRunScope.h"
#include "GOVSettingsTable.h"
#include "GrRecordConfiguration.h"
#include "GStringPool.h"
#include "GOContentAs.h"
#include "GOVChangesDocument.h"
#include "GOVObjectWalk.h"

namespace {
// Keys of the logged values. The configurations and the findings use the same constants, so a
// finding's value lands under the name that was announced.
const char* const kRenderingValueName = "Value";
const char* const kRenderingReasonName = "Reason";

using Space = GOColorSpaceResource;

// The one-output function for a component: the array's entry for it when the transfer is an
// array of four, else the transfer itself.
QPDFObjectHandle TransferFunctionFor(QPDFObjectHandle transfer, int index) {
    // With four entries, index 0 to 2 serve red, green, blue or cyan, magenta, yellow, and index 3
    // serves gray or black. An array of another length is handed on whole and left to the
    // evaluation to accept or refuse.
    if (transfer.isArray() && transfer.getArrayNItems() == 4) return transfer.getArrayItem(index);
    return transfer;
}

// /Default stands for the device's own function, whose curve a document does not tell, so it
// counts here as changing nothing, just as /Identity does.
bool IsIdentityTransferName(QPDFObjectHandle f) {
    return f.isName() && (f.getName() == "/Identity" || f.getName() == "/Default");
}

// f(x) clipped to 0..1; the identity for the names that stand for it.
bool EvalTransfer(QPDFObjectHandle f, double x, double& y) {
    // Both names return the input as it is, without the clipping below. Since x is passed by
    // value, callers may give the same variable for x and y.
    if (IsIdentityTransferName(f)) {
        y = x;
        return true;
    }
    std::vector<double> out;
    // The finite test must come before the clipping: std::max(0.0, NaN) gives 0, so a failed
    // computation would otherwise pass for a real value. On failure y keeps its old value.
    if (!GOColorFunction::Evaluate(f, {x}, out) || out.empty() || !std::isfinite(out[0])) return false;
    y = std::min(1.0, std::max(0.0, out[0]));
    return true;
}

// A subtractive component goes through the function as its additive complement.
bool EvalTransferInk(QPDFObjectHandle f, double ink, double& out) {
    // Transfer functions work on additive values, where 1 is light. With f(x) = x squared, ink 0.3
    // becomes additive 0.7, then 0.49, and comes back as ink 0.51.
    double additive = 0;
    if (!EvalTransfer(f, 1 - ink, additive)) return false;
    out = 1 - additive;
    return true;
}

// Edits the graphic state dictionaries in place, so everything that shares them loses the entries
// too. Missing or malformed resources are passed over.
void StripHalftoneOriginEntries(QPDFObjectHandle resources) {
    if (!resources.isDictionary()) return;
    QPDFObjectHandle states = resources.getKey("/ExtGState");
    if (!states.isDictionary()) return;
    for (const std::string& key : states.getKeys()) {
        QPDFObjectHandle state = states.getKey(key);
        if (!state.isDictionary()) continue;
        if (state.hasKey("/HTP") || state.hasKey("/HTO")) {
            state.removeKey("/HTP");
            state.removeKey("/HTO");
            // A state written directly inside its parent may have no owner of its own, so the
            // enclosing dictionary is asked for the document to mark as changed.
            if (QPDF* owner = state.getOwningQPDF() ? state.getOwningQPDF() : states.getOwningQPDF())
                GADoc::FromQPDF(owner).SetDirty();
        }
    }
}
}  // namespace

// Support ----------------------------------------------------------------------------------

bool GOVTransferSupport::Covers(long purpose, const GOContentObject& object) {
    using namespace GOClassBits;
    // The class bits tested here sit in the first word of the type mask. An object may carry
    // several, and one match is enough.
    const uint32_t bits = object.GetObjectType().GetWord(0);
    const uint32_t textAndPaths = kText | kPath;
    const uint32_t images = kImageXObject | kInlineImage;
    const uint32_t painting = textAndPaths | images | kShading | kInlinePS | kPSXObject | kUnknownObject;
    switch (purpose) {
        case kTextAndLineArt:
            return (bits & textAndPaths) != 0;
        case kImages:
            return (bits & images) != 0;
        // Every purpose other than the two above, the standard ones included, covers all painting
        // kinds.
        default:
            return (bits & painting) != 0;
    }
}

// Gives a reference into the state, so one function serves for reading and for clearing a
// parameter. It lives no longer than the state it was taken from.
QPDFObjectHandle& GOVRenderingParameterField(GOColorState& state, GOVRenderingParameter parameter) {
    switch (parameter) {
        case GOVRenderingParameter::kTransfer:
            return state.transfer;
        case GOVRenderingParameter::kBlackGeneration:
            return state.blackGeneration;
        case GOVRenderingParameter::kUndercolorRemoval:
            return state.undercolorRemoval;
        case GOVRenderingParameter::kHalftone:
            return state.halftone;
        case GOVRenderingParameter::kHalftoneOrigin:
            // Leaves the switch for the return below, which also gives the function a result for a
            // value outside the enumeration.
            break;
    }
    return state.halftoneOrigin;
}

// An uninitialised handle is the single answer for "not set", whether the field is empty, null or
// one of the neutral names. Callers need only test isInitialized().
QPDFObjectHandle GOVGetRenderingParameter(const GOColorState& state, GOVRenderingParameter parameter) {
    // The cast is there to share the field lookup; the handle is copied and the state is not
    // written to.
    QPDFObjectHandle value = GOVRenderingParameterField(const_cast<GOColorState&>(state), parameter);
    // The names that stand for the device's own setting (and the identity transfer) set nothing.
    if (!value.isInitialized() || value.isNull() || IsIdentityTransferName(value)) return QPDFObjectHandle();
    return value;
}

// Makes a short text for the log. A name loses its slash, an array of four functions gives "4
// functions", and a sampled function stream gives "FunctionType 0".
GString GOVDescribeRenderingParameter(QPDFObjectHandle value) {
    if (!value.isInitialized()) return GString();
    std::string text;
    if (value.isName()) {
        text = value.getName().substr(1);
    } else if (value.isArray()) {
        bool numbers = true;
        // Tells a pair of coordinates, such as a halftone origin, from an array of functions. An
        // empty array counts as numbers and gives an empty text.
        for (int i = 0; i < value.getArrayNItems(); ++i) numbers = numbers && value.getArrayItem(i).isNumber();
        if (numbers) {
            // At most eight numbers are written, so a long array cannot swell the log.
            for (int i = 0; i < value.getArrayNItems() && i < 8; ++i)
                text += (i ? " " : "") + value.getArrayItem(i).unparse();
        } else {
            text = std::to_string(value.getArrayNItems()) + " functions";
        }
    } else if (value.isDictionary() || value.isStream()) {
        // A stream keeps its type entry in its dictionary, so both forms are read the same way
        // from here on.
        QPDFObjectHandle dict = value.isStream() ? value.getDict() : value;
        if (dict.getKey("/FunctionType").isInteger())
            text = "FunctionType " + std::to_string(dict.getKey("/FunctionType").getIntValue());
        else if (dict.getKey("/HalftoneType").isInteger())
            text = "HalftoneType " + std::to_string(dict.getKey("/HalftoneType").getIntValue());
        else
            text = "dictionary";
    } else {
        // Cut to 40 characters, as the written form of an arbitrary object has no fixed limit.
        text = value.unparse().substr(0, 40);
    }
    return GString(text);
}

// Checks and removals -------------------------------------------------------------------------

GOVCheckRenderingParameter::GOVCheckRenderingParameter(long id, int32_t title, int32_t message,
                                                       GOVRenderingParameter parameter, long purpose)
    : GOVContentCheck(id, 1, title), fPurpose(purpose), fMessage(message), fParameter(parameter) {}

void GOVCheckRenderingParameter::LogConfiguration() {
    GOVNewConfiguration(*this, fMessage, {kRenderingValueName});
}

void GOVCheckRenderingParameter::Visit(GOContentObject& object) {
    auto* element = GOContentAs<GOElement>(&object);
    if (!element || !GOVTransferSupport::Covers(fPurpose, object)) return;
    // Reads the state in force for this object, so a setting made once is reported for each
    // covered object drawn under it.
    const QPDFObjectHandle value = GOVGetRenderingParameter(*element->GetGraphicState().GetColorState(), fParameter);
    if (!value.isInitialized()) return;
    GrNamedValues values;
    GrSetNamedValue(values, kRenderingValueName, GrValue(GOVDescribeRenderingParameter(value)));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckRenderingParameter, GOVField<&GOVCheckRenderingParameter::fPurpose>(1, "Purpose"))

namespace {
// The graphic-state parameter entries that a dictionary of the document holds (wherever it
// stands: graphic-state parameter dictionaries of any resources, direct or not), one bit per
// entry of kRenderingKeys. A document whose objects cannot all be walked may hold them all.
// While the document stays as it is (GOVUnchangedStretch), the answer is kept: the fixes of
// one segment ask one after another.
const char* const kRenderingKeys[] = {"/TR", "/TR2", "/BG", "/BG2", "/UCR", "/UCR2", "/HT", "/HTP", "/HTO"};
// Nine entries give nine set bits, 0x1FF. The bit of an entry is its place in the array, and
// KeysOf relies on those places: reordering the array means changing KeysOf as well.
constexpr unsigned kAllRenderingKeys = (1u << (sizeof(kRenderingKeys) / sizeof(kRenderingKeys[0]))) - 1;

// The last answer of RenderingKeysHeld with the document and the stretch it holds for. A stretch
// of 0 marks it as empty.
struct HeldKeys {
    const QPDF* document = nullptr;
    uint64_t stretch = 0;
    unsigned keys = 0;
};
HeldKeys gHeldKeys;

// Handed to GOVUnchangedStretch as the callback that forgets the kept answer, so it must stay
// callable at any time and needs no arguments.
void DropHeldKeys() {
    gHeldKeys = HeldKeys();
}

unsigned RenderingKeysHeld(GODocument& document) {
    QPDF& pdf = document.GetGADoc().GetQPDF();
    const uint64_t stretch = GOVUnchangedStretch::Current();
    // Both stretch and document must match. Stretch 0 means that no unchanged stretch is running,
    // and then each call walks the document again.
    if (stretch != 0 && gHeldKeys.stretch == stretch && gHeldKeys.document == &pdf) return gHeldKeys.keys;
    unsigned held = 0;
    try {
        GOVWalkObjects(pdf, [&](long long, QPDFObjectHandle& node) {
            // Once all bits are set there is nothing left to learn, so the rest of the walk does
            // no key lookups.
            if (held == kAllRenderingKeys || !node.isDictionary()) return;
            for (size_t i = 0; i < sizeof(kRenderingKeys) / sizeof(kRenderingKeys[0]); ++i)
                if (!(held & (1u << i)) && node.hasKey(kRenderingKeys[i])) held |= 1u << i;
        }, GOVWalkKind::kDictionaries);
    } catch (const std::exception&) {
        // Errs towards doing the work: with every bit set, no fix can conclude that it has nothing
        // to do in a document that was only partly walked.
        held = kAllRenderingKeys;
    }
    if (stretch != 0) {
        // The static initialiser runs once in the process, so the callback is registered a single
        // time however many answers are kept.
        static const bool registered = (GOVUnchangedStretch::AddDrop(&DropHeldKeys), true);
        (void)registered;
        gHeldKeys = HeldKeys{&pdf, stretch, held};
    }
    return held;
}

// The entries of kRenderingKeys that set a parameter, as bits.
unsigned KeysOf(GOVRenderingParameter parameter) {
    // The shifts are places in kRenderingKeys. Both spellings of a parameter belong to it, since
    // either one can set it.
    switch (parameter) {
        case GOVRenderingParameter::kTransfer:
            return 1u << 0 | 1u << 1;  // /TR, /TR2
        case GOVRenderingParameter::kBlackGeneration:
            return 1u << 2 | 1u << 3;  // /BG, /BG2
        case GOVRenderingParameter::kUndercolorRemoval:
            return 1u << 4 | 1u << 5;  // /UCR, /UCR2
        case GOVRenderingParameter::kHalftone:
            return 1u << 6;  // /HT
        case GOVRenderingParameter::kHalftoneOrigin:
            return 1u << 7 | 1u << 8;  // /HTP, /HTO
    }
    // A value outside the enumeration is taken to depend on every entry, the cautious answer for
    // ChangesNothingIn.
    return kAllRenderingKeys;
}
}  // namespace

// Lets a fix be skipped without visiting content. If only /BG is held, the bits are 0x4: the
// transfer mask 0x3 finds nothing and gives true, while the black generation mask 0xC gives false.
// The test is by key alone, so an entry with a neutral value still counts as held.
bool GOVChangeRemoveRenderingParameter::ChangesNothingIn(GODocument& document) const {
    return (RenderingKeysHeld(document) & KeysOf(fParameter)) == 0;
}

GOVChangeRemoveRenderingParameter::GOVChangeRemoveRenderingParameter(long id, int32_t title, int32_t message,
                                                                     GOVRenderingParameter parameter, long purpose)
    : GOVDefaultChange(id, 1, title, kGOVFixFindings), fPurpose(purpose), fMessage(message), fParameter(parameter) {}

void GOVChangeRemoveRenderingParameter::LogConfiguration() {
    GOVNewConfiguration(*this, fMessage, {kRenderingValueName});
}

namespace {

// Narrower than IsIdentityTransferName on purpose of the standard checks: /Identity is an explicit
// entry here and does not pass.
bool IsDefaultName(QPDFObjectHandle value) {
    return value.isName() && value.getName() == "/Default";
}

// Takes /TR out of graphic-state dictionaries and sets /TR2 to /Default, in every resource
// dictionary reachable from the resources given (forms and tiling patterns have their own;
// shading patterns hold a graphic state). Counts the dictionaries changed.
class TransferEntryStripper {
public:
    // Counts dictionaries, not entries: one that loses /TR and has /TR2 reset adds 1, and a shared
    // indirect one is counted once.
    long changed = 0;

    // Resources and Form call each other down through nested forms. A cycle in a PDF has to pass
    // through an indirect object, so the check in Enter ends the recursion.
    void Resources(QPDFObjectHandle resources) {
        if (!resources.isDictionary() || !Enter(resources)) return;
        QPDFObjectHandle states = resources.getKey("/ExtGState");
        if (states.isDictionary())
            for (const std::string& key : states.getKeys()) State(states.getKey(key));
        // Images are handed over as well; having no /Resources, they end at the first test of the
        // nested call.
        QPDFObjectHandle xobjects = resources.getKey("/XObject");
        if (xobjects.isDictionary())
            for (const std::string& key : xobjects.getKeys()) Form(xobjects.getKey(key));
        QPDFObjectHandle patterns = resources.getKey("/Pattern");
        if (patterns.isDictionary())
            for (const std::string& key : patterns.getKeys()) {
                // A shading pattern's /ExtGState is one graphic state itself, not a dictionary of
                // named states as in resources, so it goes straight to State.
                QPDFObjectHandle pattern = patterns.getKey(key);
                if (pattern.isStream())
                    Form(pattern);
                else if (pattern.isDictionary())
                    State(pattern.getKey("/ExtGState"));
            }
    }
    // A form (or tiling pattern) stream, or an appearance entry (a stream or a dictionary of
    // appearance states).
    void Form(QPDFObjectHandle form) {
        // Takes an annotation's /AP at any level: the dictionary leads to /N, that either to a
        // stream or to a dictionary of states such as /On and /Off, and those to streams.
        if (form.isStream()) {
            if (Enter(form)) Resources(form.getDict().getKey("/Resources"));
        } else if (form.isDictionary() && Enter(form)) {
            for (const std::string& key : form.getKeys()) Form(form.getKey(key));
        }
    }

private:
    void State(QPDFObjectHandle state) {
        if (!state.isDictionary() || !Enter(state)) return;
        bool stripped = false;
        if (state.hasKey("/TR")) {
            state.removeKey("/TR");
            stripped = true;
        }
        // /TR2 is only reset where it exists, never added. One that is already /Default stays and
        // does not count as a change.
        if (state.hasKey("/TR2") && !IsDefaultName(state.getKey("/TR2"))) {
            state.replaceKey("/TR2", QPDFObjectHandle::newName("/Default"));
            stripped = true;
        }
        if (stripped) ++changed;
    }
    // False for an indirect object met before.
    bool Enter(QPDFObjectHandle object) { return !object.isIndirect() || fSeen.insert(object.getObjGen()).second; }

    // Kept for the life of the stripper, which serves all pages, so resources shared between pages
    // are worked through once.
    std::set<QPDFObjGen> fSeen;
};

// The page's resources, inherited from its page tree nodes when it has none of its own.
QPDFObjectHandle PageResources(QPDFObjectHandle page) {
    // The limit of 64 levels ends the climb if /Parent links form a loop. When no node has
    // resources the result is an uninitialised handle.
    for (int depth = 0; depth < 64 && page.isDictionary(); ++depth) {
        if (page.hasKey("/Resources")) return page.getKey("/Resources");
        page = page.getKey("/Parent");
    }
    return QPDFObjectHandle();
}

}  // namespace

// Visit clears the setting only for objects in content. Under a standard purpose the entry may not
// remain in any dictionary either, used or not, so this pass cleans the resources of pages, forms,
// patterns and annotation appearances. Other purposes cover only some objects and must leave
// shared dictionaries alone.
void GOVChangeRemoveRenderingParameter::EndVisit(GODocument& document) {
    if (!GOVTransferSupport::IsStandardPurpose(fPurpose) || fParameter != GOVRenderingParameter::kTransfer) return;
    TransferEntryStripper stripper;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(document.GetGADoc().GetQPDF()).getAllPages()) {
        QPDFObjectHandle dict = page.getObjectHandle();
        stripper.Resources(PageResources(dict));
        QPDFObjectHandle annotations = dict.getKey("/Annots");
        if (!annotations.isArray()) continue;
        for (QPDFObjectHandle annotation : annotations.aitems())
            if (annotation.isDictionary()) stripper.Form(annotation.getKey("/AP"));
    }
    // Nothing stripped means no changed mark and no log entry; otherwise one entry gives the count
    // for the whole document.
    if (stripper.changed == 0) return;
    document.GetGADoc().SetDirty();
    if (GOVRunScope* scope = GetRunScope()) scope->MarkChanged();
    GrNamedValues values;
    GrSetNamedValue(values, kRenderingValueName,
                    GrValue(GString(std::to_string(stripper.changed) + " graphic state dictionaries")));
    LogCurrentObject(values);
}

void GOVChangeRemoveRenderingParameter::Visit(GOContentObject& object) {
    auto* element = GOContentAs<GOElement>(&object);
    if (!element || !GOVTransferSupport::Covers(fPurpose, object)) return;
    QPDFObjectHandle value = GOVGetRenderingParameter(*element->GetGraphicState().GetColorState(), fParameter);
    // GOVGetRenderingParameter hides /Identity, so the raw field is looked at again. An object
    // under /TR /Identity is left alone for an ordinary purpose, but cleared and logged as
    // "Identity" for a standard one.
    if (!value.isInitialized() && GOVTransferSupport::IsStandardPurpose(fPurpose) &&
        fParameter == GOVRenderingParameter::kTransfer) {
        // The standards allow no transfer entry but the device default, not even the identity.
        QPDFObjectHandle set = GOVRenderingParameterField(
            const_cast<GOColorState&>(*element->GetGraphicState().GetColorState()), fParameter);
        if (set.isInitialized() && !set.isNull() && !IsDefaultName(set)) value = set;
    }
    if (!value.isInitialized()) return;
    // The local handle still refers to the old value after the field is emptied, so it can be
    // described in the log below.
    GOVRenderingParameterField(element->EditGraphicState().EditColorState(), fParameter) = QPDFObjectHandle();
    if (GOVRunScope* scope = GetRunScope()) scope->MarkChanged();
    GrNamedValues values;
    GrSetNamedValue(values, kRenderingValueName, GrValue(GOVDescribeRenderingParameter(value)));
    LogCurrentObject(values);
}

GOV_DEFINE_SETTINGS_TABLE(GOVChangeRemoveRenderingParameter,
                          GOVField<&GOVChangeRemoveRenderingParameter::fPurpose>(1, "Purpose"))

GOVCheckHalftonePhase::GOVCheckHalftonePhase()
    : GOVCheckRenderingParameter(kGOVActionCheckHalftonePhase, kStrTitleCheckHalftonePhase, kStrHalftonePhase,
                                 GOVRenderingParameter::kHalftoneOrigin, GOVTransferSupport::kAllObjects) {}

// All objects are covered, which suits the EndVisit below: it strips whole dictionaries, and those
// can serve objects of any kind.
GOVChangeRemoveHTP::GOVChangeRemoveHTP()
    : GOVChangeRemoveRenderingParameter(kGOVActionChangeRemoveHTP, kStrTitleChangeRemoveHTP, kStrHalftonePhaseRemoved,
                                        GOVRenderingParameter::kHalftoneOrigin, GOVTransferSupport::kAllObjects) {}

// A changed content is written anew without the origin; the dictionaries it was read from
// lose it too, so that no content of the page sets it any more.
void GOVChangeRemoveHTP::EndVisit(GOPage&) {
    GOVRunScope* scope = GetRunScope();
    // Pages on which no change was marked keep their dictionaries as they are.
    if (!scope || !scope->IsChanged()) return;
    GOPageContent* content = scope->GetObjects().GetPageContent();
    if (!content) return;
    StripHalftoneOriginEntries(content->GetResources());
    std::vector<GOContentObject*> objects;
    content->Flatten(objects);
    for (GOContentObject* object : objects)
        if (auto* form = GOContentAs<GOForm>(object)) {
            // A form's resources and those of its parsed content are both treated, as they need
            // not be the same object. If they are, the second call finds no entries and does
            // nothing.
            StripHalftoneOriginEntries(form->GetResources());
            if (form->GetContent()) StripHalftoneOriginEntries(form->GetContent()->GetResources());
        }
}

// GOVChangeApplyTR ------------------------------------------------------------------------------

GOVChangeApplyTR::GOVChangeApplyTR(long objects, long spotBehaviour)
    : GOVDefaultChange(kGOVActionChangeApplyTR, 1, kStrTitleChangeApplyTR, kGOVFixFindings),
      fObjects(objects),
      fSpotBehaviour(spotBehaviour) {}

bool GOVChangeApplyTR::ChangesNothingIn(GODocument& document) const {
    return (RenderingKeysHeld(document) & KeysOf(GOVRenderingParameter::kTransfer)) == 0;
}

void GOVChangeApplyTR::StartProcessing() {
    fFailure = nullptr;
    // The keys contain object numbers, which mean something only within one document; an entry
    // left from an earlier run could match an unrelated image.
    fConverted.clear();
}

void GOVChangeApplyTR::StopProcessing() {
    fFailure = nullptr;
    fConverted.clear();
}

void GOVChangeApplyTR::LogConfiguration() {
    GOVNewConfiguration(*this, kStrTransferApplied, {kRenderingValueName});
}

// Logs why an object kept its transfer function. Visit returns right after it, before the object's
// graphic state is edited.
void GOVChangeApplyTR::Fail(const std::string& reason) {
    GrNamedValues values;
    GrSetNamedValue(values, kRenderingReasonName, GrValue(GString(reason)));
    GOVLogFixFailure(*this, fFailure, kStrTransferNotApplied, values);
}

// Writes out only on success and reason only on failure. The colour space stays the same; only the
// component values move.
bool GOVChangeApplyTR::ApplyToColor(QPDFObjectHandle transfer, long spotBehaviour, const GOColorSpec& in,
                                    GOColorSpec& out, std::string& reason) {
    const std::shared_ptr<Space>& space = in.GetColorSpace();
    if (in.GetPattern().isInitialized() && !in.GetPattern().isNull()) {
        reason = "a pattern colour cannot take the transfer function";
        return false;
    }
    // Without a colour space there are no components to convert, so the colour is passed on and
    // counts as done.
    if (!space) {
        out = in;
        return true;
    }
    std::vector<double> values = in.GetValues();
    bool ok = true;
    switch (space->GetType()) {
        case Space::eDeviceGray:
            // Gray takes the fourth function of an array. The first failure stops further
            // evaluation, here and in the loops below.
            for (double& v : values) ok = ok && EvalTransfer(TransferFunctionFor(transfer, 3), v, v);
            break;
        case Space::eDeviceRGB:
            for (size_t i = 0; i < values.size() && i < 3; ++i)
                ok = ok && EvalTransfer(TransferFunctionFor(transfer, int(i)), values[i], values[i]);
            break;
        case Space::eDeviceCMYK:
            // Inks go through as their complements, cyan, magenta and yellow with the red, green
            // and blue functions and black with the fourth.
            for (size_t i = 0; i < values.size() && i < 4; ++i)
                ok = ok && EvalTransferInk(TransferFunctionFor(transfer, int(i)), values[i], values[i]);
            break;
        case Space::eSeparation:
        case Space::eDeviceN:
            // Depending on the setting, spot tints keep their values and still count as converted,
            // so the caller goes on to remove the function. Otherwise every colorant goes through
            // the fourth function as an ink.
            if (spotBehaviour == GOVPrepressSupport::kSpotUnchanged) break;
            for (double& v : values) ok = ok && EvalTransferInk(TransferFunctionFor(transfer, 3), v, v);
            break;
        default:
            // Other spaces are refused: their components are not the device values that a transfer
            // function takes as input.
            reason = "colours in " + space->GetFamilyName() + " cannot take the transfer function";
            return false;
    }
    if (!ok) {
        reason = "the transfer function cannot be evaluated";
        return false;
    }
    out = GOColorSpec(space, values);
    return true;
}

// Converts the samples into a new stream and points the image at it. All conditions are tested
// first, so a refusal leaves the image with its old stream.
bool GOVChangeApplyTR::ApplyToImage(GOElement& element, QPDFObjectHandle transfer, std::string& reason) {
    auto* xobject = GOContentAs<GOImageXObject>(&element);
    auto* image = GOContentAs<GOImageInterface>(&element);
    if (!xobject) {
        reason = "the samples of an inline image cannot take the transfer function";
        return false;
    }
    const std::shared_ptr<Space>& space = image->GetColorSpace();
    const int type = space ? int(space->GetType()) : 0;
    if (type != Space::eDeviceGray && type != Space::eDeviceRGB && type != Space::eDeviceCMYK) {
        reason = "images in " + (space ? space->GetFamilyName() : std::string("no colour space")) +
                 " cannot take the transfer function";
        return false;
    }
    // The tables below have one slot for each 8-bit value. A /Decode array would map samples to
    // other colour values first, so a sample divided by 255 would no longer be the component.
    if (image->GetBitsPerComponent() != 8 || image->GetImageDict().hasKey("/Decode")) {
        reason = "only images of 8 bits per component without a decode array can take the transfer function";
        return false;
    }
    for (const std::string& filter : image->GetFilters())
        if (filter == "JPXDecode" || filter == "JBIG2Decode") {
            reason = "the samples of a " + filter + " image cannot be changed";
            return false;
        }
    QPDFObjectHandle stream = xobject->GetStream();
    // Image and function together form the key: one image drawn under two different functions
    // needs two results. An indirect function is written as its reference, a direct one as its
    // full text.
    const auto key = std::make_pair(stream.getObjGen(), transfer.unparse());
    auto found = fConverted.find(key);
    if (found != fConverted.end()) {
        // Repeated uses of an image share one converted stream, which saves the work and keeps the
        // file from growing with each use.
        xobject->SetStream(found->second);
        return true;
    }
    QPDF* owner = stream.getOwningQPDF();
    if (!owner) {
        reason = "the image belongs to no document";
        return false;
    }
    const int components = space->GetNumComponents();
    // One byte a sample and no row padding at 8 bits: an RGB image of 100 by 50 needs 15000 bytes.
    const size_t needed = size_t(image->GetWidth()) * size_t(image->GetHeight()) * size_t(components);
    std::shared_ptr<const std::string> data;
    try {
        // Room for 16-bit samples and a little padding; nothing beyond is read.
        data = GOVDecodeStream(stream, qpdf_dl_all, uint64_t(needed) * 2 + (1 << 20));
    } catch (const std::exception& e) {
        reason = std::string("the image data cannot be read: ") + e.what();
        return false;
    }
    // Too little data is refused, as the missing samples cannot be made up. Surplus bytes are cut
    // off when the samples are copied.
    if (!data || needed == 0 || data->size() < needed) {
        reason = "the image data is shorter than its size";
        return false;
    }
    // One table a component: 256 sample values through its function.
    std::vector<std::array<unsigned char, 256>> tables(static_cast<size_t>(components));
    for (int c = 0; c < components; ++c) {
        // A gray image has one component, number 0, but its function is the fourth of an array.
        const int function = type == Space::eDeviceGray ? 3 : c;
        for (int i = 0; i < 256; ++i) {
            // With f(x) = x squared, the RGB sample 51 is 0.2, becomes 0.04 and is stored as 10.
            // In CMYK the same sample is ink 0.2, goes through as 0.8, gives 0.64 and comes back
            // as ink 0.36, stored as 92.
            double v = i / 255.0;
            const bool ok = type == Space::eDeviceCMYK ? EvalTransferInk(TransferFunctionFor(transfer, function), v, v)
                                                       : EvalTransfer(TransferFunctionFor(transfer, function), v, v);
            if (!ok) {
                reason = "the transfer function cannot be evaluated";
                return false;
            }
            // EvalTransfer keeps its results within 0 to 1 for these inputs, so the rounded value
            // fits a byte.
            tables[size_t(c)][size_t(i)] = static_cast<unsigned char>(std::lround(v * 255));
        }
    }
    std::string samples(data->data(), needed);
    // Components alternate, so the remainder picks the table: in RGB, sample 4 is the green of the
    // second pixel. The cast to unsigned char is needed because a signed char would give a
    // negative index above 127.
    for (size_t i = 0; i < needed; ++i)
        samples[i] = char(tables[i % size_t(components)][static_cast<unsigned char>(samples[i])]);
    // A new stream is made rather than the old one changed, since the same image may also be drawn
    // without this function or with another.
    QPDFObjectHandle copy = QPDFObjectHandle::newStream(owner, samples);
    QPDFObjectHandle dict = stream.getDict();
    QPDFObjectHandle copyDict = copy.getDict();
    // The new samples are stored unfiltered, so entries that describe the old encoding or its
    // length must not come along. The rest, such as size, colour space and masks, is kept.
    for (const std::string& k : dict.getKeys())
        if (k != "/Filter" && k != "/DecodeParms" && k != "/Length" && k != "/DL")
            copyDict.replaceKey(k, dict.getKey(k));
    fConverted.emplace(key, copy);
    xobject->SetStream(copy);
    GADoc::FromQPDF(owner).SetDirty();
    return true;
}

void GOVChangeApplyTR::Visit(GOContentObject& object) {
    using namespace GOClassBits;
    auto* element = GOContentAs<GOElement>(&object);
    if (!element) return;
    const uint32_t bits = object.GetObjectType().GetWord(0);
    long kind = 0;
    // The first match decides, so an object gets exactly one kind. One that matches nothing keeps
    // 0 and fails the mask test below.
    if (bits & kText)
        kind = eText;
    else if (bits & kPath)
        kind = ePath;
    else if (bits & (kImageXObject | kInlineImage))
        kind = eImage;
    else if (bits & (kShading | kInlinePS | kPSXObject | kUnknownObject))
        kind = eOther;
    if (!(kind & fObjects)) return;
    const GOGraphicState& state = element->GetGraphicState();
    const QPDFObjectHandle transfer =
        GOVGetRenderingParameter(*state.GetColorState(), GOVRenderingParameter::kTransfer);
    if (!transfer.isInitialized()) return;
    std::string reason;
    // Both start as the present colours, so one that is not painted, or that the function leaves
    // alone, compares equal later and is not set again.
    GOColorSpec fill = state.GetFillColor(), stroke = state.GetStrokeColor();
    bool ok = false;
    auto* image = GOContentAs<GOImageInterface>(element);
    // An image mask has no colours of its own; it is painted with the fill colour, so it is
    // handled like text and paths.
    if (kind == eText || kind == ePath || (image && image->IsImageMask())) {
        bool paintsFill = true, paintsStroke = true;
        if (!image) GOVPaintedColors(*element, paintsFill, paintsStroke);
        if (image) paintsStroke = false;
        // Both painted colours must convert before anything is edited. If the stroke fails, the
        // converted fill is dropped too, and the object never ends up half changed.
        ok = (!paintsFill || ApplyToColor(transfer, fSpotBehaviour, state.GetFillColor(), fill, reason)) &&
             (!paintsStroke || ApplyToColor(transfer, fSpotBehaviour, state.GetStrokeColor(), stroke, reason));
    } else if (image) {
        ok = ApplyToImage(*element, transfer, reason);
    } else {
        reason = "shadings and PostScript cannot take the transfer function";
    }
    if (!ok) {
        Fail(reason);
        return;
    }
    GOGraphicState& edit = element->EditGraphicState();
    if (fill != state.GetFillColor()) edit.SetFillColor(fill);
    if (stroke != state.GetStrokeColor()) edit.SetStrokeColor(stroke);
    // The function has to go once its effect is in the colours or samples; left in place, it would
    // be applied a second time on output.
    edit.EditColorState().transfer = QPDFObjectHandle();
    if (GOVRunScope* scope = GetRunScope()) scope->MarkChanged();
    GrNamedValues values;
    GrSetNamedValue(values, kRenderingValueName, GrValue(GOVDescribeRenderingParameter(transfer)));
    LogCurrentObject(values);
}

// The numbers follow the constructor's arguments, objects first and spot behaviour second.
GOV_DEFINE_SETTINGS_TABLE(GOVChangeApplyTR, GOVField<&GOVChangeApplyTR::fObjects>(1, "Objects"),
                          GOVField<&GOVChangeApplyTR::fSpotBehaviour>(2, "SpotcolorBehaviour"))

// Registration ----------------------------------------------------------------------------------

void GOVRegisterRenderingParameterActions() {
    GOVAddVisitors<GOVCheckTransfer, GOVChangeRemoveTR, GOVChangeApplyTR, GOVCheckHalftone, GOVChangeRemoveHT,
                   GOVCheckHalftonePhase, GOVChangeRemoveHTP, GOVCheckBlackGeneration, GOVChangeRemoveBG,
                   GOVCheckUnderColorRemoval, GOVChangeRemoveUCR>();
}

void GOVRegisterRenderingParameterStrings() {
    // Titles and messages are found by the ids that the constructors and log calls pass, so a new
    // id needs a row here to have an English text.
    static const GStringPoolEntry kTexts[] = {
        {kStrTransferFunction, "Transfer function used"},
        {kStrTitleCheckTransfer, "Check transfer functions"},
        {kStrTransferRemoved, "Transfer function removed"},
        {kStrTitleChangeRemoveTR, "Remove transfer functions"},
        {kStrTransferApplied, "Transfer function applied to the colours"},
        {kStrTransferNotApplied, "Transfer function could not be applied"},
        {kStrTitleChangeApplyTR, "Apply transfer functions"},
        {kStrHalftone, "Halftone set"},
        {kStrTitleCheckHalftone, "Check halftones"},
        {kStrHalftoneRemoved, "Halftone removed"},
        {kStrTitleChangeRemoveHT, "Remove halftones"},
        {kStrHalftonePhase, "Halftone phase set"},
        {kStrTitleCheckHalftonePhase, "Check halftone phase"},
        {kStrHalftonePhaseRemoved, "Halftone phase removed"},
        {kStrTitleChangeRemoveHTP, "Remove halftone phase"},
        {kStrBlackGeneration, "Black generation function used"},
        {kStrTitleCheckBlackGeneration, "Check black generation"},
        {kStrBlackGenerationRemoved, "Black generation function removed"},
        {kStrTitleChangeRemoveBG, "Remove black generation"},
        {kStrUnderColorRemoval, "Under-colour removal function used"},
        {kStrTitleCheckUnderColorRemoval, "Check under-colour removal"},
        {kStrUnderColorRemovalRemoved, "Under-colour removal function removed"},
        {kStrTitleChangeRemoveUCR, "Remove under-colour removal"},
    };
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kTexts);
}
