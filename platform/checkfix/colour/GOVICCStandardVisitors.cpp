/*
 * Tests the ICC profiles of a document against a version limit, against the rules for ICC-based
 * colour and against the output intent's profile. The version check walks the document's objects,
 * gathers the profile streams and reads fixed header offsets of their decoded bytes. The
 * comparison visitors work per content object instead: the ICC-based spaces an object paints with
 * go through a comparison that remembers the current document's intent profile. A last selection
 * looks only at the colour type of the output intent and keeps its answer per document. Bytes too
 * short for a header field fail the size tests and lead to no finding.
 */
#include "GOVICCStandardVisitors.h"
#include "GOVStreamData.h"

#include <cstring>
#include <map>
#include <set>

#include <qpdf/QPDF.hh>

#include "GADoc.h"
#include "GCColorManipulationEnums.h"
#include "GException.h"
#include "GOColor.h"
#include "GOColorSupport.h"
#include "GODocument.h"
#include "GOVColorStandardsIDs.h"
#include "GOVDefaultColorVisitors.h"
#include "GOVICCProfileData.h"
#include "GOVObjectWalk.h"
#include "GOVOutputIntentVisitors.h"
#include "GOVRunScope.h"
#include "GOVSettingsTable.h"
#include "GrRecordConfiguration.h"

namespace {
using T = GOColorSpaceResource;

// The decoded data of an ICC stream (empty when it cannot be decoded), shared with the
// stream's reading.
std::shared_ptr<const std::string> StreamBytes(QPDFObjectHandle stream) {
    std::shared_ptr<const std::string> data = GOVReadICCStream(stream).data;
    // An empty string stands in for a failed decode so that Visit can dereference the result at
    // once. Its size fails every later header test, so an undecodable stream gets no finding.
    return data ? data : std::make_shared<const std::string>();
}

GString DescriptionOf(std::string_view data) {
    // Bytes that lcms2 cannot open give an empty description, so a finding about a damaged profile
    // is still logged, only without its name.
    GCICCProfileRef profile = GOVICCProfileFromBytes(data);
    return profile ? profile->GetDescription() : GString();
}

std::string VersionText(const long version[3]) {
    return std::to_string(version[0]) + "." + std::to_string(version[1]) + "." + std::to_string(version[2]);
}

std::string LimitText(const long limit[3]) {
    std::string text;
    // Stops at the first negative part, which means that the limit goes no deeper: {2, 4, -1}
    // gives "2.4" and {4, -1, -1} gives "4". With a negative first part the text is "none", though
    // Exceeds then reports nothing that would need it.
    for (int i = 0; i < 3 && limit[i] >= 0; ++i) text += (i ? "." : "") + std::to_string(limit[i]);
    return text.empty() ? std::string("none") : text;
}

// The ICC header's data colour space (bytes 16..19), empty for data too short.
std::string HeaderSpace(std::string_view data) {
    // 20 is the end of the four-byte field at 16. The signature keeps its padding blank, so
    // comparisons must use "RGB " and not "RGB".
    return data.size() >= 20 ? std::string(data.substr(16, 4)) : std::string();
}

// The profile id (bytes 84..99), empty when the data has none.
std::string ProfileID(std::string_view data) {
    if (data.size() < 100) return std::string();
    const std::string id(data.substr(84, 16));
    // Sixteen zero bytes count as no id. Otherwise two different profiles that both lack one would
    // compare as equal in Compare.
    return id == std::string(16, '\0') ? std::string() : id;
}
}  // namespace

// GOVCheckICCProfileVersion -----------------------------------------------------------------

GOVCheckICCProfileVersion::GOVCheckICCProfileVersion(long major, long minor, long bugfix, bool checkDeviceClass)
    : GOVStandardCheck(kGOVActionCheckICCProfileVersion, kStrTitleCheckICCProfileVersion),
      fMajor(major),
      fMinor(minor),
      fBugfix(bugfix),
      fCheckDeviceClass(checkDeviceClass) {}

