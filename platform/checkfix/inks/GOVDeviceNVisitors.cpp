/*
 * Collects the DeviceN spaces a content object paints with and examines the raw PDF array behind
 * them against rules for colorants, process space, attributes, solidities, printing order and
 * NChannel use. GOVDeviceNSpaceCheck::Visit drives this: it gathers the spaces, skips those whose
 * key is already in fSeen, calls the subclass's Examine and logs one finding for each problem
 * returned. The Examine methods are const and read the array through DeviceNParts, so the run's
 * state stays in the base class. A problem finds its log configuration through its message number,
 * which has to be in the list the subclass constructor passes up. LogConfiguration has to run
 * before Visit for findings to be logged; without it a problem just marks the check as failed.
 */
#include "GOVDeviceNVisitors.h"

#include <algorithm>
#include <sstream>

#include "GException.h"
#include "GOColor.h"
#include "GOContent.h"
#include "GOForm.h"
#include "GOImage.h"
#include "GOVCheckColorType.h"
#include "GOVColorStandardsIDs.h"
#include "GOVDefaultColorVisitors.h"
#include "GOVNewConfiguration.h"
#include "GOVSettingsTable.h"
#include "GOVShadingSpace.h"
#include "GrRecordConfiguration.h"

namespace {
using T = GOColorSpaceResource;
using Problem = GOVDeviceNSpaceCheck::Problem;

// The names of an array of names, without the slash; false when it is no array or holds
// something else as well (the names found are given all the same).
bool NameList(QPDFObjectHandle list, std::vector<std::string>& names) {
    // An empty array gives true with no names, so callers that need at least one name have to test
    // for that themselves. Names are appended to what the vector already holds.
    if (!list.isArray()) return false;
    bool allNames = true;
    for (QPDFObjectHandle name : list.aitems()) {
        // qpdf returns names with their leading slash; dropping it here is why dictionary lookups
        // by colorant name put it back.
        if (name.isName())
            names.push_back(name.getName().substr(1));
        else
            allNames = false;
    }
    return allNames;
}

// The parts of a DeviceN space array, read without the colour model (so that damaged
// attributes are examined as they stand).
struct DeviceNParts {
    std::vector<std::string> names;       // the colorants, without the slash
    mutable QPDFObjectHandle attributes;  // the attributes dictionary (null when none)

    // A space with fewer than four elements leaves both fields at their defaults, so the checks
    // see a space without colorants or attributes. A fifth element that is no dictionary also
    // leaves attributes uninitialized, which is not the same as a PDF null: Get turns it into one,
    // and code that uses the field directly has to test isInitialized first.
    explicit DeviceNParts(QPDFObjectHandle space) {
        if (!space.isArray() || space.getArrayNItems() < 4) return;
        NameList(space.getArrayItem(1), names);
        if (space.getArrayNItems() >= 5 && space.getArrayItem(4).isDictionary()) attributes = space.getArrayItem(4);
    }
    QPDFObjectHandle Get(const char* key) const {
        // Missing attributes and a missing key both come out as null, so callers need only isNull
        // to tell that an entry is absent.
        return attributes.isInitialized() && attributes.isDictionary() ? attributes.getKey(key)
                                                                       : QPDFObjectHandle::newNull();
    }
    QPDFObjectHandle Hint(const char* key) const {
        // Hints that are no dictionary read as if the entry were absent. The solidity and printing
        // order checks therefore stay silent about them, and the /MixingHints test of
        // GOVCheckDeviceNAttr is what reports them.
        QPDFObjectHandle hints = Get("/MixingHints");
        return hints.isDictionary() ? hints.getKey(key) : QPDFObjectHandle::newNull();
    }
    bool IsNChannel() const {
        QPDFObjectHandle subtype = Get("/Subtype");
        return subtype.isName() && subtype.getName() == "/NChannel";
    }
    bool Has(const std::string& name) const { return std::find(names.begin(), names.end(), name) != names.end(); }
    // The names of the process components (empty when there is no usable /Process).
    std::vector<std::string> ProcessComponents() const {
        std::vector<std::string> out;
        QPDFObjectHandle process = Get("/Process");
        // A null /Process goes on to NameList, which rejects it and leaves the result empty. The
        // return value is ignored there, so the names found in a mixed array still count as
        // process components.
        QPDFObjectHandle components = process.isDictionary() ? process.getKey("/Components") : process;
        NameList(components, out);
        return out;
    }
};

bool IsCMYKName(const std::string& name) {
    // The comparison is exact and case-sensitive: "cyan" is treated as a spot colorant.
    return name == "Cyan" || name == "Magenta" || name == "Yellow" || name == "Black";
}

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
    return out;
}

