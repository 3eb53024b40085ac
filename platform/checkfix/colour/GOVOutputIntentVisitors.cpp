/*
 * Tests, reports and rewrites the output intents of a PDF for a PDF/X or PDF/A version, and gives
 * uncovered device colours an ICC-based default space. Entries are read from the catalog into
 * plain records; an expectation turns them into a list of problems, which the select visitor uses
 * as a yes or no and the check visitor logs. For PDF/A without a given condition or profile, the
 * check holds back a missing intent until the page content has shown that it needs one, so its
 * document visit, object visits and end visit must run in that order. The change visitor builds a
 * new intent and puts it first in the catalog's array. The device colour visitor looks up the
 * intent's colour space once and leaves alone the device colours that it allows.
 */
#include "GOVOutputIntentVisitors.h"

#include "GOContentWriter.h"
#include "GOVStreamData.h"

#include <sstream>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>

#include "GADict.h"
#include "GAFlateMemo.h"
#include "GAStream.h"
#include "GAStreamLimits.h"
#include "GCColorManipulationEnums.h"
#include "GCICCSupport.h"
#include "GCColorManipulation.h"
#include "GOColorSupport.h"
#include "GException.h"
#include "GOActionRegistry.h"
#include "GOColor.h"
#include "GODocument.h"
#include "GOContent.h"
#include "GOForm.h"
#include "GOPage.h"
#include "GOVRunScope.h"
#include "GOPDFXSupport.h"
#include "GOVDefaultColorVisitors.h"
#include "GOVFixFailures.h"
#include "GOVICCProfileData.h"
#include "GOVLoggers.h"
#include "GLookupTable.h"
#include "GOVNewConfiguration.h"
#include "GOVOutputIntentIDs.h"
#include "GOVRegistration.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GStringPool.h"
#include "GrRecordConfiguration.h"
#include "GOContentAs.h"

namespace {
using E = GCColorManipulationEnums;

// Gives the text of a string or name entry, and an empty string for a missing key or a value of
// another type. A name loses its slash, so /Custom gives "Custom". An empty result therefore does
// not tell a missing key from an empty string, which is why ReadEntries records hasIdentifier
// separately.
std::string TextOf(QPDFObjectHandle dict, const char* key) {
    QPDFObjectHandle value = dict.getKey(key);
    if (value.isString()) return value.getUTF8Value();
    if (value.isName()) return value.getName().substr(1);
    return std::string();
}

// The ICC data of a space handed to a visitor (empty for no space or no ICC-based one). A
// space made from a profile at compile time shares its bytes, which are the data of its
// stream without a filter (decoding them gives them as they are within the limits); others
// are decoded.
GOVSharedBytes ProfileDataOf(const GOColorSpaceResource* space) {
    if (!space || space->GetType() != GOColorSpaceResource::eICCBased) return GOVSharedBytes();
    std::shared_ptr<const std::string> made = GOColorSupport::GetMadeICCData(*space);
    if (made && made->size() <= GAStreamLimits::Get().maxBytes) return GOVSharedBytes(std::move(made));
    // A profile that fails to decode with a GException counts as no profile given. In Examine this
    // leaves out the final comparison with the expected profile, because that needs profileData to
    // be non-empty.
    try {
        return GOVSharedBytes(space->GetICCData());
    } catch (const GException&) {
        return GOVSharedBytes();
    }
}

// The settings row of profile bytes a visitor holds (stored, offered as no attribute).
template <class Visitor, GOVSharedBytes& (*Field)(Visitor&)>
GOVSetting SharedBytesRow(long key) {
    // The null second argument is where the other rows of the settings tables have their name.
    // Saving copies the held bytes into a buffer value, and loading goes through the GBuffer
    // constructor, so an empty buffer loads as no bytes.
    return GOVSetting(
        key, nullptr, GOVSetting::kBytes,
        [](const GOVisitorBase& v) {
            // Field is shared by reading and writing and takes a non-const visitor, hence the
            // cast. Nothing is changed through it here.
            return GValue(GBuffer(Field(const_cast<Visitor&>(static_cast<const Visitor&>(v))).Str()));
        },
        [](GOVisitorBase& v, const GValue& value) { Field(static_cast<Visitor&>(v)) = GOVSharedBytes(value.GetBuffer()); });
}

bool IsPDFAVersion(long version) {
    return GOPDFXSupport::IsPDFA(version);
}

// Whether the identifier names one of the registered output conditions.
bool IsRegistered(const std::string& identifier) {
    // Zero is a valid index of the condition table and a negative one means not found, so the
    // comparison must stay >= 0.
    return !identifier.empty() && GCICCSupport::FindOutputConditionID(GString(identifier)) >= 0;
}

// The same profile: equal data, or equal description and colour space.
bool SameProfile(const std::shared_ptr<const std::string>& data, const GCICCProfileRef& profile,
                 const GOVSharedBytes& expected) {
    // Equal bytes settle the question without parsing the expected profile. Comparing the sizes
    // first saves the byte comparison for most differing profiles.
    if (data && data->size() == expected.GetSize() && *data == expected.Str()) return true;
    GCICCProfileRef wanted = GOVICCProfileFromBytes(expected.Shared());
    if (!profile || !wanted) return false;
    // Two profiles without a description do not match on that ground: otherwise, two unrelated
    // CMYK profiles with empty descriptions would count as the same.
    return profile->GetICCColorSpace() == wanted->GetICCColorSpace() && !profile->GetDescription().IsEmpty() &&
           profile->GetDescription() == wanted->GetDescription();
}

// The two values shared by the check messages: what the file has and what was expected. Either may
// be empty; callers with more to tell add DestOutputProfile to the result.
GrNamedValues Values(const std::string& identifier, const std::string& expected) {
    GrNamedValues values;
    GrSetNamedValue(values, "OutputConditionIdentifier", GrValue(GString(identifier)));
    GrSetNamedValue(values, "Expected", GrValue(GString(expected)));
    return values;
}

// The order matters. LogConfiguration makes one configuration for each id in this order, the
// document visit pairs them up again by index, and EndVisit takes entry 0 as the message for a
// missing output intent. A problem whose id is not listed here is not logged.
const int32_t kCheckMessages[] = {kStrNoOutputIntent,          kStrSeveralOutputIntents, kStrNoConditionIdentifier,
                                  kStrConditionDiffers,        kStrNoDestOutputProfile,  kStrUnusableDestOutputProfile,
                                  kStrDestOutputProfileDiffers};

// Undoes the joining in the constructor of GOVChangePDFXOutputIntent. Empty lines are dropped, so
// "A\n\nB" gives A and B, and callers may read the first character of a line without a test.
std::vector<std::string> SplitLines(const GString& text) {
    std::vector<std::string> out;
    std::istringstream in(text.GetUTF8());
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}
}  // namespace

// GOVSharedBytes -----------------------------------------------------------------------------

GOVSharedBytes::GOVSharedBytes(GBuffer data) {
    // Empty data leaves fBytes null, as in the other constructor, so there is one state for "no
    // bytes" whichever way the object was made.
    if (!data.IsEmpty()) fBytes = std::make_shared<const std::string>(std::move(data.Str()));
}