// The value names given here are the same ones Visit sets on its findings, so a name changed in
// one place has to change in the other.
void GOVCheckICCProfileVersion::LogConfiguration() {
    fVersionConfiguration = GOVNewConfiguration(*this, kStrICCProfileVersionTooHigh, {"ICCProfile", "Version", "Limit"});
    fComponentsConfiguration = GOVNewConfiguration(*this, kStrICCProfileComponents, {"ICCProfile", "N", "ColorSpace"});
    fClassConfiguration =
        GOVNewConfiguration(*this, kStrICCProfileClassNotAllowed, {"ICCProfile", "DeviceClass", "ColorSpace"});
}

namespace {
// The number of colour components of an ICC data colour space signature (0 for one the
// standards do not use for ICC-based colour).
long ComponentsOf(const std::string& space) {
    if (space == "GRAY") return 1;
    if (space == "RGB " || space == "Lab " || space == "LAB ") return 3;
    if (space == "CMYK") return 4;
    // With 0 for an unlisted space, a positive /N can never match: a profile of space "HSV " in a
    // stream with /N 3 gets the components finding.
    return 0;
}
}  // namespace

// The major version is a whole byte, while minor and bugfix share the next one as its high and low
// four bits: bytes 0x04 0x20 read as 4.2.0. Data shorter than the 128-byte ICC header return false
// and leave version unset, so the result must be tested before version is used.
bool GOVCheckICCProfileVersion::ReadVersion(std::string_view data, long version[3]) {
    if (data.size() < 128) return false;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data.data());
    version[0] = bytes[8];
    version[1] = bytes[9] >> 4;
    version[2] = bytes[9] & 0x0F;
    return true;
}

bool GOVCheckICCProfileVersion::IsAllowedInICCBased(std::string_view data) {
    // False here means too short to judge, not a forbidden class. Visit therefore tests the size
    // itself before it takes false as a finding.
    if (data.size() < 128) return false;
    // ISO 32000-1 8.6.5.5: input, display, output and colour space conversion profiles; the
    // colour spaces PDF gives ICC-based colour (the PDF 1.4 reference that PDF/A-1 names
    // allows the same).
    const std::string deviceClass(data.substr(12, 4));
    const std::string space = HeaderSpace(data);
    const bool classAllowed =
        deviceClass == "scnr" || deviceClass == "mntr" || deviceClass == "prtr" || deviceClass == "spac";
    const bool spaceAllowed = space == "GRAY" || space == "RGB " || space == "CMYK" || space == "Lab ";
    return classAllowed && spaceAllowed;
}

bool GOVCheckICCProfileVersion::Exceeds(const long version[3], const long limit[3]) {
    for (int i = 0; i < 3; ++i) {
        if (limit[i] < 0) return false;
        if (version[i] != limit[i]) return version[i] > limit[i];
    }
    return false;
}