std::string NumberText(QPDFObjectHandle value) {
    // An indirect object is written as its reference, such as "12 0 R", and not as its contents.
    return value.isInitialized() ? value.unparse() : std::string("null");
}

// A key that tells one space object from another within a document.
std::string SpaceKey(const GOColorSpaceResource& space) {
    // An indirect space is known by its object number, a direct one by its text, so equal direct
    // arrays in different places share one key. The "obj " prefix keeps the two kinds apart. An
    // indirect space and a direct copy of it have different keys and are examined separately.
    QPDFObjectHandle object = space.GetObject();
    if (object.isIndirect()) return "obj " + object.getObjGen().unparse(' ');
    try {
        return object.unparse();
    } catch (const std::exception&) {
        // The empty key tells Visit that the space cannot be recognised again, so it is examined
        // at each use instead of being mistaken for another.
        return std::string();
    }
}

// Follows the base spaces of Indexed and Pattern spaces until it meets a DeviceN space, which ends
// the walk; the alternate space of a DeviceN is not entered. Depths 0 to 4 are looked at, so a
// chain of bases that is too long or loops back on itself ends at the fifth level. A null base
// ends it as well.
void AddDeviceN(const std::shared_ptr<T>& space, std::vector<std::shared_ptr<T>>& out, int depth = 0) {
    if (!space || depth > 4) return;
    if (space->GetType() == T::eDeviceN) {
        // The same space may be held by different objects, so identity is tried first and IsEqual
        // decides the rest. Without this an object that fills and strokes with one space would
        // return it twice.
        for (const auto& known : out)
            if (known == space || known->IsEqual(*space)) return;
        out.push_back(space);
        return;
    }
    static const std::string kPattern = "Pattern";
    if (space->GetType() == T::eIndexed || space->GetFamilyName() == kPattern)
        AddDeviceN(space->GetBaseSpace(), out, depth + 1);
}

void AddShadingSpace(QPDFObjectHandle shading, std::vector<std::shared_ptr<T>>& out) {
    GOVUseShadingColorSpace(shading, [&out](const std::shared_ptr<T>& space) { AddDeviceN(space, out); });
}

// Whether an object is a function of one input and one output, as far as its entries say.
bool IsOneInOneOutFunction(QPDFObjectHandle function) {
    // Judges by the entries alone and computes nothing. Sampled and PostScript functions (types 0
    // and 4) keep their data in a stream, so a plain dictionary of these types fails.
    if (!function.isDictionary() && !function.isStream()) return false;
    QPDFObjectHandle dict = function.isStream() ? function.getDict() : function;
    QPDFObjectHandle type = dict.getKey("/FunctionType");
    if (!type.isInteger()) return false;
    const long long kind = type.getIntValue();
    if (kind != 0 && kind != 2 && kind != 3 && kind != 4) return false;
    if ((kind == 0 || kind == 4) && !function.isStream()) return false;
    auto pairOfNumbers = [](QPDFObjectHandle a) {
        return a.isArray() && a.getArrayNItems() == 2 && a.getArrayItem(0).isNumber() && a.getArrayItem(1).isNumber();
    };
    if (!pairOfNumbers(dict.getKey("/Domain"))) return false;
    QPDFObjectHandle range = dict.getKey("/Range");
    // The condition groups as (kind is 0 or 4) ? … : …. Types 0 and 4 must have a /Range, whose
    // single pair shows there is one output; types 2 and 3 may leave it out, but one that is
    // present must be a single pair.
    if (kind == 0 || kind == 4 ? !pairOfNumbers(range) : !(range.isNull() || pairOfNumbers(range))) return false;
    // The lengths of /C0 and /C1 give the number of outputs of an exponential function, and either
    // may be absent because the default has one value. With /C0 [0] and /C1 [1] the function
    // passes; with /C1 [0 0 1] it has three outputs and fails.
    if (kind == 2)
        for (const char* key : {"/C0", "/C1"}) {
            QPDFObjectHandle c = dict.getKey(key);
            if (!c.isNull() && !(c.isArray() && c.getArrayNItems() == 1)) return false;
        }
    // A stitching function has the outputs of its parts, so the test is repeated on each of them.
    // An empty /Functions array passes this step.
    if (kind == 3) {
        QPDFObjectHandle functions = dict.getKey("/Functions");
        if (!functions.isArray()) return false;
        for (QPDFObjectHandle f : functions.aitems())
            if (!IsOneInOneOutFunction(f)) return false;
    }
    return true;
}
}  // namespace

