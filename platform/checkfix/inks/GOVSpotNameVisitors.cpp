/*
 * Works on the names, alternate spaces and tint transforms of spot colours in two ways. Selections
 * and checks look at page objects: they gather the Separation and DeviceN spaces an object paints
 * with and test the colorants or alternates of these. Changes work on the whole document instead:
 * they walk its PDF objects, collect the colour space arrays first and edit them afterwards, so
 * that the same space is changed wherever it is used. The ambiguity check gathers data while
 * objects are visited and reports when the document ends, so its collected state has to be cleared
 * before each run.
 */
#include "GOVSpotNameVisitors.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>

#include "GException.h"
#include "GOActionRegistry.h"
#include "GOColor.h"
#include "GOColorFunction.h"
#include "GODocChange.h"
#include "GODocument.h"
#include "GOForm.h"
#include "GOImage.h"
#include "GOVChangeColorRemapConvert.h"
#include "GOVCheckColorType.h"
#include "GOVFixFailures.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVRegistration.h"
#include "GOVRunScope.h"
#include "GOVSettingsTable.h"
#include "GOVShadingSpace.h"
#include "GOVStreamData.h"
#include "GOVUsedInks.h"
#include "GStringPool.h"
#include "GrRecordConfiguration.h"

namespace {
// Storage keys of the settings. Two visitors share the flag key, each for a flag of its own.
enum SpotNameSettingsKey : long { kSpotKeySuffix = 1, kSpotKeyFlag = 2 };

using T = GOColorSpaceResource;

// Spaces -------------------------------------------------------------------------------------

void AddSpotSpaces(const std::shared_ptr<T>& space, std::vector<std::shared_ptr<T>>& out, int depth = 0) {
    if (!space || depth > 8) return;
    switch (space->GetType()) {
        case T::eIndexed:
            AddSpotSpaces(space->GetBaseSpace(), out, depth + 1);
            return;
        case T::eSeparation:
            out.push_back(space);
            return;
        case T::eDeviceN:
            out.push_back(space);
            for (const std::string& colorant : space->GetColorantNames())
                AddSpotSpaces(space->GetColorantSpace(colorant), out, depth + 1);
            return;
        default:
            if (space->GetFamilyName() == "Pattern") AddSpotSpaces(space->GetBaseSpace(), out, depth + 1);
            return;
    }
}

void AddShadingSpaces(QPDFObjectHandle shading, std::vector<std::shared_ptr<T>>& out) {
    GOVUseShadingColorSpace(shading, [&out](const std::shared_ptr<T>& space) { AddSpotSpaces(space, out); });
}

// Key for names that differ only in case or spaces: "Warm Red", "warm red" and "WarmRed" all give
// "warmred".
std::string SpotFolded(const std::string& name) {
    std::string out;
    for (char c : name)
        if (c != ' ') out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The name has to be longer than the suffix, so a name that consists of nothing but the suffix
// does not match and cutting the suffix off never leaves an empty name.
bool SpotEndsWithNoCase(const std::string& name, const std::string& suffix) {
    if (name.size() <= suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[name.size() - suffix.size() + i])) !=
            std::tolower(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

struct SpotSuffixRule {
    const char* suffix;
    const char* replacement;
};
// HasSuffix uses the suffix constant as the index into this table, so the rows have to stay in the
// order of the constants. The leading blank belongs to the suffix: "Red CV" matches the first row,
// "RedCV" does not. An empty replacement removes the suffix, blank included.
const SpotSuffixRule kSpotSuffixRules[] = {
    {" CV", ""}, {" CVC", " C"}, {" CVU", " U"}, {" CVM", " M"}, {" CVP", " PC"}, {" C", ""}, {" U", ""}, {" M", ""},
};

// Builds the values of a finding from pairs of key and text.
GrNamedValues SpotNamedValues(std::initializer_list<std::pair<const char*, std::string>> entries) {
    GrNamedValues values;
    for (const auto& entry : entries) GrSetNamedValue(values, entry.first, GrValue(GString(entry.second)));
    return values;
}

// Document walk ------------------------------------------------------------------------------

// Calls visit for every array and dictionary of the document: indirect objects once each,
// direct ones inside them (references are not followed).
void SpotWalkDirect(QPDFObjectHandle object, const std::function<void(QPDFObjectHandle)>& visit, int depth) {
    // Direct objects can nest deeply; what lies below this depth is left unvisited.
    if (depth > 64) return;
    // A stream is visited through its dictionary, so visit gets arrays and dictionaries and no
    // streams.
    if (object.isStream()) object = object.getDict();
    if (!object.isDictionary() && !object.isArray()) return;
    visit(object);
    if (object.isDictionary()) {
        for (const std::string& key : object.getKeys()) {
            QPDFObjectHandle value = object.getKey(key);
            // An indirect value has its own turn in SpotWalkDocument. Following it here would
            // visit shared objects repeatedly and could run in circles.
            if (!value.isIndirect()) SpotWalkDirect(value, visit, depth + 1);
        }
    } else {
        for (int i = 0; i < object.getArrayNItems(); ++i) {
            QPDFObjectHandle item = object.getArrayItem(i);
            if (!item.isIndirect()) SpotWalkDirect(item, visit, depth + 1);
        }
    }
}

// The trailer is no numbered object and is missing from the object list, so it gets a walk of its
// own.
void SpotWalkDocument(QPDF& q, const std::function<void(QPDFObjectHandle)>& visit) {
    for (QPDFObjectHandle object : q.getAllObjects()) SpotWalkDirect(object, visit, 0);
    SpotWalkDirect(q.getTrailer(), visit, 0);
}

// Recognises a space by its shape: the family name, the colorant name (Separation) or array of
// names (DeviceN), the alternate space and the tint transform, hence at least four items. The
// value of deviceN counts only when the answer is true.
bool SpotIsSpaceArray(QPDFObjectHandle array, bool& deviceN) {
    if (!array.isArray() || array.getArrayNItems() < 4 || !array.getArrayItem(0).isName()) return false;
    const std::string family = array.getArrayItem(0).getName();
    deviceN = family == "/DeviceN";
    if (family == "/Separation") return array.getArrayItem(1).isName();
    return deviceN && array.getArrayItem(1).isArray();
}

// Gives the name without its slash, or an empty string for an object that is no name, which
// callers then find in no rename map.
std::string SpotNameOf(QPDFObjectHandle name) {
    return name.isName() ? name.getName().substr(1) : std::string();
}

QPDFObjectHandle SpotNewName(const std::string& name) {
    return QPDFObjectHandle::newName("/" + name);
}

// Renames the keys of a dictionary by the map (a key whose new name is taken stays).
bool SpotRenameKeys(QPDFObjectHandle dict, const std::map<std::string, std::string>& renames) {
    if (!dict.isDictionary()) return false;
    bool changed = false;
    for (const auto& rename : renames) {
        const std::string from = "/" + rename.first, to = "/" + rename.second;
        // Overwriting an existing key would lose its entry, so the old key is kept in that case.
        if (!dict.hasKey(from) || dict.hasKey(to)) continue;
        dict.replaceKey(to, dict.getKey(from));
        dict.removeKey(from);
        changed = true;
    }
    return changed;
}
}  // namespace

// Gathers the spaces an object paints with. Forms give nothing, images and shadings their own
// space, other elements the spaces of their painted colours together with those of shading
// patterns. An image mask has no space and falls through to the colours it is painted with. The
// list may hold one space twice, for example when fill and stroke share it, so callers remove
// duplicates themselves.
std::vector<std::shared_ptr<GOColorSpaceResource>> GOVSpotSpacesOf(GOContentObject& object) {
    std::vector<std::shared_ptr<T>> out;
    // Asked of every object of every page: the kind comes from the class bits.
    const GOVPaintedKind kind = GOVPaintedKindOf(object);
    if (kind == GOVPaintedKind::kForm) return out;
    if (auto* image = kind == GOVPaintedKind::kImage ? dynamic_cast<GOImageInterface*>(&object) : nullptr) {
        if (!image->IsImageMask()) {
            AddSpotSpaces(image->GetColorSpace(), out);
            return out;
        }
    }
    if (kind == GOVPaintedKind::kShading) {
        AddSpotSpaces(static_cast<GOShading&>(object).GetColorSpace(), out);
        return out;
    }
    if (kind == GOVPaintedKind::kNothing) return out;
    auto* element = static_cast<GOElement*>(&object);
    for (const GOColorSpec* color : GOVPaintedColorSpecs(*element)) {
        AddSpotSpaces(color->GetColorSpace(), out);
        AddShadingSpaces(color->GetPatternShading(), out);
    }
    return out;
}

// Process inks and the special colorants are left out, so the result can be empty even for a
// Separation or DeviceN space.
std::vector<std::string> GOVSpotColorantsOf(const GOColorSpaceResource& space) {
    std::vector<std::string> out;
    if (space.GetType() != T::eSeparation && space.GetType() != T::eDeviceN) return out;
    for (const std::string& colorant : space.GetColorantNames())
        if (!GOVUsedInks::IsProcessOrSpecial(colorant)) out.push_back(colorant);
    return out;
}

// GOVSelectSpotSuffix -----------------------------------------------------------------------

GOVSelectSpotSuffix::GOVSelectSpotSuffix(long suffix)
    : GOVSpotSuffixVisitor(suffix, kGOVActionSelectSpotSuffix, 1, kStrTitleSelectSpotSuffix) {}

// Tests a colorant against one suffix or, with kAnyCV, against the five CV forms. On a match the
// new name is the unchanged stem plus the replacement of the rule: "Warm Red CVC" becomes "Warm
// Red C", "Blue cvp" becomes "Blue PC". A suffix value outside the known range matches nothing,
// and renamed is left untouched when there is no match.
bool GOVSelectSpotSuffix::HasSuffix(const std::string& colorant, long suffix, std::string* renamed) {
    if (GOVUsedInks::IsProcessOrSpecial(colorant)) return false;
    std::vector<long> kinds;
    if (suffix == kAnyCV)
        kinds = {kCVC, kCVU, kCVM, kCVP, kCV};  // longer suffixes first
    else if (suffix >= kCV && suffix <= kM)
        kinds = {suffix};
    for (long kind : kinds) {
        const SpotSuffixRule& rule = kSpotSuffixRules[kind];
        const std::string tail(rule.suffix);
        if (!SpotEndsWithNoCase(colorant, tail)) continue;
        if (renamed) *renamed = colorant.substr(0, colorant.size() - tail.size()) + rule.replacement;
        return true;
    }
    return false;
}

// Shared by the selection and the check, so both take the same objects. Each matching colorant
// appears once, in the order first met.
std::vector<std::string> GOVSelectSpotSuffix::MatchingColorants(GOContentObject& object, long suffix) {
    std::vector<std::string> out;
    for (const auto& space : GOVSpotSpacesOf(object))
        for (const std::string& colorant : GOVSpotColorantsOf(*space))
            if (HasSuffix(colorant, suffix) && std::find(out.begin(), out.end(), colorant) == out.end())
                out.push_back(colorant);
    return out;
}

bool GOVSelectSpotSuffix::Select(GOContentObject& object) {
    return !MatchingColorants(object, fSuffix).empty();
}

GOV_DEFINE_SETTINGS_TABLE(GOVSelectSpotSuffix, GOVField<&GOVSelectSpotSuffix::fSuffix>(kSpotKeySuffix, nullptr))

// GOVCheckSpotSuffix ------------------------------------------------------------------------

GOVCheckSpotSuffix::GOVCheckSpotSuffix(long suffix)
    : GOVSpotSuffixVisitor(suffix, kGOVActionCheckSpotSuffix, 1, kStrTitleCheckSpotSuffix) {}

void GOVCheckSpotSuffix::LogConfiguration() {
    GOVNewConfiguration(*this, kStrSpotSuffixFound, {"SpotColor"});
}

void GOVCheckSpotSuffix::Visit(GOContentObject& object) {
    const std::vector<std::string> names = GOVSelectSpotSuffix::MatchingColorants(object, fSuffix);
    if (!names.empty()) LogCurrentObject(SpotNamedValues({{"SpotColor", GOVJoinNames(names)}}));
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckSpotSuffix, GOVField<&GOVCheckSpotSuffix::fSuffix>(kSpotKeySuffix, nullptr))

// GOVChangeSpotSuffix -----------------------------------------------------------------------

GOVChangeSpotSuffix::GOVChangeSpotSuffix(long suffix)
    : GOVSpotSuffixVisitor(suffix, kGOVActionChangeSpotSuffix, 1, kStrTitleChangeSpotSuffix, kGOVFixFindings) {}

void GOVChangeSpotSuffix::LogConfiguration() {
    GOVNewConfiguration(*this, kStrSpotRenamed, {"SpotColor", "NewName"});
}

// Renames in three steps: collect the space arrays and related dictionaries, rename the colorants
// in the spaces, then carry the same names into the dictionaries that refer to them. The last step
// needs the map filled by the second, so the order cannot be changed. The collected handles refer
// to the document's own objects, which is why editing them edits the document.
void GOVChangeSpotSuffix::Visit(GODocument& document) {
    QPDF& q = document.GetGADoc().GetQPDF();
    // Every name of the document that gets a new one, in the order first met.
    std::map<std::string, std::string> renames;
    std::vector<std::string> order;
    // Answers whether a name gets a new one and records the pair the first time. The map serves
    // the lookups below, while order keeps the sequence for the findings.
    auto renamed = [&](const std::string& name, std::string& to) {
        if (!GOVSelectSpotSuffix::HasSuffix(name, fSuffix, &to)) return false;
        if (renames.emplace(name, to).second) order.push_back(name);
        return true;
    };
    std::vector<QPDFObjectHandle> spaces, attributes, separationInfos;
    try {
        // The walk only collects, as replacing items during it would alter the objects being
        // walked. If it throws, nothing has been edited yet and the change ends with a logged
        // failure.
        SpotWalkDocument(q, [&](QPDFObjectHandle object) {
            bool deviceN = false;
            if (SpotIsSpaceArray(object, deviceN)) {
                spaces.push_back(object);
                // The fifth item of a DeviceN array is its optional attributes dictionary, which
                // names the colorants again.
                if (deviceN && object.getArrayNItems() > 4 && object.getArrayItem(4).isDictionary())
                    attributes.push_back(object.getArrayItem(4));
            } else if (object.isDictionary() && object.getKey("/DeviceColorant").isName()) {
                separationInfos.push_back(object);
            }
        });
    } catch (const std::exception& e) {
        GOVLogFixFailure(*this, fFailure, kStrSpotNotRenamed, SpotNamedValues({{"Reason", e.what()}}));
        return;
    }
    bool changed = false;
    for (QPDFObjectHandle space : spaces) {
        QPDFObjectHandle names = space.getArrayItem(1);
        if (names.isName()) {
            std::string to;
            if (renamed(SpotNameOf(names), to)) {
                space.setArrayItem(1, SpotNewName(to));
                changed = true;
            }
            continue;
        }
        // DeviceN: the new names must stay distinct.
        std::vector<std::string> before, after;
        bool any = false;
        for (int i = 0; i < names.getArrayNItems(); ++i) {
            const std::string name = SpotNameOf(names.getArrayItem(i));
            std::string to = name;
            std::string candidate;
            // HasSuffix is asked directly here and not through renamed, so that a space refused
            // below leaves no entries in the map.
            if (GOVSelectSpotSuffix::HasSuffix(name, fSuffix, &candidate)) {
                to = candidate;
                any = true;
            }
            before.push_back(name);
            after.push_back(to);
        }
        if (!any) continue;
        // A copy is sorted because equal names then stand side by side, while after keeps the
        // order of the colorants. With kAnyCV, for example, "Red CVC" beside "Red C" would give
        // "Red C" twice; such a space is reported and left as it is.
        std::vector<std::string> sorted = after;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
            GOVLogFixFailure(*this, fFailure, kStrSpotNotRenamed,
                             SpotNamedValues({{"SpotColor", GOVJoinNames(before)},
                                              {"Reason", "two colorants would get the same name"}}));
            continue;
        }
        for (size_t i = 0; i < before.size(); ++i) {
            // Now that the space is accepted, its names are recorded in the map and written at
            // their old positions. The positions matter, as the tint transform takes its inputs in
            // this order.
            std::string to;
            if (renamed(before[i], to)) names.setArrayItem(int(i), SpotNewName(to));
        }
        changed = true;
    }
    for (QPDFObjectHandle attribute : attributes) {
        // The keys of these dictionaries are colorant names and have to follow the names in the
        // space, or their entries would no longer be found. The operator |= still makes the call
        // when changed is already true, which a short-circuiting || would not.
        changed |= SpotRenameKeys(attribute.getKey("/Colorants"), renames);
        changed |= SpotRenameKeys(attribute.getKey("/DotGain"), renames);
        QPDFObjectHandle hints = attribute.getKey("/MixingHints");
        if (!hints.isDictionary()) continue;
        changed |= SpotRenameKeys(hints.getKey("/Solidities"), renames);
        changed |= SpotRenameKeys(hints.getKey("/DotGain"), renames);
        QPDFObjectHandle printingOrder = hints.getKey("/PrintingOrder");
        // The printing order lists colorants as array items, so these are replaced one by one and
        // not as keys.
        if (printingOrder.isArray())
            for (int i = 0; i < printingOrder.getArrayNItems(); ++i) {
                auto it = renames.find(SpotNameOf(printingOrder.getArrayItem(i)));
                if (it == renames.end()) continue;
                printingOrder.setArrayItem(i, SpotNewName(it->second));
                changed = true;
            }
    }
    for (QPDFObjectHandle info : separationInfos) {
        auto it = renames.find(SpotNameOf(info.getKey("/DeviceColorant")));
        if (it == renames.end()) continue;
        info.replaceKey("/DeviceColorant", SpotNewName(it->second));
        changed = true;
    }
    // A document without matching names is neither marked nor logged as changed.
    if (!changed) return;
    GOMarkChanged(&q);
    GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    // One finding for each renamed colorant, not for each space it occurs in.
    for (const std::string& name : order)
        LogCurrentObject(SpotNamedValues({{"SpotColor", name}, {"NewName", renames[name]}}));
}

GOV_DEFINE_SETTINGS_TABLE(GOVChangeSpotSuffix, GOVField<&GOVChangeSpotSuffix::fSuffix>(kSpotKeySuffix, nullptr))

// GOVCheckSpotAmbiguity ---------------------------------------------------------------------

namespace {
// Looks whose colour difference (CIE 1976) is at most this are one look.
constexpr double kSameLook = 5.0;

std::shared_ptr<T> SpotLabSpace() {
    static const std::shared_ptr<T> lab =
        T::Create(QPDFObjectHandle::parse("[/Lab << /WhitePoint [0.9642 1 0.8249] >>]"));
    return lab;
}

// Euclidean distance of two Lab colours. For (50, 60, 40) and (50, 63, 44) it is the root of 0 + 9
// + 16, which is 5; the caller asks for more than kSameLook, so these two still count as one look.
double SpotLookDifference(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0;
    for (size_t i = 0; i < 3 && i < a.size() && i < b.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum);
}

// Objects nest (a stitching function of stitching functions ...); a hostile file cannot make
// the comparison deeper.
constexpr int kSpotCompareMaxDepth = 32;
// Tint transforms are small: a sampled function's data past this is compared as stored.
constexpr uint64_t kSpotCompareDataCap = 16ULL << 20;

// Whether two PDF objects are equal as objects: by value, whether direct or indirect (one
// object is equal to itself), numbers by their value (1 and 1.0 alike), dictionaries by their
// entries (an entry whose value is null is no entry), streams by their dictionaries without
// the entries that say how the data are stored (/Length, /Filter, /DecodeParms, /DL) and by
// their decoded data. A pair met again while it is being compared (a cycle) counts as equal
// there; the first difference decides.
class SpotObjectsEqual {
public:
    bool operator()(QPDFObjectHandle a, QPDFObjectHandle b) { return Equal(a, b, 0); }

private:
    // Adds the handling of indirect objects and of depth to EqualValues. Two references to the
    // same object are equal without a look inside. A pair nested beyond the depth limit counts as
    // different, so the comparison ends with a difference and not with a guess.
    bool Equal(QPDFObjectHandle a, QPDFObjectHandle b, int depth) {
        if (depth > kSpotCompareMaxDepth) return false;
        if (a.isIndirect() && b.isIndirect()) {
            if (a.getObjGen() == b.getObjGen()) return true;
            const QPDFObjGen ga = a.getObjGen(), gb = b.getObjGen();
            // Ordered by object number, so that a with b and b with a are recognised as the same
            // pair.
            const std::pair<QPDFObjGen, QPDFObjGen> pair = ga < gb ? std::make_pair(ga, gb) : std::make_pair(gb, ga);
            if (!fComparing.insert(pair).second) return true;
            const bool equal = EqualValues(a, b, depth);
            // Only pairs in progress may count as equal unseen; once finished, the pair is removed
            // so that a later meeting gets its real answer.
            fComparing.erase(pair);
            return equal;
        }
        return EqualValues(a, b, depth);
    }
    bool EqualValues(QPDFObjectHandle a, QPDFObjectHandle b, int depth) {
        // Has to stand before the comparison of type codes, because integers and reals have
        // different codes and 1 would otherwise differ from 1.0.
        if (a.isNumber() && b.isNumber()) return a.getNumericValue() == b.getNumericValue();
        if (a.getTypeCode() != b.getTypeCode()) return false;
        if (a.isNull()) return true;
        if (a.isBool()) return a.getBoolValue() == b.getBoolValue();
        if (a.isName()) return a.getName() == b.getName();
        if (a.isString()) return a.getStringValue() == b.getStringValue();
        if (a.isArray()) {
            if (a.getArrayNItems() != b.getArrayNItems()) return false;
            for (int i = 0; i < a.getArrayNItems(); ++i)
                if (!Equal(a.getArrayItem(i), b.getArrayItem(i), depth + 1)) return false;
            return true;
        }
        if (a.isDictionary()) return EqualEntries(a, b, depth, false);
        // The dictionaries are compared first, which spares decoding the data when an entry
        // already differs.
        if (a.isStream()) return EqualEntries(a.getDict(), b.getDict(), depth, true) && EqualData(a, b);
        return a.unparse() == b.unparse();
    }
    // Collects the keys that count in a comparison, so that two dictionaries can be told apart by
    // their key sets before any value is looked at.
    static std::set<std::string> Keys(QPDFObjectHandle dict, bool stream) {
        std::set<std::string> keys;
        for (const std::string& key : dict.getKeys()) {
            if (stream && (key == "/Length" || key == "/Filter" || key == "/DecodeParms" || key == "/DL")) continue;
            if (!dict.getKey(key).isNull()) keys.insert(key);
        }
        return keys;
    }
    bool EqualEntries(QPDFObjectHandle a, QPDFObjectHandle b, int depth, bool stream) {
        // With equal key sets, looking up the keys of a in b finds an entry for each of them.
        const std::set<std::string> keys = Keys(a, stream);
        if (keys != Keys(b, stream)) return false;
        for (const std::string& key : keys)
            if (!Equal(a.getKey(key), b.getKey(key), depth + 1)) return false;
        return true;
    }
    // Data that cannot be decoded are compared as stored, with their filters.
    static bool EqualData(QPDFObjectHandle a, QPDFObjectHandle b) {
        try {
            // Decoding lets two streams with the same content but different filters count as
            // equal. An exception from either one leads to the comparison of the stored bytes
            // below.
            return *GOVDecodeStream(a, qpdf_dl_generalized, kSpotCompareDataCap) ==
                   *GOVDecodeStream(b, qpdf_dl_generalized, kSpotCompareDataCap);
        } catch (const std::exception&) {
        }
        try {
            QPDFObjectHandle da = a.getDict(), db = b.getDict();
            // Stored bytes mean the same data only under the same filters and parameters, so these
            // are compared before the bytes.
            if (da.getKey("/Filter").unparseResolved() != db.getKey("/Filter").unparseResolved() ||
                da.getKey("/DecodeParms").unparseResolved() != db.getKey("/DecodeParms").unparseResolved())
                return false;
            const std::shared_ptr<Buffer> ra = a.getRawStreamData(), rb = b.getRawStreamData();
            return ra->getSize() == rb->getSize() &&
                   std::equal(ra->getBuffer(), ra->getBuffer() + ra->getSize(), rb->getBuffer());
        } catch (const std::exception&) {
            return false;
        }
    }