void GOVCheckICCProfileVersion::Visit(GODocument& document) {
    QPDF& pdf = document.GetGADoc().GetQPDF();
    // The profile streams: ICC-based spaces ([/ICCBased stream]) and destination profiles.
    // Each stream once, marked when some ICC-based space names it.
    std::vector<std::pair<QPDFObjectHandle, bool>> streams;
    // Maps an object to its index in streams. An index stays valid when the vector grows, which a
    // pointer to an element would not.
    std::map<QPDFObjGen, size_t> seen;
    auto add = [&](QPDFObjectHandle stream, bool iccBased) {
        if (!stream.isStream()) return;
        if (stream.isIndirect()) {
            // The index stored is the one the stream takes when it is appended below. If the
            // object is already known, emplace changes nothing and returns the earlier index.
            const auto [at, added] = seen.emplace(stream.getObjGen(), streams.size());
            if (!added) {
                // The mark is only ever raised. A stream met first as a /DestOutputProfile and
                // later in an /ICCBased array ends up marked, whatever order the walk takes.
                streams[at->second].second = streams[at->second].second || iccBased;
                return;
            }
        }
        streams.emplace_back(stream, iccBased);
    };
    GOVWalkObjects(pdf, [&](long long, QPDFObjectHandle& node) {
        if (node.isArray() && node.getArrayNItems() == 2 && node.getArrayItem(0).isName() &&
            node.getArrayItem(0).getName() == "/ICCBased")
            add(node.getArrayItem(1), true);
        else if (node.isDictionary() && node.hasKey("/DestOutputProfile"))
            add(node.getKey("/DestOutputProfile"), false);
    }, GOVWalkKind::kArrays | GOVWalkKind::kDictionaries);
    const long limit[3] = {fMajor, fMinor, fBugfix};
    // The three tests are independent, so one stream can get up to three findings.
    for (auto& [stream, iccBased] : streams) {
        const std::shared_ptr<const std::string> bytes = StreamBytes(stream);
        const std::string_view data = *bytes;
        // The class rule concerns ICC-based spaces only; a profile used just as a destination
        // profile is not held to it.
        if (fCheckDeviceClass && iccBased && data.size() >= 128 && !IsAllowedInICCBased(data)) {
            GrNamedValues values;
            GrSetNamedValue(values, "ICCProfile", GrValue(DescriptionOf(data)));
            GrSetNamedValue(values, "DeviceClass", GrValue(GString(std::string(data.substr(12, 4)).c_str())));
            GrSetNamedValue(values, "ColorSpace", GrValue(GString(HeaderSpace(data).c_str())));
            LogFinding(values, fClassConfiguration);
        }
        // The stream's /N is the number of components of the profile's colour space (ISO
        // 32000); a profile of another number cannot describe the colour it is given.
        QPDFObjectHandle n = stream.getDict().getKey("/N");
        const std::string space = HeaderSpace(data);
        // A missing or non-integer /N is passed over here. For example, /N 3 on a profile whose
        // header says "CMYK" is logged, since 3 is not 4.
        if (n.isInteger() && data.size() >= 128 && n.getIntValue() != ComponentsOf(space)) {
            GrNamedValues values;
            GrSetNamedValue(values, "ICCProfile", GrValue(DescriptionOf(data)));
            GrSetNamedValue(values, "N", GrValue(int32_t(n.getIntValue())));
            GrSetNamedValue(values, "ColorSpace", GrValue(GString(space.c_str())));
            LogFinding(values, fComponentsConfiguration);
        }
        long version[3];
        // ReadVersion has to come first, because Exceeds would otherwise read an unset version.
        if (!ReadVersion(data, version) || !Exceeds(version, limit)) continue;
        GrNamedValues values;
        GrSetNamedValue(values, "ICCProfile", GrValue(DescriptionOf(data)));
        GrSetNamedValue(values, "Version", GrValue(GString(VersionText(version))));
        GrSetNamedValue(values, "Limit", GrValue(GString(LimitText(limit))));
        LogFinding(values, fVersionConfiguration);
    }
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckICCProfileVersion, GOVField<&GOVCheckICCProfileVersion::fMajor>(1, "MajorVersion"),
                          GOVField<&GOVCheckICCProfileVersion::fMinor>(2, "MinorVersion"),
                          GOVField<&GOVCheckICCProfileVersion::fBugfix>(3, "BugfixVersion"),
                          GOVField<&GOVCheckICCProfileVersion::fCheckDeviceClass>(4, "CheckDeviceClass"))

// GOVOutputIntentComparison -----------------------------------------------------------------

std::string_view GOVOutputIntentComparison::IntentProfile(QPDF* pdf) {
    // The intent is looked up once per document and kept until another one is asked for. The
    // returned view points into fIntent, so it lasts only until a call with a different pdf. A
    // null pdf drops the kept intent and gives an empty view.
    if (pdf != fPdf) {
        fPdf = pdf;
        fIntent = nullptr;
        if (pdf)
            for (long version : {long(GOPDFXSupport::kPDFX4), long(GOPDFXSupport::kPDFAPart2Rules)}) {
                // The entries found under the PDF/X-4 rules come before those under the PDF/A part
                // 2 rules, and the first one with profile data wins.
                for (const GOVOutputIntentSupport::Entry& entry : GOVOutputIntentSupport::GetEntries(*pdf, version))
                    if (entry.profileData && !entry.profileData->empty()) {
                        fIntent = entry.profileData;
                        break;
                    }
                // The break above leaves only the loop over entries; this one keeps the second set
                // of rules from replacing an intent already found.
                if (fIntent) break;
            }
    }
    return fIntent ? std::string_view(*fIntent) : std::string_view();
}