GOVSharedBytes::GOVSharedBytes(std::shared_ptr<const std::string> bytes) {
    if (bytes && !bytes->empty()) fBytes = std::move(bytes);
}

// The reference points into the shared bytes, or to a static empty string when there are none. It
// must not be kept beyond the last owner of those bytes.
const std::string& GOVSharedBytes::Str() const {
    static const std::string kEmpty;
    return fBytes ? *fBytes : kEmpty;
}

// GOVOutputIntentSupport ---------------------------------------------------------------------

const char* GOVOutputIntentSupport::SubtypeOf(long version) {
    // The PDF/A versions share one subtype, whatever their part, and every other version is taken
    // as PDF/X. Passing kPDFX4 is therefore enough to read the PDF/X intents of a file, as the
    // visitors below do.
    return IsPDFAVersion(version) ? "/GTS_PDFA1" : "/GTS_PDFX";
}

namespace {
// The output intents of the version's subtype, as GetEntries gives them. Without texts, the
// registry name and the information text are left empty (their entries are still looked up,
// so that an entry that cannot be read ends the list where GetEntries ends it).
std::vector<GOVOutputIntentSupport::Entry> ReadEntries(QPDF& pdf, long version, bool texts) {
    std::vector<GOVOutputIntentSupport::Entry> out;
    try {
        QPDFObjectHandle intents = pdf.getRoot().getKey("/OutputIntents");
        if (!intents.isArray()) return out;
        const std::string subtype = GOVOutputIntentSupport::SubtypeOf(version);
        for (QPDFObjectHandle dict : intents.aitems()) {
            if (!dict.isDictionary()) continue;
            // Intents of other subtypes are skipped here, so a file with one PDF/A and one PDF/X
            // intent has one entry for either version and is not reported as having several.
            QPDFObjectHandle s = dict.getKey("/S");
            if (!s.isName() || s.getName() != subtype) continue;
            GOVOutputIntentSupport::Entry entry;
            entry.dict = dict;
            entry.identifier = TextOf(dict, "/OutputConditionIdentifier");
            // A string is required here, while TextOf also accepts a name. With the identifier
            // given as a name, the entry has a text but hasIdentifier is false, and Examine
            // reports it for PDF/A.
            entry.hasIdentifier = dict.getKey("/OutputConditionIdentifier").isString();
            if (texts) {
                entry.registry = TextOf(dict, "/RegistryName");
                entry.info = TextOf(dict, "/Info");
            } else {
                (void)dict.getKey("/RegistryName");
                (void)dict.getKey("/Info");
            }
            entry.hasProfileRef = dict.hasKey("/DestOutputProfileRef");
            QPDFObjectHandle stream = dict.getKey("/DestOutputProfile");
            // A key whose value is not a stream still counts as a profile that is there. Since no
            // profile is read from it, Examine reports it as unusable and not as missing.
            entry.hasProfile = !stream.isNull();
            if (stream.isStream()) {
                QPDFObjectHandle n = stream.getDict().getKey("/N");
                // Without an integer /N the field is not set here. IsUsableProfile takes 0 as "not
                // stated" and then relies on the profile's own colour space.
                if (n.isInteger()) entry.streamComponents = long(n.getIntValue());
                GOVICCStreamReading reading = GOVReadICCStream(stream);
                entry.profileData = std::move(reading.data);
                entry.profile = std::move(reading.profile);
            }
            out.push_back(std::move(entry));
        }
    } catch (const std::exception&) {
        // A damaged catalog counts as no output intent.
    }
    return out;
}
}  // namespace

std::vector<GOVOutputIntentSupport::Entry> GOVOutputIntentSupport::GetEntries(QPDF& pdf, long version) {
    return ReadEntries(pdf, version, true);
}

// Unlike GetEntries this does not filter by subtype and reads no profiles. The PDF/A rules in
// Examine need it because they compare intents across standards. Items of the array that are not
// dictionaries are left out, and an exception ends the list with what was read so far.
std::vector<QPDFObjectHandle> GOVOutputIntentSupport::GetAllIntents(QPDF& pdf) {
    std::vector<QPDFObjectHandle> out;
    try {
        QPDFObjectHandle intents = pdf.getRoot().getKey("/OutputIntents");
        if (!intents.isArray()) return out;
        for (QPDFObjectHandle dict : intents.aitems())
            if (dict.isDictionary()) out.push_back(dict);
    } catch (const std::exception&) {
        // A damaged catalog counts as no output intent.
    }
    return out;
}

// PDF/X-4 and PDF/A need the embedded profile even for a well-known condition. For the other
// versions a registered identifier is enough, since it already names the printing condition; an
// unregistered or empty one needs the profile to say what is meant.
bool GOVOutputIntentSupport::NeedsProfile(long version, const std::string& identifier) {
    if (version == GOPDFXSupport::kPDFX4 || IsPDFAVersion(version)) return true;
    return !IsRegistered(identifier);
}

// Usable means valid, gray, RGB or CMYK, in agreement with the stream's /N, and of an accepted
// device class. Printer profiles (prtr) serve both standards, monitor profiles (mntr) PDF/A alone.
// A valid RGB monitor profile with /N 3 passes for PDF/A and fails for PDF/X; with /N 4 it fails
// for both.
bool GOVOutputIntentSupport::IsUsableProfile(const Entry& entry, long version) {
    if (!entry.profile || !entry.profile->IsValid()) return false;
    const int32_t type = entry.profile->GetICCColorSpace();
    if (ComponentsOf(type) == 0) return false;
    if (entry.streamComponents != 0 && entry.streamComponents != ComponentsOf(type)) return false;
    const std::string deviceClass = entry.profile->GetDeviceClass().Str();
    if (deviceClass == "prtr") return true;
    return IsPDFAVersion(version) && deviceClass == "mntr";
}

// Gives the colour type of the first entry that reveals one, by its profile or else by its
// registered condition. The profile need not pass IsUsableProfile: a monitor profile in a PDF/X
// intent still tells its colour space. kColorNone means that no entry could tell.
int32_t GOVOutputIntentSupport::GetIntentColorType(QPDF& pdf, long version) {
    // The profile and the condition tell; the other texts are not needed.
    for (const Entry& entry : ReadEntries(pdf, version, false)) {
        if (entry.profile && ComponentsOf(entry.profile->GetICCColorSpace()) != 0)
            return entry.profile->GetICCColorSpace();
        const long index = GCICCSupport::FindOutputConditionID(GString(entry.identifier));
        if (index < 0) continue;
        // The condition table gives its colour space as text, so the type is found by comparing
        // that text with the name of each of the three types. A text that matches none of them
        // lets the search go on with the next entry.
        const GString text = GCICCSupport::GetOutputColorSpaceStringForIndex(index);
        for (int32_t type : {E::kColorGray, E::kColorRGB, E::kColorCMYK})
            if (GCICCSupport::GetColorSpaceString(type) == text) return type;
    }
    return E::kColorNone;
}