std::vector<std::shared_ptr<GOColorSpaceResource>> GOVDeviceNSpacesOf(const GOContentObject& object,
                                                                    GOVRunScope* scope) {
    std::vector<std::shared_ptr<T>> out;
    // The spaces only (what default space replaces them is not looked at here).
    (void)scope;
    // These are the spaces painted with directly. Spaces inside shadings are not reached through
    // this list and are added in the steps below.
    const GOVPaintedSpaceList spaces = GOVPaintedSpaceListOf(object);
    for (size_t i = 0; i < spaces.count; ++i) AddDeviceN(*spaces.space[i], out);
    const GOVPaintedKind kind = GOVPaintedKindOf(object);
    if (kind == GOVPaintedKind::kShading)
        AddShadingSpace(static_cast<const GOShading&>(object).GetShading(), out);
    // Only these kinds are cast to GOElement for their graphics state. The static_cast is
    // unchecked, so a kind added to this list must really be an element.
    if (kind == GOVPaintedKind::kText || kind == GOVPaintedKind::kPath || kind == GOVPaintedKind::kShading ||
        kind == GOVPaintedKind::kElement) {
        const GOGraphicState& state = static_cast<const GOElement&>(object).GetGraphicState();
        static const std::string kPattern = "Pattern";
        // The Pattern space itself does not lead to the colour space of a shading pattern, which
        // belongs to the pattern's shading. Fill and stroke are both looked at here, whatever the
        // object's kind.
        for (const GOColorSpec* color : {&state.GetFillColor(), &state.GetStrokeColor()})
            if (color->GetColorSpace() && color->GetColorSpace()->GetFamilyName() == kPattern)
                AddShadingSpace(color->GetPatternShading(), out);
    }
    return out;
}

// GOVDeviceNSpaceCheck ----------------------------------------------------------------------

void GOVDeviceNSpaceCheck::LogConfiguration() {
    // Clearing first keeps fConfigurations parallel to fMessages when this is called again; Visit
    // pairs the two by index.
    fConfigurations.clear();
    for (int32_t message : fMessages)
        fConfigurations.push_back(GOVNewConfiguration(*this, message, {"ColorSpace", "Detail"}));
}

void GOVDeviceNSpaceCheck::Visit(GOContentObject& object) {
    for (const std::shared_ptr<GOColorSpaceResource>& space : GOVDeviceNSpacesOf(object, GetRunScope())) {
        const std::string key = SpaceKey(*space);
        // The key is recorded before the space is examined, so a space whose examination throws is
        // still reported just once, on the first object that uses it. StartProcessing empties the
        // set for a new run.
        if (!key.empty() && !fSeen.insert(key).second) continue;
        std::vector<Problem> problems;
        // An exception must not end the visit of the remaining spaces. It becomes a finding under
        // the first message of the subclass's list, so the order of that list matters and the list
        // must not be empty.
        try {
            problems = Examine(space->GetObject());
        } catch (const std::exception& e) {
            // An attributes dictionary that cannot be read breaks the rules as well.
            problems.push_back({fMessages.front(), e.what()});
        }
        for (const Problem& problem : problems) {
            GrNamedValues values;
            // The two value names have to be those LogConfiguration gave to the configurations.
            GrSetNamedValue(values, "ColorSpace", GrValue(GOColorSpaceSupport::GetShortColorSpaceName(*space, true)));
            GrSetNamedValue(values, "Detail", GrValue(GString(problem.detail)));
            GrRecordConfiguration* configuration = nullptr;
            // Both sizes bound the loop because fConfigurations is empty until LogConfiguration
            // has run; the pointer then stays null and the branch below handles it.
            for (size_t i = 0; i < fMessages.size() && i < fConfigurations.size(); ++i)
                if (fMessages[i] == problem.message) configuration = fConfigurations[i];
            if (!configuration) {
                MarkPDFXCheckFailed();  // logging off: the verdict still counts
                continue;
            }
            LogFinding(values, configuration);
        }
    }
}