GOVOutputIntentComparison::Kind GOVOutputIntentComparison::Compare(const GOColorSpaceResource& tag) {
    QPDFObjectHandle stream = tag.GetICCStream();
    // A tag without a stream has no document to take an intent from, so it ends as kUnrelated just
    // like a document without an intent profile.
    const std::string_view intent = IntentProfile(stream.isInitialized() ? stream.getOwningQPDF() : nullptr);
    if (intent.empty()) return kUnrelated;
    GBuffer data;
    try {
        data = tag.GetICCData();
    } catch (const GException&) {
        // Profile data that cannot be read make the tag unrelated instead of ending the run with
        // an exception.
        return kUnrelated;
    }
    const std::string space = HeaderSpace(data.View());
    // Only profiles of the same colour space are compared. An RGB tag beside a CMYK intent is
    // neither equal nor different, so neither option of the visitors applies to it.
    if (space.empty() || space != HeaderSpace(intent)) return kUnrelated;
    if (data.View() == intent) return kEquals;
    const std::string id = ProfileID(data.View());
    // Profiles whose bytes differ still count as equal when their header ids match. A tag without
    // an id can be equal by its bytes alone.
    return !id.empty() && id == ProfileID(intent) ? kEquals : kDiffers;
}

std::vector<std::shared_ptr<GOColorSpaceResource>> GOVICCTagsOf(const GOContentObject& object,
                                                              GOVRunScope* scope) {
    (void)scope;  // the spaces alone are read anew: cheaper than what a memo keeps
    std::vector<std::shared_ptr<T>> tags;
    const GOVPaintedSpaceList spaces = GOVPaintedSpaceListOf(object);
    for (size_t i = 0; i < spaces.count; ++i) {
        const T* space = spaces.space[i]->get();
        // An indexed space is replaced by its base, since the profile belongs to the base and not
        // to the palette. Spaces of other types are skipped without looking into them, and a space
        // listed twice is returned twice.
        if (space && space->GetType() == T::eIndexed) {
            const std::shared_ptr<T>& base = space->GetBaseSpace();
            if (base && base->GetType() == T::eICCBased) tags.push_back(base);
        } else if (space && space->GetType() == T::eICCBased) {
            tags.push_back(*spaces.space[i]);
        }
    }
    return tags;
}

// GOVSelectICCDiffOutputIntent --------------------------------------------------------------

GOVSelectICCDiffOutputIntent::GOVSelectICCDiffOutputIntent(bool differs, bool equals)
    : GOVICCDiffOutputIntentVisitor(differs, equals, kGOVActionSelectICCDiffOutputIntent, 1L,
                                    long(kStrTitleSelectICCDiffOutputIntent)) {}

// One matching tag is enough to select the object. With both options off nothing is selected.
bool GOVSelectICCDiffOutputIntent::Select(GOContentObject& object) {
    for (const std::shared_ptr<T>& tag : GOVICCTagsOf(object, GetRunScope())) {
        const GOVOutputIntentComparison::Kind kind = fCompare.Compare(*tag);
        if ((kind == GOVOutputIntentComparison::kDiffers && fDiffers) ||
            (kind == GOVOutputIntentComparison::kEquals && fEquals))
            return true;
    }
    return false;
}

// GOVCheckICCDiffOutputIntent ---------------------------------------------------------------

GOVCheckICCDiffOutputIntent::GOVCheckICCDiffOutputIntent(bool differs, bool equals)
    : GOVICCDiffOutputIntentVisitor(differs, equals, long(kGOVActionCheckICCDiffOutputIntent),
                                    long(kStrTitleCheckICCDiffOutputIntent)) {}