    std::set<std::pair<QPDFObjGen, QPDFObjGen>> fComparing;
};

// What tells one space object from another: its object, or its value when direct.
std::string SpotObjectKey(QPDFObjectHandle object) {
    return object.isIndirect() ? object.getObjGen().unparse(' ') + " R" : object.unparseResolved();
}
}  // namespace

GOVCheckSpotAmbiguity::GOVCheckSpotAmbiguity(bool equivalenceOnly)
    : GOVContentCheck(kGOVActionCheckSpotAmbiguity, 1, kStrTitleCheckSpotAmbiguity),
      fEquivalenceOnly(equivalenceOnly) {}

// The object is created with new and no pointer to it is kept here, so the caller has to take care
// of its lifetime.
GOVCheckSpotAmbiguity* GOVCheckSpotAmbiguity::GetSpotEquivalenceCheck() {
    return new GOVCheckSpotAmbiguity(true);
}

// Clears what the previous run collected; otherwise names and looks of one document would be
// compared with those of the next.
void GOVCheckSpotAmbiguity::StartProcessing() {
    fSeen.clear();
    fLooks.clear();
    fOrder.clear();
    fNamesConfiguration = nullptr;
    fFirstSeparation.clear();
    fSeparationsSeen.clear();
    fSeparationsDiffer.clear();
}

void GOVCheckSpotAmbiguity::LogConfiguration() {
    GOVNewConfiguration(*this, fEquivalenceOnly ? kStrSpotSeparationsDiffer : kStrSpotAmbiguousAlternates,
                        {"SpotColor"});
    // Names that differ only in case or spaces need another message than differing alternates, so
    // they get a second configuration, which RunDocumentEnd passes along with these findings. The
    // equivalence check does not report them and has none.
    fNamesConfiguration =
        fEquivalenceOnly ? nullptr : GOVNewConfiguration(*this, kStrSpotAmbiguousNames, {"SpotColor"});
}

// Compares a Separation array with the first one met under the same name. The first array is kept
// as the reference and puts the name into fOrder; later ones are checked by alternate space (item
// 2) and tint transform (item 3). Anything that is no complete Separation array is ignored, which
// allows the caller to hand over unchecked dictionary values.
void GOVCheckSpotAmbiguity::RecordSeparation(QPDFObjectHandle array) {
    if (!array.isArray() || array.getArrayNItems() < 4 || !array.getArrayItem(0).isNameAndEquals("/Separation") ||
        !array.getArrayItem(1).isName())
        return;
    if (!fSeparationsSeen.insert(SpotObjectKey(array)).second) return;
    const std::string name = SpotNameOf(array.getArrayItem(1));
    if (name == "All" || name == "None") return;
    const auto first = fFirstSeparation.emplace(name, array);
    if (first.second) {
        fOrder.push_back(name);
        return;
    }
    // One difference is enough for the finding, so further arrays of this name need no comparison.
    if (fSeparationsDiffer.count(name)) return;
    SpotObjectsEqual equal;
    QPDFObjectHandle earlier = first.first->second;
    if (!equal(earlier.getArrayItem(2), array.getArrayItem(2)) || !equal(earlier.getArrayItem(3), array.getArrayItem(3)))
        fSeparationsDiffer.insert(name);
}

// Collects without reporting, as a conflict shows only when spaces from different objects are
// compared. The equivalence check records the Separation arrays themselves, the other mode the Lab
// colour of each spot colorant at full tint.
void GOVCheckSpotAmbiguity::Visit(GOContentObject& object) {
    if (fEquivalenceOnly) {
        // The Separation arrays as the document gives them: those used, and every entry of
        // the /Colorants dictionary of a DeviceN space used.
        for (const auto& space : GOVSpotSpacesOf(object)) {
            QPDFObjectHandle array = space->GetObject();
            if (space->GetType() == T::eSeparation) {
                RecordSeparation(array);
                continue;
            }
            if (space->GetType() != T::eDeviceN || !array.isArray() || array.getArrayNItems() < 5) continue;
            // The colorants of a DeviceN space are gone through once, however many objects use it.
            if (!fSeen.insert(SpotObjectKey(array)).second) continue;
            QPDFObjectHandle attributes = array.getArrayItem(4);
            QPDFObjectHandle colorants = attributes.isDictionary() ? attributes.getKey("/Colorants") : attributes;
            if (!colorants.isDictionary()) continue;
            for (const std::string& key : colorants.getKeys()) RecordSeparation(colorants.getKey(key));
        }
        return;
    }
    for (const auto& space : GOVSpotSpacesOf(object)) {
        if (!fSeen.insert(space->GetObject().unparse()).second) continue;
        const std::vector<std::string>& colorants = space->GetColorantNames();
        GOVColorRemapConverter converter(0);
        for (size_t i = 0; i < colorants.size(); ++i) {
            if (GOVUsedInks::IsProcessOrSpecial(colorants[i])) continue;
            // Full tint for one colorant and zero for the others gives the look of that colorant
            // alone: for the second of three the tints are 0, 1, 0.
            std::vector<double> tints(colorants.size(), 0.0);
            tints[i] = 1.0;
            std::vector<double> lab;
            try {
                lab = converter.ConvertValues(*space, tints, *SpotLabSpace());
            } catch (const GException&) {
                lab.clear();  // a look that cannot be told is compared by name only
            }
            // The name enters fOrder even when no look could be computed, so it still takes part
            // in the comparison of names. The search in fOrder keeps a name without looks from
            // entering twice.
            auto& looks = fLooks[colorants[i]];
            if (looks.empty() && std::find(fOrder.begin(), fOrder.end(), colorants[i]) == fOrder.end())
                fOrder.push_back(colorants[i]);
            if (lab.size() >= 3) looks.push_back(lab);
        }
    }
}

// Reports what the visits collected, with the document as the current object, because a conflict
// belongs to no single page object. Both modes go through fOrder, so findings come in the order in
// which names were first met, and both end with the base class.
void GOVCheckSpotAmbiguity::RunDocumentEnd(GOVRunScope& scope) {
    scope.SetCurrentObject(GOVObjectRef::Document());
    if (fEquivalenceOnly) {
        for (const std::string& name : fOrder)
            if (fSeparationsDiffer.count(name)) LogCurrentObject(SpotNamedValues({{"SpotColor", name}}));
        GOVDefaultCheck::RunDocumentEnd(scope);
        return;
    }
    for (const std::string& name : fOrder) {
        const auto& looks = fLooks[name];
        bool differ = false;
        // Compares every pair until one differs, since closeness does not carry over: lightness
        // 50, 54 and 58 differ by 4 from one to the next but by 8 from first to last, which is
        // above the limit.
        for (size_t i = 1; i < looks.size() && !differ; ++i)
            for (size_t j = 0; j < i && !differ; ++j) differ = SpotLookDifference(looks[i], looks[j]) > kSameLook;
        if (differ) LogCurrentObject(SpotNamedValues({{"SpotColor", name}}));
    }
    if (!fEquivalenceOnly) {
        // Names in fOrder are distinct, so a group with more than one member holds different
        // spellings. The separate list of folded names keeps the order of first use, which the
        // sorted map would lose.
        std::map<std::string, std::vector<std::string>> byFolded;
        std::vector<std::string> foldedOrder;
        for (const std::string& name : fOrder) {
            auto& group = byFolded[SpotFolded(name)];
            if (group.empty()) foldedOrder.push_back(SpotFolded(name));
            group.push_back(name);
        }
        for (const std::string& folded : foldedOrder)
            if (byFolded[folded].size() > 1)
                LogCurrentObject(SpotNamedValues({{"SpotColor", GOVJoinNames(byFolded[folded])}}), fNamesConfiguration);
    }
    GOVDefaultCheck::RunDocumentEnd(scope);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckSpotAmbiguity,
                          GOVField<&GOVCheckSpotAmbiguity::fEquivalenceOnly>(kSpotKeyFlag, nullptr))

// GOVCheckSpotAltSpace ----------------------------------------------------------------------

bool GOVSpotAlternateIsProcess(const GOColorSpaceResource& space) {
    const std::shared_ptr<T> alternate = space.GetAlternateSpace();
    return alternate && (alternate->GetType() == T::eDeviceCMYK || alternate->GetType() == T::eDeviceGray);
}

GOVCheckSpotAltSpace::GOVCheckSpotAltSpace()
    : GOVContentCheck(kGOVActionCheckSpotAltSpace, 1, kStrTitleCheckSpotAltSpace) {}

void GOVCheckSpotAltSpace::LogConfiguration() {
    GOVNewConfiguration(*this, kStrSpotAltSpaceNotCMYK, {"SpotColor", "ColorSpace"});
}

// Gathers the unsuitable spaces of an object into one finding. Names and alternates are separate
// lists without duplicates, so their positions do not correspond: two colorants with the same Lab
// alternate give two names and one space.
void GOVCheckSpotAltSpace::Visit(GOContentObject& object) {
    std::vector<std::string> names, alternates;
    for (const auto& space : GOVSpotSpacesOf(object)) {
        if (GOVSpotAlternateIsProcess(*space)) continue;
        for (const std::string& colorant : GOVSpotColorantsOf(*space))
            if (std::find(names.begin(), names.end(), colorant) == names.end()) names.push_back(colorant);
        const std::string alternate =
            space->GetAlternateSpace()
                ? GOColorSpaceSupport::GetShortColorSpaceName(*space->GetAlternateSpace(), false).GetUTF8()
                : std::string("?");
        if (std::find(alternates.begin(), alternates.end(), alternate) == alternates.end())
            alternates.push_back(alternate);
    }
    if (alternates.empty()) return;
    LogCurrentObject(SpotNamedValues({{"SpotColor", GOVJoinNames(names)}, {"ColorSpace", GOVJoinNames(alternates)}}));
}

// GOVChangeConvertAltToCMYK -----------------------------------------------------------------

namespace {
// The samples per input of the new tint transform: 256 for one input, fewer for more, so
// that a space holds at most 4096 sample points (at least 2 per input).
int SamplesPerInput(size_t inputs) {
    if (inputs <= 1) return 256;
    // The small addition guards against rounding: the cube root of 4096 may come out just below
    // 16, and floor would then give 15. Two inputs get 64 samples each, three get 16, four get 8.
    // The lower bound of 2 also keeps the division by size - 1 in SampledCMYKTransform from
    // dividing by zero.
    const int n = int(std::floor(std::pow(4096.0, 1.0 / double(inputs)) + 1e-9));
    return std::max(2, std::min(256, n));
}

// A sampled function (type 0) over the space's inputs giving the CMYK of its colours.
QPDFObjectHandle SampledCMYKTransform(QPDF& q, const T& space, GOVColorRemapConverter& converter) {
    const size_t inputs = std::max<size_t>(1, space.GetColorantNames().size());
    if (inputs > 32) throw GException(kGErrBadArgument, GString("too many colorants"));
    const int size = SamplesPerInput(inputs);
    size_t points = 1;
    for (size_t i = 0; i < inputs; ++i) points *= size_t(size);
    std::string samples;
    samples.reserve(points * 4);
    std::vector<double> tints(inputs);
    for (size_t p = 0; p < points; ++p) {
        // Splits the point number into grid positions, the first input changing fastest, which is
        // the sample order of a type 0 function. With two inputs of 64 samples, point 65 is
        // position 1 on both, so both tints are 1/63. Position 0 gives tint 0 and the last
        // position tint 1, so both ends are hit exactly.
        size_t rest = p;
        for (size_t i = 0; i < inputs; ++i) {
            tints[i] = double(rest % size_t(size)) / double(size - 1);
            rest /= size_t(size);
        }
        const std::vector<double> cmyk = converter.ConvertValues(space, tints, *T::GetDeviceCMYK());
        if (cmyk.size() < 4) throw GException(kGErrBadArgument, GString("the alternate gives no CMYK colour"));
        // One byte for each component, to agree with /BitsPerSample 8 below. The clamp comes
        // before the scaling, as a value outside 0..1 would wrap in the byte; 0.5 becomes 128.
        for (int c = 0; c < 4; ++c)
            samples +=
                char(static_cast<unsigned char>(std::lround(std::min(1.0, std::max(0.0, cmyk[size_t(c)])) * 255)));
    }
    QPDFObjectHandle function = QPDFObjectHandle::newStream(&q, samples);
    QPDFObjectHandle dict = function.getDict();
    QPDFObjectHandle domain = QPDFObjectHandle::newArray(), sizes = QPDFObjectHandle::newArray();
    // The function needs one domain pair and one size for each input, while the four pairs of
    // /Range make it a function with four outputs. /Encode and /Decode are left to their defaults,
    // which fit a grid over the full domain and samples over the full range.
    for (size_t i = 0; i < inputs; ++i) {
        domain.appendItem(QPDFObjectHandle::newInteger(0));
        domain.appendItem(QPDFObjectHandle::newInteger(1));
        sizes.appendItem(QPDFObjectHandle::newInteger(size));
    }
    dict.replaceKey("/FunctionType", QPDFObjectHandle::newInteger(0));
    dict.replaceKey("/Domain", domain);
    dict.replaceKey("/Range", QPDFObjectHandle::parse("[0 1 0 1 0 1 0 1]"));
    dict.replaceKey("/Size", sizes);
    dict.replaceKey("/BitsPerSample", QPDFObjectHandle::newInteger(8));
    return q.makeIndirectObject(function);
}
}  // namespace

GOVChangeConvertAltToCMYK::GOVChangeConvertAltToCMYK(bool convertGray)
    : GOVDefaultChange(kGOVActionChangeConvertAltToCMYK, 1, kStrTitleChangeConvertAltToCMYK, kGOVFixFindings),
      fConvertGray(convertGray) {}

// Resets the state of a run. A value of fConverted left over from the previous document would keep
// RunDocumentEnd from converting this one.
void GOVChangeConvertAltToCMYK::StartProcessing() {
    fFailure = nullptr;
    fConverted = false;
    fPagesSelected = false;
}

// Notes that at least one page has a selection. The conversion covers the whole document, so it is
// enough to know that something was selected.
void GOVChangeConvertAltToCMYK::RunPage(GOVRunScope& scope) {
    if (!scope.GetState().GetCurrent().IsEmpty()) fPagesSelected = true;
    GOVDefaultChange::RunPage(scope);
}

void GOVChangeConvertAltToCMYK::RunDocumentEnd(GOVRunScope& scope) {
    GOVDefaultChange::RunDocumentEnd(scope);  // the document is the current object from here
    // Runs the conversion at the end unless Visit has already done so or no page had a selection.
    if (fConverted || !fPagesSelected) return;
    if (GODocument* document = scope.GetDocument()) Visit(*document);
}

void GOVChangeConvertAltToCMYK::StopProcessing() {
    fFailure = nullptr;
}

void GOVChangeConvertAltToCMYK::LogConfiguration() {
    GOVNewConfiguration(*this, kStrSpotAltConverted, {"SpotColor", "ColorSpace"});
}

// Converts the alternates of the Separation and DeviceN arrays found in the document. The arrays
// are collected before any is edited, since the conversion replaces array items and adds new
// objects to the document.
void GOVChangeConvertAltToCMYK::Visit(GODocument& document) {
    // Set before the work starts, so a failed attempt is not repeated at the end of the document.
    fConverted = true;
    QPDF& q = document.GetGADoc().GetQPDF();
    std::vector<QPDFObjectHandle> arrays;
    try {
        SpotWalkDocument(q, [&](QPDFObjectHandle object) {
            bool deviceN = false;
            if (SpotIsSpaceArray(object, deviceN)) arrays.push_back(object);
        });
    } catch (const std::exception& e) {
        GOVLogFixFailure(*this, fFailure, kStrSpotAltNotConverted, SpotNamedValues({{"Reason", e.what()}}));
        return;
    }
    GOVColorRemapConverter converter(0);
    bool changed = false;
    for (QPDFObjectHandle array : arrays) {
        // Declared outside the try block so that a failure can still name the colorants and the
        // alternate, as far as they were read. Each array has its own try block: one that cannot
        // be converted is logged and the loop goes on with the next.
        std::string names, alternate = "?";
        try {
            const std::shared_ptr<T> space = T::Create(array);
            names = GOVJoinNames(space->GetColorantNames());
            const std::shared_ptr<T> old = space->GetAlternateSpace();
            if (old) alternate = GOColorSpaceSupport::GetShortColorSpaceName(*old, false).GetUTF8();
            // Alternates that are already CMYK, and gray ones unless fConvertGray asks for them,
            // are passed over without a finding.
            if (old && old->GetType() == T::eDeviceCMYK) continue;
            if (old && old->GetType() == T::eDeviceGray && !fConvertGray) continue;
            if (!old) throw GException(kGErrBadArgument, GString("the space has no alternate"));
            // The tint transform must give colours before anything is changed.
            std::vector<double> probe;
            if (!GOColorFunction::Evaluate(space->GetTintTransform(),
                                           std::vector<double>(space->GetColorantNames().size(), 1.0), probe))
                throw GException(kGErrBadArgument, GString("the tint transform cannot be evaluated"));
            QPDFObjectHandle function = SampledCMYKTransform(q, *space, converter);
            // Alternate and tint transform have to change together, as the transform must give as
            // many components as the alternate takes. Both are replaced only after the new
            // function is complete, so an exception above leaves the old pair in place.
            array.setArrayItem(2, QPDFObjectHandle::newName("/DeviceCMYK"));
            array.setArrayItem(3, function);
            changed = true;
            GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
            LogCurrentObject(SpotNamedValues({{"SpotColor", names}, {"ColorSpace", alternate}}));
        } catch (const std::exception& e) {
            GOVLogFixFailure(*this, fFailure, kStrSpotAltNotConverted,
                             SpotNamedValues({{"SpotColor", names}, {"ColorSpace", alternate}, {"Reason", e.what()}}));
        }
    }
    if (changed) GOMarkChanged(&q);
}

GOV_DEFINE_SETTINGS_TABLE(GOVChangeConvertAltToCMYK,
                          GOVField<&GOVChangeConvertAltToCMYK::fConvertGray>(kSpotKeyFlag, nullptr))

// Registration --------------------------------------------------------------------------------

void GOVRegisterSpotNameActions() {
    // Each visitor of this group has to be in this list to be registered as an action.
    GOVAddVisitors<GOVSelectSpotSuffix, GOVCheckSpotSuffix, GOVChangeSpotSuffix, GOVCheckSpotAmbiguity,
                   GOVCheckSpotAltSpace, GOVChangeConvertAltToCMYK>();
}

// English texts for the titles and findings used by the visitors above; a new message id needs a
// row here.
void GOVRegisterSpotNameStrings() {
    static const GStringPoolEntry kTexts[] = {
        {kStrTitleSelectSpotSuffix, "Select objects by spot colour name suffix"},
        {kStrSpotSuffixFound, "Spot colour name with an unwanted suffix"},
        {kStrTitleCheckSpotSuffix, "Check spot colour name suffixes"},
        {kStrSpotRenamed, "Spot colour renamed"},
        {kStrSpotNotRenamed, "Spot colour could not be renamed"},
        {kStrTitleChangeSpotSuffix, "Change spot colour name suffixes"},
        {kStrSpotAmbiguousAlternates, "Spot colour of one name with different alternate colours"},
        {kStrSpotAmbiguousNames, "Spot colour names that differ only in case or spaces"},
        {kStrSpotSeparationsDiffer, "Separation spaces of one colorant name with different alternate spaces or tint transforms"},
        {kStrTitleCheckSpotAmbiguity, "Check ambiguous spot colours"},
        {kStrSpotAltSpaceNotCMYK, "Spot colour with an alternate space other than CMYK or gray"},
        {kStrTitleCheckSpotAltSpace, "Check spot colour alternate spaces"},
        {kStrSpotAltConverted, "Spot colour alternate space converted to CMYK"},
        {kStrSpotAltNotConverted, "Spot colour alternate space could not be converted to CMYK"},
        {kStrTitleChangeConvertAltToCMYK, "Convert spot colour alternate spaces to CMYK"},
    };
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kTexts);
}