// The result 0 doubles as "not a colour space an output intent may have here": callers use it to
// reject profiles of any other kind, such as Lab.
long GOVOutputIntentSupport::ComponentsOf(int32_t colorType) {
    static const std::pair<int32_t, long> kComponents[] = {{E::kColorGray, 1}, {E::kColorRGB, 3}, {E::kColorCMYK, 4}};
    return GLookup(kComponents, colorType, 0);
}

// GOVOutputIntentExpectation -----------------------------------------------------------------

GOVOutputIntentExpectation::GOVOutputIntentExpectation(long version, bool conditionFlag, bool iccFlag,
                                                       const GString& identifier, const GString& registry,
                                                       const GString& colorSpace, const GOColorSpaceResource* space)
    : version(version),
      conditionFlag(conditionFlag),
      iccFlag(iccFlag),
      identifier(identifier),
      registry(registry),
      colorSpace(colorSpace),
      profileData(ProfileDataOf(space)) {}

// Lists what is wrong with the file's output intents; an empty list means that the expectation is
// met. Apart from the count and the PDF/A rules across all intents, the tests look at the first
// entry of the version's subtype. An empty expected text or profile asks for nothing.
std::vector<GOVOutputIntentExpectation::Problem> GOVOutputIntentExpectation::Examine(QPDF& pdf) const {
    using S = GOVOutputIntentSupport;
    std::vector<Problem> problems;
    const std::string expectedID = identifier.GetUTF8();
    const std::vector<S::Entry> entries = S::GetEntries(pdf, version);
    // Without an entry there is nothing to examine further, so this problem stands alone.
    // GOVCheckPDFXOutputIntent relies on its id to hold the report back.
    if (entries.empty()) {
        problems.push_back({kStrNoOutputIntent, Values(std::string(), expectedID)});
        return problems;
    }
    // One problem is reported however many entries there are: with three, the values name the
    // second as the one found and the first as the expected one.
    if (entries.size() > 1)
        problems.push_back({kStrSeveralOutputIntents, Values(entries[1].identifier, entries[0].identifier)});
    const S::Entry& entry = entries.front();
    // PDF/A asks only that the key be there (an empty string names no condition but is one);
    // PDF/X needs a condition named.
    const bool identified = IsPDFAVersion(version) ? entry.hasIdentifier : !entry.identifier.empty();
    if (!identified) problems.push_back({kStrNoConditionIdentifier, Values(std::string(), expectedID)});

    const bool usable = S::IsUsableProfile(entry, version);
    // At most one of these three problems is reported. A profile that is there but bad is
    // unusable. A missing one is a problem when the version needs it and no DestOutputProfileRef
    // stands in for it. With iccFlag set, a missing one is a problem in any case, even where such
    // a reference exists or the condition is registered.
    if (entry.hasProfile && !usable) {
        GrNamedValues values = Values(entry.identifier, std::string());
        GrSetNamedValue(values, "DestOutputProfile",
                        GrValue(entry.profile ? entry.profile->GetDescription() : GString()));
        problems.push_back({kStrUnusableDestOutputProfile, values});
    } else if (!entry.hasProfile && !entry.hasProfileRef && S::NeedsProfile(version, entry.identifier)) {
        problems.push_back({kStrNoDestOutputProfile, Values(entry.identifier, std::string())});
    } else if (!entry.hasProfile && iccFlag) {
        problems.push_back({kStrNoDestOutputProfile, Values(entry.identifier, std::string())});
    }

    if (conditionFlag) {
        bool differs = !expectedID.empty() && entry.identifier != expectedID;
        const std::string expectedRegistry = registry.GetUTF8();
        // A registry name missing from the file is not a difference; only a name that is there and
        // disagrees counts.
        if (!expectedRegistry.empty() && !entry.registry.empty() && entry.registry != expectedRegistry) differs = true;
        // The colour space of a usable profile takes precedence over the one the condition table
        // has for the identifier. If neither tells, actual stays empty and the colour space is not
        // held against the file. With "CMYK" expected and a usable RGB profile, the condition
        // differs even if the identifier is the expected one.
        if (!colorSpace.IsEmpty()) {
            GString actual;
            if (usable) {
                actual = GCICCSupport::GetColorSpaceString(entry.profile->GetICCColorSpace());
            } else {
                const long index = GCICCSupport::FindOutputConditionID(GString(entry.identifier));
                if (index >= 0) actual = GCICCSupport::GetOutputColorSpaceStringForIndex(index);
            }
            if (!actual.IsEmpty() && actual != colorSpace) differs = true;
        }
        if (differs) problems.push_back({kStrConditionDiffers, Values(entry.identifier, expectedID)});
    }
    if (IsPDFAVersion(version)) {
        // ISO 19005-1 6.2.2, ISO 19005-2 6.2.3: where the file has several output intents (for
        // PDF/X or PDF/E as well), every one that has a destination profile has the same
        // profile object.
        QPDFObjectHandle shared;
        // The first profile found sets the standard and the others are compared with it, whatever
        // their subtype. The loop stops at the first mismatch, so the file gets one report of this
        // kind.
        for (QPDFObjectHandle intent : S::GetAllIntents(pdf)) {
            QPDFObjectHandle profile = intent.getKey("/DestOutputProfile");
            if (profile.isNull()) continue;
            if (!shared.isInitialized()) {
                shared = profile;
                continue;
            }
            // Identity counts here, not content: two intents that point to object 12 0 agree,
            // while 12 0 and 15 0 differ even if both streams hold the same bytes. Values that are
            // not indirect cannot be shown to be the same object and count as different.
            if (profile.isIndirect() && shared.isIndirect() && profile.getObjGen() == shared.getObjGen()) continue;
            GrNamedValues values = Values(TextOf(intent, "/OutputConditionIdentifier"), entry.identifier);
            GrSetNamedValue(values, "DestOutputProfile", GrValue(GString("not the profile of the other output intents")));
            problems.push_back({kStrDestOutputProfileDiffers, values});
            break;
        }
        // ISO 19005-2 6.2.3: no PDF/X output intent refers to its profile from outside.
        if (version == GOPDFXSupport::kPDFAPart2Rules)
            for (QPDFObjectHandle intent : S::GetAllIntents(pdf)) {
                QPDFObjectHandle s = intent.getKey("/S");
                if (!s.isName() || s.getName() != "/GTS_PDFX" || !intent.hasKey("/DestOutputProfileRef")) continue;
                GrNamedValues values = Values(TextOf(intent, "/OutputConditionIdentifier"), entry.identifier);
                GrSetNamedValue(values, "DestOutputProfile", GrValue(GString("a DestOutputProfileRef of a PDF/X output intent")));
                problems.push_back({kStrDestOutputProfileDiffers, values});
                break;
            }
    }
    // An unusable profile has been reported above, so it is not compared as well. If iccFlag is
    // set but no profile was given, the flag asks just for a profile to be there.
    if (iccFlag && usable && !profileData.IsEmpty() && !SameProfile(entry.profileData, entry.profile, profileData)) {
        GrNamedValues values = Values(entry.identifier, expectedID);
        GrSetNamedValue(values, "DestOutputProfile", GrValue(entry.profile->GetDescription()));
        problems.push_back({kStrDestOutputProfileDiffers, values});
    }
    return problems;
}