// GOVCheckDeviceNColorants ------------------------------------------------------------------

GOVCheckDeviceNColorants::GOVCheckDeviceNColorants(long maxColorants)
    : GOVDeviceNSpaceCheck(kGOVActionCheckDeviceNColorants, kStrTitleCheckDeviceNColorants,
                           {kStrDeviceNColorantMissing, kStrDeviceNColorantEntryBad, kStrDeviceNTooManyColorants}),
      fMaxColorants(maxColorants) {}

std::vector<Problem> GOVCheckDeviceNColorants::Examine(QPDFObjectHandle space) const {
    std::vector<Problem> problems;
    const DeviceNParts parts(space);
    const std::vector<std::string> process = parts.ProcessComponents();
    QPDFObjectHandle colorants = parts.Get("/Colorants");
    std::vector<std::string> missing;
    for (const std::string& name : parts.names) {
        // Colorants that need no /Colorants entry are passed over. The names in /Process count in
        // addition to the four CMYK names, so a process space with Red, Green and Blue as
        // components exempts those too.
        if (name == "None" || IsCMYKName(name) || std::find(process.begin(), process.end(), name) != process.end())
            continue;
        // Without a usable /Colorants dictionary each remaining spot colorant counts as missing.
        // They are gathered into one finding instead of one each.
        if (!colorants.isDictionary() || !colorants.hasKey("/" + name)) missing.push_back(name);
    }
    if (!missing.empty()) problems.push_back({kStrDeviceNColorantMissing, Join(missing)});
    if (colorants.isDictionary()) {
        std::vector<std::string> bad;
        for (const auto& [key, entry] : colorants.ditems()) {
            QPDFObjectHandle e = entry;
            // An entry must be a four-element Separation array whose colorant is its own key.
            // Under /Orange, [/Separation /Orange …] passes and [/Separation /Red …] is bad. Both
            // names carry the slash here, so they compare directly. Entries for names that the
            // space does not use are tested too.
            const bool separation = e.isArray() && e.getArrayNItems() == 4 && e.getArrayItem(0).isName() &&
                                    e.getArrayItem(0).getName() == "/Separation" && e.getArrayItem(1).isName() &&
                                    e.getArrayItem(1).getName() == key;
            if (!separation) bad.push_back(key.substr(1));
        }
        if (!bad.empty()) problems.push_back({kStrDeviceNColorantEntryBad, Join(bad)});
    }
    // A limit of zero or less turns this test off. The count takes in None and process colorants:
    // 33 names against a limit of 32 give the detail "33 > 32".
    if (fMaxColorants > 0 && long(parts.names.size()) > fMaxColorants)
        problems.push_back(
            {kStrDeviceNTooManyColorants, std::to_string(parts.names.size()) + " > " + std::to_string(fMaxColorants)});
    return problems;
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckDeviceNColorants,
                          GOVField<&GOVCheckDeviceNColorants::fMaxColorants>(1, "MaxColorants"))

// GOVCheckDeviceNProcessCS ------------------------------------------------------------------

GOVCheckDeviceNProcessCS::GOVCheckDeviceNProcessCS()
    : GOVDeviceNSpaceCheck(kGOVActionCheckDeviceNProcessCS, kStrTitleCheckDeviceNProcessCS,
                           {kStrDeviceNProcessMissing, kStrDeviceNProcessIncomplete, kStrDeviceNProcessSpaceBad,
                            kStrDeviceNProcessComponentsBad}) {}