void GOVCheckICCDiffOutputIntent::LogConfiguration() {
    fDiffConfiguration =
        GOVNewConfiguration(*this, kStrICCDiffersFromOutputIntent, {"ICCProfile", "OutputIntentProfile"});
    fEqualConfiguration = GOVNewConfiguration(*this, kStrICCEqualsOutputIntent, {"ICCProfile", "OutputIntentProfile"});
}

void GOVCheckICCDiffOutputIntent::Visit(GOContentObject& object) {
    // These flags limit an object to one finding of each kind, however many of its tags match. The
    // first tag of a kind supplies the description.
    bool loggedDiffers = false, loggedEquals = false;
    for (const std::shared_ptr<T>& tag : GOVICCTagsOf(object, GetRunScope())) {
        const GOVOutputIntentComparison::Kind kind = fCompare.Compare(*tag);
        const bool differs = kind == GOVOutputIntentComparison::kDiffers && fDiffers && !loggedDiffers;
        const bool equals = kind == GOVOutputIntentComparison::kEquals && fEquals && !loggedEquals;
        if (!differs && !equals) continue;
        (differs ? loggedDiffers : loggedEquals) = true;
        GString description;
        GOColorSupport::GetICCDescription(*tag, description);
        QPDFObjectHandle stream = tag->GetICCStream();
        GrNamedValues values;
        GrSetNamedValue(values, "ICCProfile", GrValue(description));
        // A tag that gets here was not kUnrelated, so Compare has already found its stream and
        // loaded the intent of the same document; IntentProfile returns that kept view.
        GrSetNamedValue(values, "OutputIntentProfile",
                        GrValue(DescriptionOf(fCompare.IntentProfile(stream.getOwningQPDF()))));
        GrRecordConfiguration* configuration = differs ? fDiffConfiguration : fEqualConfiguration;
        // Without a configuration there is nothing to log under, so the failure is recorded
        // through the PDF/X mark instead.
        if (configuration)
            LogFinding(values, configuration);
        else
            MarkPDFXCheckFailed();
    }
}

// GOVSelectByOutputIntentCS -----------------------------------------------------------------

GOVSelectByOutputIntentCS::GOVSelectByOutputIntentCS(GOPDFXSupport::OutputIntentColorSpace space)
    : GOVContentSelect(kGOVActionSelectByOutputIntentCS, 1, kStrTitleSelectByOutputIntentCS), fSpace(space) {}

bool GOVSelectByOutputIntentCS::Matches(QPDF& pdf, GOPDFXSupport::OutputIntentColorSpace space) {
    using E = GCColorManipulationEnums;
    for (long version : {long(GOPDFXSupport::kPDFX4), long(GOPDFXSupport::kPDFAPart2Rules)}) {
        const int32_t type = GOVOutputIntentSupport::GetIntentColorType(pdf, version);
        // The first set of rules that yields a colour type decides, even when its answer is no;
        // the second is asked only if the first finds none. The comparison below relies on both
        // enums using the same numbers for the same colour spaces.
        if (type == E::kColorNone) continue;
        return space == GOPDFXSupport::kOutputIntentAny || long(type) == long(space);
    }
    return false;
}

void GOVSelectByOutputIntentCS::RunDocumentStart(GOVRunScope& scope) {
    // Forgets the last document so that each run works out its match anew. Otherwise a document at
    // the same address, or one whose intents have changed since, would keep the old answer.
    fDocument = nullptr;
    GOVDefaultSelect::RunDocumentStart(scope);
}

void GOVSelectByOutputIntentCS::ApplySelection(GOVRunScope& scope) {
    GODocument* document = scope.GetDocument();
    // The intent is looked up once per document, not for each call. Without a document the match
    // is set to false every time, and fMatches is settled before the base class applies the
    // selection.
    if (document != fDocument || !document) {
        fDocument = document;
        fMatches = document && Matches(document->GetGADoc().GetQPDF(), fSpace);
    }
    GOVDefaultSelect::ApplySelection(scope);
}

GOV_DEFINE_SETTINGS_TABLE(GOVSelectByOutputIntentCS, GOVField<&GOVSelectByOutputIntentCS::fSpace>(1, "ColorSpace"))