// GOVOutputIntentTest ------------------------------------------------------------------------

template <class Base>
const GOVSettingsTable* GOVOutputIntentTest<Base>::GetSettingsTable() const {
    using T = GOVOutputIntentTest<Base>;
    using X = GOVOutputIntentExpectation;
    // The numbers are the keys under which the settings are stored, so a number must keep its
    // meaning. The first six rows reach through the visitor's fExpect to the member of the
    // expectation; the profile bytes need their own accessor because they are stored as a buffer.
    // The table is built once for each Base and shared by its visitors.
    static const GOVSettingsTable table{
        GOVField<&T::fExpect, &X::version>(1, "Version"),
        GOVField<&T::fExpect, &X::conditionFlag>(2, "CheckCondition"),
        GOVField<&T::fExpect, &X::iccFlag>(3, "CheckICC"),
        GOVField<&T::fExpect, &X::identifier>(4, "OutputConditionIdentifier"),
        GOVField<&T::fExpect, &X::registry>(5, "RegistryName"),
        GOVField<&T::fExpect, &X::colorSpace>(6, "ColorSpace"),
        SharedBytesRow<T, &T::ExpectedProfile>(7),
    };
    return &table;
}

// The member template is defined in this source file, so the two bases in use are instantiated
// here for code elsewhere to link against. A further base needs a line of its own.
template class GOVOutputIntentTest<GOVDefaultSelect>;
template class GOVOutputIntentTest<GOVDefaultCheck>;

// GOVSelectPDFXOutputIntent ------------------------------------------------------------------

GOVSelectPDFXOutputIntent::GOVSelectPDFXOutputIntent(long version, bool conditionFlag, bool iccFlag,
                                                     const GString& identifier, const GString& registry,
                                                     const GString& colorSpace, const GOColorSpaceResource* space)
    : GOVOutputIntentTest(kGOVActionSelectPDFXOutputIntent, kStrTitleSelectPDFXOutputIntent,
                          {version, conditionFlag, iccFlag, identifier, registry, colorSpace, space}) {}

// A document is selected when its output intent does not meet the expectation, that is, when
// Examine finds at least one problem.
bool GOVSelectPDFXOutputIntent::Select(GODocument& document) {
    return !fExpect.Examine(document.GetGADoc().GetQPDF()).empty();
}

// GOVCheckPDFXOutputIntent -------------------------------------------------------------------

GOVCheckPDFXOutputIntent::GOVCheckPDFXOutputIntent(long version, bool conditionFlag, bool iccFlag,
                                                   const GString& identifier, const GString& registry,
                                                   const GString& colorSpace, const GOColorSpaceResource* space)
    : GOVOutputIntentTest(kGOVActionCheckPDFXOutputIntent, kStrTitleCheckPDFXOutputIntent,
                          {version, conditionFlag, iccFlag, identifier, registry, colorSpace, space}) {
    SetReportCategory(GrReportCategory::eCheck);
}

// Clearing first keeps the positions equal to those of kCheckMessages when this is called more
// than once; appended to an old list, the new configurations would not be the ones found by index.
void GOVCheckPDFXOutputIntent::LogConfiguration() {
    fConfigurations.clear();
    for (int32_t id : kCheckMessages)
        fConfigurations.push_back(GOVNewConfiguration(*this, id, {"OutputConditionIdentifier", "Expected"}));
}

// A check that expects a given condition or profile wants an output intent in any case.
bool GOVCheckPDFXOutputIntent::WantsContent() const {
    // True for a plain PDF/A check: there an intent is required for the sake of device colour or
    // transparency, so a file without either may do without one. For PDF/X the result is false,
    // and a missing intent is reported at once.
    return IsPDFAVersion(fExpect.version) && !fExpect.conditionFlag && !fExpect.iccFlag;
}

// Resets what is gathered per run. The page index starts at -1 so that the first page, index 0,
// counts as a new page and its group is read.
void GOVCheckPDFXOutputIntent::StartProcessing() {
    fIntentMissing = fIntentNeeded = false;
    fLastPageIndex = -1;
    fPageHasBlendingSpace = false;
    fType3.Clear();
}

// Logs each problem at once, except a missing intent that is waiting for the content. That one
// sets fIntentMissing, which switches on the work of the object visit.
void GOVCheckPDFXOutputIntent::Visit(GODocument& document) {
    for (const GOVOutputIntentExpectation::Problem& problem : fExpect.Examine(document.GetGADoc().GetQPDF())) {
        if (problem.stringID == kStrNoOutputIntent && WantsContent()) {
            fIntentMissing = true;  // reported at the end, when the content needs one
            continue;
        }
        GrRecordConfiguration* configuration = nullptr;
        for (size_t i = 0; i < fConfigurations.size(); ++i)
            if (kCheckMessages[i] == problem.stringID) configuration = fConfigurations[i];
        if (configuration) LogCurrentObject(problem.values, configuration);
    }
}

void GOVCheckPDFXOutputIntent::Visit(GOContentObject& object) {
    // Content matters only while a missing intent waits for its verdict. Once one object has shown
    // the need, the rest are skipped, since the report is made once for the document.
    if (!fIntentMissing || fIntentNeeded) return;
    GOVRunScope* scope = GetRunScope();
    // The page's own transparency group is examined when the first object of a new page arrives,
    // as objects are what this visit is called with. fPageHasBlendingSpace then holds for the
    // objects that follow on that page.
    if (scope && scope->GetPage() && scope->GetPageIndex() != fLastPageIndex) {
        fLastPageIndex = scope->GetPageIndex();
        QPDFObjectHandle page = scope->GetPage()->GetPageDict().GetHandle();
        QPDFObjectHandle group = page.getKey("/Group");
        fPageHasBlendingSpace = group.isDictionary() && !group.getKey("/CS").isNull();
        GOPageContent* content = scope->GetObjects().GetPageContent();
        QPDFObjectHandle resources = content ? content->GetResources() : page.getKey("/Resources");
        if (!GOVUncoveredGroupColor(group, resources).empty()) fIntentNeeded = true;
    }
    // Three sources of device colour: the object itself, the Type 3 glyphs it draws, and the
    // blending spaces that fType3 finds for it. A colour covered by a default space is not among
    // them.
    if (!GOVUncoveredDeviceColor(object, scope).empty() || !fType3.Of(object).empty() || !fType3.BlendingOf(object).empty())
        fIntentNeeded = true;
    if (auto* form = GOContentAs<GOForm>(&object); form && form->IsTransparencyGroup()) {
        // A group without resources of its own draws with those of the content that draws it.
        QPDFObjectHandle resources = form->GetResources();
        if (!resources.isDictionary() && form->GetContent()) resources = form->GetContent()->GetResources();
        if (!GOVUncoveredGroupColor(form->GetGroup(), resources).empty()) fIntentNeeded = true;
    }
    // PDF/A-2: a page that paints with transparency needs an output intent or a blending
    // colour space of its own group.
    if (fExpect.version == GOPDFXSupport::kPDFAPart2Rules && !fPageHasBlendingSpace &&
        (GOVPaintsTransparency(object) || fType3.PaintsTransparency(object)))
        fIntentNeeded = true;
}