std::vector<Problem> GOVCheckDeviceNProcessCS::Examine(QPDFObjectHandle space) const {
    std::vector<Problem> problems;
    const DeviceNParts parts(space);
    QPDFObjectHandle process = parts.Get("/Process");
    // A missing /Process is a problem only for an NChannel space that names CMYK colorants. The
    // detail lists just those names, and there is nothing further to examine.
    if (process.isNull()) {
        std::vector<std::string> used;
        for (const std::string& name : parts.names)
            if (IsCMYKName(name)) used.push_back(name);
        if (parts.IsNChannel() && !used.empty()) problems.push_back({kStrDeviceNProcessMissing, Join(used)});
        return problems;
    }
    if (!process.isDictionary() || !process.hasKey("/ColorSpace") || !process.hasKey("/Components")) {
        // When both entries are missing the detail names only /ColorSpace.
        problems.push_back({kStrDeviceNProcessIncomplete, !process.isDictionary()         ? "no dictionary"
                                                          : process.hasKey("/ColorSpace") ? "no /Components"
                                                                                          : "no /ColorSpace"});
        // A dictionary with one of the two entries goes on, so the entry it does have is still
        // examined and may add a second problem.
        if (!process.isDictionary()) return problems;
    }
    // Stays -1 until the process space proves usable; the count comparison below is skipped in
    // that case, so a bad space does not also produce a misleading mismatch.
    int components = -1;
    if (process.hasKey("/ColorSpace")) {
        std::shared_ptr<T> processSpace;
        std::string why;
        // A GException while building the space becomes the detail of the space problem below.
        // Other exceptions leave Examine, lose the problems gathered so far and are turned into a
        // finding by Visit.
        try {
            processSpace = T::Create(process.getKey("/ColorSpace"));
        } catch (const GException& e) {
            why = e.GetDescription().GetUTF8();
        }
        // Only a space whose type has a bit of this mask supplies a component count. For the
        // others the detail is the family name if the space was built, else the exception's text,
        // else "unreadable".
        if (processSpace && (processSpace->GetType() & (512 | 1024)) != 0)
            components = processSpace->GetNumComponents();
        else
            problems.push_back({kStrDeviceNProcessSpaceBad,
                                processSpace ? processSpace->GetFamilyName() : (why.empty() ? "unreadable" : why)});
    }
    QPDFObjectHandle list = process.getKey("/Components");
    // An absent /Components was already reported as incomplete and is not reported again here.
    if (list.isInitialized() && !list.isNull()) {
        std::vector<std::string> names;
        const bool allNames = NameList(list, names);
        // The copy is sorted to bring equal names side by side for adjacent_find, while names
        // keeps the document's order for the message.
        std::vector<std::string> sorted = names;
        std::sort(sorted.begin(), sorted.end());
        const bool twice = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
        // At most one of these three problems is given, since a count means little when the list
        // itself is damaged. Four names for a space of three components give "4 names for 3
        // components".
        if (!allNames)
            problems.push_back({kStrDeviceNProcessComponentsBad, "/Components is no array of names"});
        else if (twice)
            problems.push_back({kStrDeviceNProcessComponentsBad, "a component named twice: " + Join(names)});
        else if (components >= 0 && int(names.size()) != components)
            problems.push_back({kStrDeviceNProcessComponentsBad, std::to_string(names.size()) + " names for " +
                                                                     std::to_string(components) + " components"});
    }
    return problems;
}

// GOVCheckDeviceNAttr -----------------------------------------------------------------------

GOVCheckDeviceNAttr::GOVCheckDeviceNAttr(DeviceNType type, Attribute attributes)
    : GOVDeviceNSpaceCheck(kGOVActionCheckDeviceNAttr, kStrTitleCheckDeviceNAttr,
                           {kStrDeviceNAttrSubtype, kStrDeviceNAttrColorants, kStrDeviceNAttrProcess,
                            kStrDeviceNAttrMixingHints, kStrDeviceNAttrSolidities, kStrDeviceNAttrDotGain}),
      fType(type),
      fAttributes(attributes) {}