void GOVCheckPDFXOutputIntent::EndVisit(GODocument&) {
    // Reports the held-back problem when the content needed an intent. Entry 0 is the
    // configuration of kStrNoOutputIntent, so the list must not be empty. The flag is cleared
    // before logging, so a second call reports nothing.
    if (!fIntentMissing || !fIntentNeeded || fConfigurations.empty()) return;
    fIntentMissing = false;
    LogCurrentObject(Values(std::string(), fExpect.identifier.GetUTF8()), fConfigurations[0]);
}

// GOVChangePDFXOutputIntent ------------------------------------------------------------------

GOVChangePDFXOutputIntent::GOVChangePDFXOutputIntent(long version, bool useCondition, bool useICC,
                                                     const GString& identifier, const GString& registry,
                                                     const GString& colorSpace, const GOColorSpaceResource* space,
                                                     const GTable<GString>& extraSubtypes, bool lastFlag)
    : GOVWholeDocumentChange(kGOVActionChangePDFXOutputIntent, 1, kStrTitleChangePDFXOutputIntent),
      fVersion(version),
      fUseCondition(useCondition),
      fUseICC(useICC),
      fIdentifier(identifier),
      fRegistry(registry),
      fColorSpace(colorSpace),
      fProfileData(ProfileDataOf(space)),
      fLastFlag(lastFlag) {
    SetReportCategory(GrReportCategory::eFix);
    SetWarningLevel(GrWarningLevel::eNone);
    std::string lines;
    // The subtypes are kept as one text with a line for each, so that a single settings row can
    // store them. The list "A", "", "B" becomes "A\nB"; SplitLines takes it apart again in Visit.
    for (const GString& subtype : extraSubtypes) {
        if (subtype.IsEmpty()) continue;
        lines += (lines.empty() ? "" : "\n") + subtype.GetUTF8();
    }
    fExtraSubtypes = GString(lines);
}

void GOVChangePDFXOutputIntent::LogConfiguration() {
    GOVNewConfiguration(*this, kStrOutputIntentWritten, {"OutputConditionIdentifier", "DestOutputProfile"});
}

// Writes one new intent in place of those of the version's subtype. It first settles the profile
// and then the texts, and gives up before touching the catalog if there is no identifier to write.
// What the old entry had serves as a fallback, so it has to be read before the array is replaced.
void GOVChangePDFXOutputIntent::Visit(GODocument& document) {
    using S = GOVOutputIntentSupport;
    QPDF& pdf = document.GetGADoc().GetQPDF();
    const std::vector<S::Entry> existing = S::GetEntries(pdf, fVersion);
    const S::Entry* old = existing.empty() ? nullptr : &existing.front();

    // The profile to write: the given one, else the existing usable one.
    QPDFObjectHandle profileStream;
    GString description;
    try {
        if (fUseICC) {
            GCICCProfileRef given = GOVICCProfileFromBytes(fProfileData.Shared());
            // Zero stands for no readable profile as well as for one that is not gray, RGB or
            // CMYK. Both lead to the fallbacks below instead of a stream that IsUsableProfile
            // would reject.
            const long components = given ? S::ComponentsOf(given->GetICCColorSpace()) : 0;
            if (components != 0) {
                // The stream holds the shared bytes themselves (no copy per document).
                profileStream = QPDFObjectHandle::newStream(&pdf, GASharedBuffer(fProfileData.Shared()));
                // Every document of the job gets these bytes: their compressed form may be kept.
                GAFlateMemo::Share(fProfileData.Shared());
                // Checks that read the profile after the fix get these bytes without a copy.
                GOVDecodedStreams::KnowPlainContent(profileStream, fProfileData.Shared());
                // /N must agree with the profile's colour space, or IsUsableProfile would turn
                // down the very intent written here: 1 for gray, 3 for RGB, 4 for CMYK.
                profileStream.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(components));
                description = given->GetDescription();
            } else if (old && S::IsUsableProfile(*old, fVersion)) {
                QPDFObjectHandle dict = old->dict;
                profileStream = dict.getKey("/DestOutputProfile");
                description = old->profile->GetDescription();
            } else if (IsPDFAVersion(fVersion)) {
                // A PDF/X output intent's usable profile serves the PDF/A intent as well (and
                // is then the one profile both have, as ISO 19005 asks).
                for (const S::Entry& other : S::GetEntries(pdf, GOPDFXSupport::kPDFX4))
                    if (S::IsUsableProfile(other, fVersion)) {
                        QPDFObjectHandle dict = other.dict;
                        profileStream = dict.getKey("/DestOutputProfile");
                        description = other.profile->GetDescription();
                        break;
                    }
            }
        }
    } catch (...) {
        GRethrowAsGException();
    }
    // The handle is still uninitialized when fUseICC is off or no source had a usable profile, so
    // that is tested before its type. From here on hasProfile decides on the texts and on the
    // final report.
    const bool hasProfile = profileStream.isInitialized() && profileStream.isStream();

    // The condition texts.
    std::string identifier = old ? old->identifier : std::string();
    std::string registry = old ? old->registry : std::string();
    std::string condition;
    // With fUseCondition the given texts replace the old ones even when they are empty. An empty
    // registry is then looked up by the identifier. The identifier "FOGRA39" with the colour space
    // "CMYK" gives the condition "FOGRA39 (CMYK)". Without the flag, the old identifier and
    // registry are kept and no /OutputCondition is written.
    if (fUseCondition) {
        identifier = fIdentifier.GetUTF8();
        registry = fRegistry.GetUTF8();
        // A profile can stand without a named condition, but the identifier entry is required, so
        // "Custom" fills it. Without a profile the identifier stays empty and leads to the failure
        // below.
        if (identifier.empty() && hasProfile) identifier = "Custom";
        if (registry.empty()) {
            const long index = GCICCSupport::FindOutputConditionID(GString(identifier));
            if (index >= 0) registry = GCICCSupport::GetOutputRegistryForIndex(index).GetUTF8();
        }
        condition = identifier;
        if (!fColorSpace.IsEmpty() && !identifier.empty()) condition += " (" + fColorSpace.GetUTF8() + ")";
    } else if (identifier.empty() && hasProfile) {
        identifier = "Custom";
    }
    // With neither a condition nor a profile, an intent would say nothing. The failure is logged
    // and the catalog stays as it was.
    if (identifier.empty()) {
        GrNamedValues values;
        GrSetNamedValue(values, "OutputConditionIdentifier", GrValue(GString()));
        GOVLogFixFailure(*this, fFailure, kStrOutputIntentNotWritten, values);
        return;
    }

    try {
        QPDFObjectHandle intent = QPDFObjectHandle::newDictionary();
        intent.replaceKey("/Type", QPDFObjectHandle::newName("/OutputIntent"));
        intent.replaceKey("/S", QPDFObjectHandle::newName(S::SubtypeOf(fVersion)));
        intent.replaceKey("/OutputConditionIdentifier", QPDFObjectHandle::newUnicodeString(identifier));
        if (!registry.empty()) intent.replaceKey("/RegistryName", QPDFObjectHandle::newUnicodeString(registry));
        if (!condition.empty()) intent.replaceKey("/OutputCondition", QPDFObjectHandle::newUnicodeString(condition));
        std::string info = hasProfile && !description.IsEmpty() ? description.GetUTF8() : std::string();
        // /Info takes the first text that is not empty: the profile's description, then the
        // condition or identifier if fUseCondition is set, else the old entry's information, and
        // last the identifier. As the identifier is known to be non-empty here, so is /Info.
        if (info.empty()) info = fUseCondition ? (condition.empty() ? identifier : condition) : (old ? old->info : "");
        if (info.empty()) info = identifier;
        intent.replaceKey("/Info", QPDFObjectHandle::newUnicodeString(info));
        if (hasProfile) intent.replaceKey("/DestOutputProfile", profileStream);

        // The new entry first, then the other subtypes' entries (the extra subtypes are
        // rewritten as well).
        std::vector<std::string> extra;
        // Subtypes may be given with or without the slash: "GTS_PDFX" and "/GTS_PDFX" give the
        // same name. The slash is needed for newName and for the comparison with the names of the
        // old entries.
        for (const std::string& line : SplitLines(fExtraSubtypes)) extra.push_back(line[0] == '/' ? line : "/" + line);
        QPDFObjectHandle intents = QPDFObjectHandle::newArray();
        intents.appendItem(pdf.makeIndirectObject(intent));
        for (const std::string& subtype : extra) {
            // The entry for the version's own subtype is already in the array; a second one would
            // be reported as several output intents.
            if (subtype == S::SubtypeOf(fVersion)) continue;
            // The copy is shallow, so it refers to the same profile stream as the first intent.
            // This keeps the profile one object across the intents, as the PDF/A test in Examine
            // demands.
            QPDFObjectHandle copy = intent.shallowCopy();
            copy.replaceKey("/S", QPDFObjectHandle::newName(subtype));
            intents.appendItem(pdf.makeIndirectObject(copy));
        }
        QPDFObjectHandle previous = pdf.getRoot().getKey("/OutputIntents");
        if (previous.isArray())
            for (QPDFObjectHandle entry : previous.aitems()) {
                if (!entry.isDictionary()) continue;
                QPDFObjectHandle s = entry.getKey("/S");
                // Entries of a subtype written above are dropped, duplicates included, as the new
                // ones replace them. An entry without a subtype name gets an empty name, which
                // matches none of the written ones, so it is kept. Items that are not dictionaries
                // are lost.
                const std::string name = s.isName() ? s.getName() : std::string();
                if (name == S::SubtypeOf(fVersion) || std::find(extra.begin(), extra.end(), name) != extra.end())
                    continue;
                // ISO 19005 wants every output intent that has a destination profile to
                // have the PDF/A one (the same object); the flag asks the same of PDF/X.
                if ((fLastFlag || IsPDFAVersion(fVersion)) && hasProfile && entry.hasKey("/DestOutputProfile"))
                    entry.replaceKey("/DestOutputProfile", profileStream);
                // ISO 19005-2 forbids a PDF/X output intent's reference to an outside profile.
                if (fVersion == GOPDFXSupport::kPDFAPart2Rules && name == "/GTS_PDFX")
                    entry.removeKey("/DestOutputProfileRef");
                intents.appendItem(entry);
            }
        pdf.getRoot().replaceKey("/OutputIntents", intents);
    } catch (...) {
        GRethrowAsGException();
    }

    // The intent has been written by now, so a missing profile is logged as a failure in addition
    // to the change, not instead of it.
    if (!hasProfile && S::NeedsProfile(fVersion, identifier)) {
        GrNamedValues values;
        GrSetNamedValue(values, "OutputConditionIdentifier", GrValue(GString(identifier)));
        GOVLogFixFailure(*this, fFailure, kStrNoDestOutputProfileWritten, values);
    }
    GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    GrNamedValues values;
    GrSetNamedValue(values, "OutputConditionIdentifier", GrValue(GString(identifier)));
    GrSetNamedValue(values, "DestOutputProfile", GrValue(description));
    LogCurrentObject(values);
}

const GOVSettingsTable* GOVChangePDFXOutputIntent::GetSettingsTable() const {
    using T = GOVChangePDFXOutputIntent;
    // Keys 1 to 7 have the same meaning as in the table of GOVOutputIntentTest; 8 and 9 belong to
    // the change alone. Stored settings are found by these numbers.
    static const GOVSettingsTable table{
        GOVField<&T::fVersion>(1, "Version"),       GOVField<&T::fUseCondition>(2, "UseCondition"),
        GOVField<&T::fUseICC>(3, "UseICC"),         GOVField<&T::fIdentifier>(4, "OutputConditionIdentifier"),
        GOVField<&T::fRegistry>(5, "RegistryName"), GOVField<&T::fColorSpace>(6, "ColorSpace"),
        SharedBytesRow<T, &T::ProfileField>(7),     GOVField<&T::fExtraSubtypes>(8, "ExtraSubtypes"),
        GOVField<&T::fLastFlag>(9, "ShareProfile"),
    };
    return &table;
}

// GOVChangePDFX3DeviceColors -----------------------------------------------------------------

namespace {
// Settings keys that SaveSelf and LoadSelf share. Changing a number would leave values stored
// under the old one unread.
enum DeviceColorsKey : long {
    kDeviceColorsVersion = 1,
    kDeviceColorsGray = 11,
    kDeviceColorsRGB = 12,
    kDeviceColorsCMYK = 13
};
}

GOVChangePDFX3DeviceColors::GOVChangePDFX3DeviceColors(GOColorSpaceResource* gray, GOColorSpaceResource* rgb,
                                                       GOColorSpaceResource* cmyk, long version)
    : GOVDefaultChange(kGOVActionChangePDFX3DeviceColors, 1, kStrTitleChangePDFX3DeviceColors),
      fVersion(version) {
    SetReportCategory(GrReportCategory::eFix);
    SetWarningLevel(GrWarningLevel::eNone);
    // The order gray, RGB, CMYK is the index used throughout this class: in fSpaces, fUsable and
    // fEngineSpaces, in the settings keys and in the device names of SetDefault. A space that was
    // not given stays an uninitialized handle.
    GOColorSpaceResource* given[] = {gray, rgb, cmyk};
    for (int i = 0; i < 3; ++i) fSpaces[i] = given[i] ? given[i]->GetObject() : QPDFObjectHandle();
}