std::vector<Problem> GOVCheckDeviceNAttr::Examine(QPDFObjectHandle space) const {
    std::vector<Problem> problems;
    const DeviceNParts parts(space);
    // Spaces of the other type are passed over without a problem; kAnyDeviceN meets neither
    // condition.
    if (fType == kNChannel && !parts.IsNChannel()) return problems;
    if (fType == kPlainDeviceN && parts.IsNChannel()) return problems;
    // DeviceNParts drops a fifth element that is no dictionary, so it has to be looked for in the
    // array itself. It is reported under the /Subtype bit only. Such a space does not count as
    // NChannel, so the kNChannel setting has already returned.
    if (space.isArray() && space.getArrayNItems() >= 5 && !space.getArrayItem(4).isDictionary()) {
        if (fAttributes & kSubtype) problems.push_back({kStrDeviceNAttrSubtype, "the attributes are no dictionary"});
        return problems;
    }
    // Attributes are optional, so a space without them has nothing to report.
    if (!parts.attributes.isInitialized()) return problems;
    // Reports an entry that is present but of another type, if its bit is in the mask. Absent
    // entries arrive as null and pass.
    auto notDictionary = [&](long bit, int32_t message, QPDFObjectHandle value, const char* key) {
        if ((fAttributes & bit) && !value.isNull() && !value.isDictionary())
            problems.push_back({message, std::string(key) + " is " + NumberText(value)});
    };
    QPDFObjectHandle subtype = parts.Get("/Subtype");
    if ((fAttributes & kSubtype) && !subtype.isNull() &&
        !(subtype.isName() && (subtype.getName() == "/DeviceN" || subtype.getName() == "/NChannel")))
        problems.push_back({kStrDeviceNAttrSubtype, "/Subtype is " + NumberText(subtype)});
    notDictionary(kColorants, kStrDeviceNAttrColorants, parts.Get("/Colorants"), "/Colorants");
    notDictionary(kProcess, kStrDeviceNAttrProcess, parts.Get("/Process"), "/Process");
    notDictionary(kMixingHints, kStrDeviceNAttrMixingHints, parts.Get("/MixingHints"), "/MixingHints");
    // When /MixingHints is itself no dictionary, Hint returns null for the entries inside it, so
    // only the line above reports a problem.
    notDictionary(kSolidities, kStrDeviceNAttrSolidities, parts.Hint("/Solidities"), "/Solidities");
    QPDFObjectHandle dotGain = parts.Hint("/DotGain");
    notDictionary(kDotGain, kStrDeviceNAttrDotGain, dotGain, "/DotGain");
    if ((fAttributes & kDotGain) && dotGain.isDictionary()) {
        std::vector<std::string> bad;
        for (const auto& [key, value] : dotGain.ditems()) {
            const std::string name = key.substr(1);
            // A name is listed once whether its key, its function or both are wrong. In a space of
            // Cyan and Orange, the key /Green is bad even with a proper function, while /Default
            // needs only the function.
            if ((name != "Default" && !parts.Has(name)) || !IsOneInOneOutFunction(value)) bad.push_back(name);
        }
        if (!bad.empty()) problems.push_back({kStrDeviceNAttrDotGain, Join(bad)});
    }
    return problems;
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckDeviceNAttr, GOVField<&GOVCheckDeviceNAttr::fType>(1, "DeviceNType"),
                          GOVField<&GOVCheckDeviceNAttr::fAttributes>(2, "Attribute"))

// GOVCheckSolidities ------------------------------------------------------------------------

GOVCheckSolidities::GOVCheckSolidities()
    : GOVDeviceNSpaceCheck(kGOVActionCheckSolidities, kStrTitleCheckSolidities,
                           {kStrSolidityNotDictionary, kStrSolidityOutOfRange, kStrSolidityUnknownColorant}) {}