// fUsable holds objects that belong to one document, so they must not outlive a run; fDocument is
// reset with them. The intent's colour type goes back to -1, which means "not looked up yet". The
// spaces made by the colour engine are not tied to a document and are kept.
void GOVChangePDFX3DeviceColors::StartProcessing() {
    fIntentType = -1;
    fType3.Clear();
    fDocument = nullptr;
    for (QPDFObjectHandle& usable : fUsable) usable = QPDFObjectHandle();
}

void GOVChangePDFX3DeviceColors::LogConfiguration() {
    GOVNewConfiguration(*this, kStrDeviceColorsMadeICCBased, {"ColorSpace"});
}

// Finds the resource dictionary in which a default space takes effect for the given content, and
// makes one where a form or page has none. Since it may change the file, callers ask for it when
// there is a colour to fix. Other content without resources gives an uninitialized handle.
QPDFObjectHandle GOVChangePDFX3DeviceColors::ResourcesOf(GOContent& content, GOPage* page) {
    QPDFObjectHandle resources = content.GetResources();
    if (auto* form = GOContentAs<GOFormContent>(&content); form && form->GetForm()) {
        QPDFObjectHandle dict = form->GetForm()->GetStream().getDict();
        QPDFObjectHandle own = dict.getKey("/Resources");
        if (own.isDictionary()) return resources.isDictionary() ? resources : own;
        // A form without resources of its own (an annotation appearance, an old form) reads
        // those of what draws it: an entry added there is not written with the form, or lands
        // in a scratch dictionary. The form gets a copy of those its content names (never
        // itself) to hold its default spaces.
        QPDFObjectHandle copy = resources.isDictionary() ? resources.shallowCopy() : QPDFObjectHandle::newDictionary();
        GOContentWriter::KeepNamedResources(form->GetForm()->GetStream(), copy);
        // The copy of the resources still shares its /ColorSpace dictionary with the original.
        // Without a copy of its own, an entry such as /DefaultRGB added for this form would also
        // apply to the content that draws it.
        if (copy.getKey("/ColorSpace").isDictionary())
            copy.replaceKey("/ColorSpace", copy.getKey("/ColorSpace").shallowCopy());
        // The copy goes into the form's stream dictionary, so that it is written with the file,
        // and into the content object, so that later reads see it. The next call for this form
        // then finds resources of its own and makes no further copy.
        dict.replaceKey("/Resources", copy);
        content.SetResources(copy);
        return copy;
    }
    if (resources.isDictionary()) return resources;
    resources = QPDFObjectHandle::newDictionary();
    if (GOContentAs<GOPageContent>(&content) && page) {
        page->GetPageDict().GetHandle().replaceKey("/Resources", resources);
    } else {
        return QPDFObjectHandle();
    }
    content.SetResources(resources);
    return resources;
}

// Once any space is given, the engine's defaults are off for all three. With just a CMYK space
// given, index 0 and 1 give an uninitialized handle, SetDefault returns false and gray and RGB
// stay as they are. With none given, the engine's profile is used, and its space is made once and
// kept.
QPDFObjectHandle GOVChangePDFX3DeviceColors::GivenSpace(int index) {
    const bool anyGiven = std::any_of(std::begin(fSpaces), std::end(fSpaces), [](QPDFObjectHandle space) {
        return space.isInitialized() && !space.isNull();
    });
    if (anyGiven) return fSpaces[index];
    // None given: the colour engine's default profile of the device family stands in.
    if (!fEngineSpaces[index]) {
        static const int32_t kTypes[] = {E::kColorGray, E::kColorRGB, E::kColorCMYK};
        GCICCProfileRef profile;
        GString name;
        if (GCColorManipulation::GetInstance().GetDefaultICCProfile(kTypes[index], profile, name) && profile)
            fEngineSpaces[index] = GOColorSupport::CreateGOICCSpace(*profile, kTypes[index]);
    }
    return fEngineSpaces[index] ? fEngineSpaces[index]->GetObject() : QPDFObjectHandle();
}

namespace {
// Marks the bytes of an ICC-based space's profile stream without a filter as bytes that the
// documents of the job share (GAFlateMemo), as the output intent fix does for its profile.
void ShareProfileBytes(QPDFObjectHandle space) {
    try {
        if (!space.isArray() || space.getArrayNItems() != 2) return;
        QPDFObjectHandle name = space.getArrayItem(0), stream = space.getArrayItem(1);
        if (!name.isName() || name.getName() != "/ICCBased" || !stream.isStream()) return;
        // Without a filter the raw bytes are the profile itself. With one they would be encoded
        // data, which is not what gets compressed on writing.
        if (!stream.getDict().getKey("/Filter").isNull()) return;
        const std::shared_ptr<Buffer> raw = stream.getRawStreamData();
        if (!raw || raw->getSize() == 0) return;
        GAFlateMemo::Share(GBuffer(std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize())));
    } catch (const std::exception&) {
        // Bytes that cannot be read are compressed as they come.
    }
}
}  // namespace

// Adds the default space for a device family to the resources, and returns true only if an entry
// was really added. It returns false for an unknown device name, for resources that are no
// dictionary, when no space is at hand, and when the default is already set. Each addition is
// logged.
bool GOVChangePDFX3DeviceColors::SetDefault(QPDF& pdf, QPDFObjectHandle resources, const std::string& device) {
    static const char* const kDevices[] = {"DeviceGray", "DeviceRGB", "DeviceCMYK"};
    const int index = int(std::find(std::begin(kDevices), std::end(kDevices), device) - std::begin(kDevices));
    if (index >= 3 || !resources.isDictionary()) return false;
    QPDFObjectHandle given = GivenSpace(index);
    if (!given.isInitialized() || given.isNull()) return false;
    // Dropping the six letters of "Device" leaves the family: "DeviceGray" gives "/DefaultGray".
    const std::string key = "/Default" + device.substr(6);
    try {
        // The prepared spaces are objects of one document and cannot be used in another, so a
        // change of document discards them. Within a document the space is prepared once, and all
        // resources refer to that one.
        if (fDocument != &pdf) {
            fDocument = &pdf;
            for (QPDFObjectHandle& usable : fUsable) usable = QPDFObjectHandle();
        }
        if (!fUsable[index].isInitialized()) {
            fUsable[index] = GOVColorSpaceObjectFor(pdf, GivenSpace(index));
            // Every document of the job gets the same profile: its compressed form may be kept.
            ShareProfileBytes(fUsable[index]);
        }
        QPDFObjectHandle spaces = resources.getKey("/ColorSpace");
        if (!spaces.isDictionary()) {
            spaces = QPDFObjectHandle::newDictionary();
            resources.replaceKey("/ColorSpace", spaces);
        }
        // A default space that is already there is kept, whatever it is, and nothing is logged.
        if (spaces.hasKey(key)) return false;
        spaces.replaceKey(key, fUsable[index]);
    } catch (...) {
        GRethrowAsGException();
    }
    GrNamedValues values;
    GrSetNamedValue(values, "ColorSpace", GrValue(GString(key.substr(1).c_str())));
    LogCurrentObject(values);
    return true;
}