std::vector<Problem> GOVCheckSolidities::Examine(QPDFObjectHandle space) const {
    std::vector<Problem> problems;
    const DeviceNParts parts(space);
    QPDFObjectHandle solidities = parts.Hint("/Solidities");
    if (solidities.isNull()) return problems;
    if (!solidities.isDictionary()) {
        problems.push_back({kStrSolidityNotDictionary, NumberText(solidities)});
        return problems;
    }
    std::vector<std::string> outOfRange, unknown;
    for (const auto& [key, value] : solidities.ditems()) {
        const std::string name = key.substr(1);
        QPDFObjectHandle v = value;
        // The type is tested first, so getNumericValue is called only on numbers. Both ends are
        // allowed: 0 and 1 pass, and 1.2 for Orange is listed as "Orange 1.2".
        if (!v.isNumber() || v.getNumericValue() < 0 || v.getNumericValue() > 1)
            outOfRange.push_back(name + " " + NumberText(v));
        // Independent of the range test, so one entry can appear in both findings.
        if (name != "Default" && !parts.Has(name)) unknown.push_back(name);
    }
    if (!outOfRange.empty()) problems.push_back({kStrSolidityOutOfRange, Join(outOfRange)});
    if (!unknown.empty()) problems.push_back({kStrSolidityUnknownColorant, Join(unknown)});
    return problems;
}

// GOVCheckPrintingOrder ---------------------------------------------------------------------

GOVCheckPrintingOrder::GOVCheckPrintingOrder()
    : GOVDeviceNSpaceCheck(kGOVActionCheckPrintingOrder, kStrTitleCheckPrintingOrder,
                           {kStrPrintingOrderMissing, kStrPrintingOrderNotNames, kStrPrintingOrderColorantMissing,
                            kStrPrintingOrderColorantTwice}) {}

std::vector<Problem> GOVCheckPrintingOrder::Examine(QPDFObjectHandle space) const {
    std::vector<Problem> problems;
    const DeviceNParts parts(space);
    QPDFObjectHandle order = parts.Hint("/PrintingOrder");
    if (order.isNull()) {
        // Any /Solidities entry that is not null makes the order necessary, even one that is no
        // dictionary. The detail lists the colorants that would need a place in the order.
        if (!parts.Hint("/Solidities").isNull()) problems.push_back({kStrPrintingOrderMissing, Join(parts.names)});
        return problems;
    }
    std::vector<std::string> names;
    const bool allNames = NameList(order, names);
    // With a list that is not purely names, the tests for missing and repeated colorants would
    // give misleading results, so they are skipped. An empty array passes here and then has the
    // space's colorants reported as missing.
    if (!allNames) {
        problems.push_back({kStrPrintingOrderNotNames, NumberText(order)});
        return problems;
    }
    std::vector<std::string> missing, twice;
    for (const std::string& name : parts.names)
        if (name != "None" && std::find(names.begin(), names.end(), name) == names.end()) missing.push_back(name);
    // Looks for each name among those before it, and in twice so that a name is listed once
    // however often it recurs. For Cyan, Orange, Cyan, Cyan the third name is added and the fourth
    // is found in twice. Names that are not colorants of the space are reported only if repeated.
    for (size_t i = 0; i < names.size(); ++i)
        if (std::find(names.begin(), names.begin() + long(i), names[i]) != names.begin() + long(i) &&
            std::find(twice.begin(), twice.end(), names[i]) == twice.end())
            twice.push_back(names[i]);
    if (!missing.empty()) problems.push_back({kStrPrintingOrderColorantMissing, Join(missing)});
    if (!twice.empty()) problems.push_back({kStrPrintingOrderColorantTwice, Join(twice)});
    return problems;
}

// GOVCheckNChannel --------------------------------------------------------------------------

GOVCheckNChannel::GOVCheckNChannel()
    : GOVDeviceNSpaceCheck(kGOVActionCheckNChannel, kStrTitleCheckNChannel, {kStrNChannelUsed}) {}

std::vector<Problem> GOVCheckNChannel::Examine(QPDFObjectHandle space) const {
    const DeviceNParts parts(space);
    if (!parts.IsNChannel()) return {};
    // Use of NChannel is itself the problem here, so nothing else in the attributes is examined;
    // the detail lists the colorants to help find the space.
    return {{kStrNChannelUsed, Join(parts.names)}};
}