// Covers device colour from three places: the object itself, the Type 3 glyphs it draws, and the
// blending space of a transparency group. Each is fixed in the resources that apply to it, as a
// default space in other resources would have no effect.
void GOVChangePDFX3DeviceColors::Visit(GOContentObject& object) {
    GOVRunScope* scope = GetRunScope();
    GODocument* document = scope ? scope->GetDocument() : nullptr;
    GOContent* parent = object.GetParentContent();
    if (!document || !parent) return;
    QPDF& pdf = document->GetGADoc().GetQPDF();
    if (fIntentType < 0) {
        fIntentType = GOVOutputIntentSupport::GetIntentColorType(pdf, fVersion);
        // If the version's own subtype tells no colour space, the intent of the other standard is
        // asked: the PDF/X one for PDF/A, and the PDF/A one for PDF/X. Should that fail as well,
        // the type stays kColorNone and is not looked up again in this run.
        if (fIntentType == E::kColorNone)
            fIntentType = GOVOutputIntentSupport::GetIntentColorType(
                pdf, IsPDFAVersion(fVersion) ? long(GOPDFXSupport::kPDFX4) : long(GOPDFXSupport::kPDFAPart2Rules));
    }
    // Device colour of the output intent's colour space prints as it is (gray too, on a
    // CMYK intent): only the other device spaces are made ICC-based.
    auto fix = [&](const std::vector<GOVDeviceColorUse>& uses, QPDFObjectHandle resources) {
        // SetDefault stands first in the "or" so that it runs for every use. The other way round,
        // the first success would skip the remaining device spaces.
        bool changed = false;
        for (const GOVDeviceColorUse& use : uses)
            if (!GOVOutputIntentAllows(GOPDFXSupport::kPDFX4, fIntentType, use.space))
                changed = SetDefault(pdf, resources, use.space) || changed;
        return changed;
    };
    const std::vector<GOVDeviceColorUse> uses = GOVUncoveredDeviceColor(object);
    if (!uses.empty()) fix(uses, ResourcesOf(*parent, scope->GetPage()));
    // A glyph's device colour gets its default space in the resources that paint it (the
    // glyph's, or those of the form or pattern cell it draws).
    QPDFObjectHandle glyphResources;
    std::vector<GOVDeviceColorUse> glyphs = fType3.Of(object, &glyphResources);
    for (const GOVDeviceColorUse& blending : fType3.BlendingOf(object)) glyphs.push_back(blending);
    bool glyphsChanged = false;
    for (const GOVDeviceColorUse& use : glyphs) {
        QPDFObjectHandle resources = use.resources;
        // The resources named by the use itself come first, then those of the glyph, and last
        // those of the content that holds the object. ResourcesOf is called only in the last case,
        // as it may create a dictionary.
        if (!resources.isDictionary()) resources = glyphResources;
        glyphsChanged = fix({use}, resources.isDictionary() ? resources : ResourcesOf(*parent, scope->GetPage())) ||
                        glyphsChanged;
    }
    if (glyphsChanged) fType3.Clear();  // read again: the glyphs' resources have changed
    if (auto* form = GOContentAs<GOForm>(&object); form && form->IsTransparencyGroup()) {
        QPDFObjectHandle resources = form->GetResources();
        if (!resources.isDictionary() && form->GetContent()) resources = form->GetContent()->GetResources();
        const std::vector<GOVDeviceColorUse> group = GOVUncoveredGroupColor(form->GetGroup(), resources);
        // The default space goes into the resources of the form's own content. If the form had
        // none, ResourcesOf gives it a copy, so the content that draws the form is not changed.
        if (!group.empty() && form->GetContent()) fix(group, ResourcesOf(*form->GetContent(), scope->GetPage()));
    }
}

void GOVChangePDFX3DeviceColors::SaveSelf(GOVisitorSettings& settings) const {
    settings.GetDict().PutInteger(GAKey(long(kDeviceColorsVersion)), fVersion);
    const long keys[] = {kDeviceColorsGray, kDeviceColorsRGB, kDeviceColorsCMYK};
    for (int i = 0; i < 3; ++i)
        if (fSpaces[i].isInitialized() && !fSpaces[i].isNull()) settings.GetDict().Put(keys[i], GAObject(fSpaces[i]));
}

void GOVChangePDFX3DeviceColors::LoadSelf(const GOVisitorSettings& settings) {
    // A missing version keeps the present one, whereas a missing space resets its slot. After
    // loading, the spaces are those of the settings and none is left from before.
    long version = fVersion;
    if (settings.GetDict().GetInteger(GAKey(long(kDeviceColorsVersion)), version)) fVersion = version;
    const long keys[] = {kDeviceColorsGray, kDeviceColorsRGB, kDeviceColorsCMYK};
    for (int i = 0; i < 3; ++i) {
        GAObject object = settings.GetDict().Get(keys[i]);
        fSpaces[i] = object.IsNull() ? QPDFObjectHandle() : object.GetHandle();
    }
}

// Registration -------------------------------------------------------------------------------

void GOVRegisterOutputIntentActions() {
    // A visitor has to be listed here to be registered by this function. GOVSelectDefaultColors is
    // included although its class is declared in another header, as its ids belong to the same
    // group.
    GOVAddVisitors<GOVSelectPDFXOutputIntent, GOVCheckPDFXOutputIntent, GOVChangePDFXOutputIntent,
                   GOVChangePDFX3DeviceColors, GOVSelectDefaultColors>();
}

void GOVRegisterOutputIntentStrings() {
    // The texts for the ids of GOVOutputIntentStringIDs, the title of GOVSelectDefaultColors among
    // them. A new id needs a row here to get its English text.
    static const GStringPoolEntry kTexts[] = {
        {kStrTitleSelectPDFXOutputIntent, "Select document by output intent"},
        {kStrNoOutputIntent, "No output intent for the standard"},
        {kStrSeveralOutputIntents, "More than one output intent for the standard"},
        {kStrNoConditionIdentifier, "Output intent without output condition identifier"},
        {kStrConditionDiffers, "Output condition differs from the expected one"},
        {kStrNoDestOutputProfile, "Output intent without the destination profile it needs"},
        {kStrUnusableDestOutputProfile, "Destination profile of the output intent not usable"},
        {kStrDestOutputProfileDiffers, "Destination profile differs from the expected one"},
        {kStrTitleCheckPDFXOutputIntent, "Check output intent"},
        {kStrOutputIntentWritten, "Output intent written"},
        {kStrNoDestOutputProfileWritten, "Output intent written without the destination profile the standard needs"},
        {kStrOutputIntentNotWritten, "Output intent could not be written: no condition and no profile"},
        {kStrTitleChangePDFXOutputIntent, "Set output intent"},
        {kStrDeviceColorsMadeICCBased, "Device colour made ICC-based"},
        {kStrTitleChangePDFX3DeviceColors, "Make device colour ICC-based"},
        {kStrTitleSelectDefaultColors, "Select objects by default colour space"},
    };
    GStringPoolSupport::AddEnglishTexts("WinAnsiEncoding", kTexts);
}
