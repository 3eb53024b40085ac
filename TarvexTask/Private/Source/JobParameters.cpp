/*
 * Turns the job's parameter dictionary into the values, file paths and configuration that
 * processing needs. The getters read through one lookup, and most of them substitute a default
 * when a key is missing. Text and locations that may carry Runename tags are resolved against the
 * task's names, and a failure there surfaces as an exception that mostly names the parameter.
 * Creating the job configuration draws most of this together: report settings, certification,
 * color management, profile and action lists, then the variable set if something needs it.
 * Profiles and action lists go through a shared cache when the caller supplies one, so that
 * preloading them and configuring the job use the same opened files.
 */
#include "JobParameters.h"

#include <iostream>
#include <map>

#include "GCDefaultProfileNames.h"
#include "GDCColorManagement.h"
#include "GDCException.h"
#include "GFileSystemBase.h"
#include "GPrConfigurationManager.h"
#include "GUnitSupport.h"
#include "TaskVariables.h"
#include "GmActionListFile.h"
#include "GmProfileFile.h"
#include "GpetProfileUtilities.h"
#include "HostServerCalls.h"
#include "QX_TFile.h"
#include "TName.h"
#include "TW_TTask.h"
#include "TarvexTask.h"
#include "TaskExceptions.h"
#include "TaskKeys.h"

namespace {
// Lets a missing key be passed on by reference: location resolving answers a value without content
// with an empty URL.
const QX_TAny kNoValue;

// Only files of this machine are opened or written: the path of a URL of another scheme,
// or of a file URL with a host, is not the file the URL names.
bool IsLocalLocation(const QX_TURL& url) {
    // An empty URL passes as local, so callers that need a real file test for emptiness
    // themselves.
    return url.IsEmpty() || url.IsLocalFile();
}

// Refuses a URL that is not local before taking its path. Callers with a more specific error to
// report test the location first, so this exception is only the last resort.
GPathName PathOf(const QX_TURL& url) {
    if (!IsLocalLocation(url)) QX_THROW(QX_EException(QX_TString("Not a file of this machine: " + url.Print())));
    return GPathName(url.GetPath().Get8Bit());
}
}  // namespace

// The returned pointer refers to the file inside the acquired profile but shares ownership of the
// whole acquired profile, so the file stays valid as long as either is held.
std::shared_ptr<GmProfileFile> JobFiles::Profile(const GPathName& path) {
    const std::shared_ptr<GmAcquiredProfile> profile = AcquiredProfile(path);
    return std::shared_ptr<GmProfileFile>(profile, &profile->GetProfileFile());
}

std::shared_ptr<GmAcquiredProfile> JobFiles::AcquiredProfile(const GPathName& path) {
    // The reference is to the cache's own slot, which the lookup creates empty on first use; the
    // assignment below therefore fills the cache. If opening throws, the slot stays empty and the
    // next request for that path tries again.
    std::shared_ptr<GmAcquiredProfile>& profile = fProfiles[path.GetNativePath()];
    if (!profile) profile = std::make_shared<GmAcquiredProfile>(path);
    return profile;
}

// Cached in the same way as the profiles, by native path, so a list that is named twice in a job
// is opened once.
std::shared_ptr<GmActionListFile> JobFiles::ActionList(const GPathName& path) {
    std::shared_ptr<GmActionListFile>& file = fActionLists[path.GetNativePath()];
    if (!file) file = std::make_shared<GmActionListFile>(path);
    return file;
}

// The other constructor does the setup, and the cache is attached afterwards. The cache may be
// null: profiles and action lists are then opened anew at each request.
JobParameters::JobParameters(TW_TTask& task, JobFiles* files)
    : JobParameters(task.Ticket().GetParameters(), task.GetTName(), &task) {
    fFiles = files;
}

// The task may be null. Messages about default ICC profiles and the variable set file are then
// left out, since both need a task.
JobParameters::JobParameters(const QX_TDict& parameters, TName& names, TW_TTask* task)
    : fParameters(parameters), fNames(names), fTask(task) {}

// A key that is present but holds no value counts as missing, so callers need only one null test
// before they use their default.
const QX_TAny* JobParameters::Find(const char* key) const {
    const QX_TAny* value = fParameters.Find(QX_TString(key));
    return value && value->HasValue() ? value : nullptr;
}

// The fallback replaces only a missing value. A value of another type goes to the cast and is not
// quietly exchanged for the fallback.
QX_TString JobParameters::GetParameterText(const char* key, const QX_TString& fallback) const {
    const QX_TAny* value = Find(key);
    return value ? QX_DYNAMIC_CAST(QX_TString, *value) : fallback;
}

// The fallback is resolved as well, so tags in a default text work like tags in the job's own
// text.
QX_TString JobParameters::GetResolvedParameterText(const char* key, const QX_TString& fallback) const {
    const QX_TString text = GetParameterText(key, fallback);
    QX_TString resolved;
    try {
        fNames.Resolve(text, resolved);
    } catch (const TN_EResolveException&) {
        // The error carries the key and the unresolved text, which the resolver's own exception is
        // not relied on to name.
        QX_THROW(TX_ERNResolveException(QX_TString(key), QX_TAny(text)));
    }
    return resolved;
}

// Accepts a location as text or as a URL. A missing value or an empty text gives an empty URL
// rather than an error, and the caller decides whether that is allowed. The name serves only the
// error report.
QX_TURL JobParameters::ResolveParameterLocation(const QX_TAny& value, const char* name) const {
    if (!value.HasValue()) return QX_TURL();
    QX_TURL resolved;
    try {
        if (value.Is<QX_TString>()) {
            const QX_TString& text = QX_DYNAMIC_CAST(QX_TString, value);
            if (text.IsEmpty()) return QX_TURL();
            fNames.Resolve(text, resolved);
        } else {
            fNames.Resolve(QX_DYNAMIC_CAST(QX_TURL, value), resolved);
        }
    } catch (const TN_EResolveException&) {
        QX_THROW(TX_ERNResolveException(QX_TString(name), value));
    }
    return resolved;
}

QX_TURL JobParameters::GetParameterLocation(const char* key) const {
    const QX_TAny* value = Find(key);
    return ResolveParameterLocation(value ? *value : kNoValue, key);
}

bool JobParameters::GetBoolParameter(const char* key, bool fallback) const {
    const QX_TAny* value = Find(key);
    return value ? QX_DYNAMIC_CAST(QX_TBool, *value).Get() : fallback;
}

// The explicit switch wins in both directions: set to false, it suppresses the report even if a
// location is given. Without the switch, a report is made only if the location is a non-empty
// text; a location given as a URL does not turn it on by itself.
bool JobParameters::ShouldGenerateReport() const {
    if (Find("TarvexTask.GenerateReport")) return GetBoolParameter("TarvexTask.GenerateReport", false);
    const QX_TAny* report = Find("TarvexTask.Report");
    return report && report->Is<QX_TString>() && !QX_DYNAMIC_CAST(QX_TString, *report).IsEmpty();
}

// Any type other than "XML" asks for a PDF, and the XML counterpart accepts any type other than
// "PDF". A third value such as "BOTH" therefore yields both reports, while a missing type yields
// the PDF alone.
bool JobParameters::WantsPDFReport() const {
    if (!ShouldGenerateReport()) return false;
    if (Find("TarvexTask.Report.Type")) return GetParameterText("TarvexTask.Report.Type", QX_TString()) != "XML";
    std::cerr << "TarvexTask.Report.Type missing, defaulting to PDF" << std::endl;
    return true;
}

bool JobParameters::WantsXMLReport() const {
    if (!ShouldGenerateReport()) return false;
    if (Find("TarvexTask.Report.Type")) return GetParameterText("TarvexTask.Report.Type", QX_TString()) != "PDF";
    std::cerr << "TarvexTask.Report.Type missing, defaulting to PDF" << std::endl;
    return false;
}

// A location that cannot be resolved is reported as an illegal report location, with the
// resolver's exception as the reason, so callers meet one kind of error for both an unresolvable
// and a non-local location.
QX_TURL JobParameters::GetReportLocation() const {
    try {
        const QX_TURL location = GetParameterLocation("TarvexTask.Report");
        if (!IsLocalLocation(location))
            QX_THROW(TX_EIllegalReportLocationException(
                location.GetText(), QX_TAny(QX_TString("reports are written to files of this machine only"))));
        return location;
    } catch (const TX_ERNResolveException& e) {
        const QX_TAny* value = Find("TarvexTask.Report");
        QX_THROW(TX_EIllegalReportLocationException(QX_TString(value ? value->Print() : std::string()), QX_TAny(e)));
    }
}

// Decides from the unresolved text whether the job itself wrote an extension. For
// "/out/<Customer/>.pdf" the tag becomes "_", the name is "_.pdf" and the dot at index 1 gives
// true. For "/out/<Customer/>" the name is "_" and the answer is false, whatever dots the
// customer's name contains.
bool JobParameters::LocationTextNamesExtension(const std::string& text) {
    // The text without its Runename tags ("<Customer/>"), whose slashes are no separators.
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i);
            if (close != std::string::npos) {
                // A tag stands for some value: the name goes on across it.
                plain.push_back('_');
                // The loop's increment then steps past the closing bracket. A "<" without a
                // closing ">" is no tag and is kept as an ordinary character.
                i = close;
                continue;
            }
        }
        plain.push_back(text[i]);
    }
    // Query and fragment are cut only from text starting with "file:", because "?" and "#" are
    // ordinary characters in a plain path. Without the cut, a dot or slash in a query would be
    // taken for part of the file name.
    const size_t query = plain.find_first_of("?#");
    if (query != std::string::npos && plain.compare(0, 5, "file:") == 0) plain.erase(query);
    const size_t slash = plain.find_last_of('/');
    const std::string name = plain.substr(slash == std::string::npos ? 0 : slash + 1);
    const size_t dot = name.find_last_of('.');
    // A leading dot starts a hidden file's name and is no extension: ".report" gives false,
    // "a.report" gives true.
    return dot != std::string::npos && dot != 0;
}

// Replaces an extension the job wrote, but keeps a dot that came from a resolved tag. If
// "/out/<Version/>" resolves to "/out/1.2", the text names no extension although the URL seems to
// have one, so ".pdf" is appended to give "/out/1.2.pdf"; replacing would have lost the "2".
QX_TURL JobParameters::GetReportFile(const QX_TString& extension) const {
    QX_TURL report = GetReportLocation();
    // Without a path there is no file name to extend, so the location goes back unchanged.
    if (report.GetPath().IsEmpty()) return report;
    const QX_TAny* value = Find("TarvexTask.Report");
    std::string text;
    if (value && value->Is<QX_TString>()) text = QX_DYNAMIC_CAST(QX_TString, *value).Get8Bit();
    if (value && value->Is<QX_TURL>()) text = QX_DYNAMIC_CAST(QX_TURL, *value).GetText().Get8Bit();
    // The second condition covers a resolved name without any extension, where forcing one has
    // nothing of the name to replace.
    if (LocationTextNamesExtension(text) || report.GetExtension().IsEmpty())
        TarvexTask::ForceExtension(report, extension);
    else
        report = QX_TURL::FromPath(report.GetPath().Get8Bit() + extension.Get8Bit());
    return report;
}

// Translates the parameter's unit name to a symbol and the symbol to a unit code. A missing
// parameter means "MM"; an unknown name is looked up as an empty symbol, and the unit support
// decides what that gives.
int32_t JobParameters::GetReportUnits() const {
    static const std::map<std::string, GBuffer> symbols = [] {
        std::map<std::string, GBuffer> table;
        const char* names[] = {"POINT", "PICA", "INCH", "CM", "MM"};
        // The position of a name in the array is its unit code, so the order of the names must
        // stay in step with the unit support's codes.
        for (int32_t code = 0; code < 5; ++code) table[names[code]] = GUnitSupport::GetSymbolForUnitCode(code);
        return table;
    }();
    const std::string text = GetParameterText("TarvexTask.Report.Units", QX_TString("MM")).Get8Bit();
    auto it = symbols.find(text);
    return GUnitSupport::GetUnitCodeForSymbol(it == symbols.end() ? GBuffer() : it->second);
}

// Errors fail the input unless the job says otherwise with a real boolean; a value of another type
// is ignored.
bool JobParameters::ErrorsFailInput() const {
    const QX_TAny* value = Find("TarvexTask.FailError");
    if (!value || !value->Is<QX_TBool>()) return true;
    return QX_DYNAMIC_CAST(QX_TBool, *value).Get();
}

int32_t JobParameters::GetWarningSetting() const {
    const QX_TAny* value = Find("TarvexTask.WarnError");
    if (!value || !value->Is<QX_TInt32>()) return 1;
    return QX_DYNAMIC_CAST(QX_TInt32, *value).Get();
}

// Errors decide before warnings are looked at. With one error and FailError false the status is 1,
// even if warnings are set to 2. With no errors and three warnings, a setting of 2 gives 2, a
// setting of 1 or none gives 1, and any other setting gives 0.
uint32_t JobParameters::GetInputStatus(int32_t errors, int32_t warnings) const {
    if (errors > 0) return ErrorsFailInput() ? 2 : 1;
    if (warnings > 0) {
        const int32_t setting = GetWarningSetting();
        return setting == 1 ? 1 : setting == 2 ? 2 : 0;
    }
    return 0;
}

// An unknown mode is treated like a missing one and gives 0, whereas an unknown certify mode is an
// error.
int32_t JobParameters::GetVerifyMode() const {
    const QX_TString mode = GetParameterText("TarvexTask.Certified.Verify", QX_TString("VERIFY_NOTHING"));
    if (mode == "VERIFY_CERTIFIED") return 1;
    if (mode == "VERIFY_VERSUS_PROFILE") return 2;
    return 0;
}

// A missing, unresolvable, non-local or absent profile ends in the same exception type. The value
// it carries is the raw text as long as resolving failed, and the resolved location after that.
std::vector<QX_TURL> JobParameters::GetVerificationProfiles() const {
    const char* key = "TarvexTask.Certified.VerifyProfile";
    const QX_TString text = GetParameterText(key, QX_TString());
    QX_TURL location;
    bool resolved = false;
    if (!text.IsEmpty()) {
        try {
            fNames.Resolve(text, location);
            resolved = true;
        } catch (const TN_EResolveException&) {
        }
    }
    if (!resolved) QX_THROW(TX_EVerificationProfileDoesNotExistException(QX_TString(key), QX_TAny(text)));
    if (!IsLocalLocation(location) || !QX_TFileInfo(location).Exists())
        QX_THROW(TX_EVerificationProfileDoesNotExistException(QX_TString(key), QX_TAny(location)));
    return {location};
}

// Shares ownership with the acquired profile in the way the cache does, so the local pointer may
// go out of scope here. Returns null if the job names no profile.
std::shared_ptr<GmProfileFile> JobParameters::OpenProfileFile() const {
    const std::shared_ptr<GmAcquiredProfile> profile = OpenProfile();
    if (!profile) return nullptr;
    return std::shared_ptr<GmProfileFile>(profile, &profile->GetProfileFile());
}

std::shared_ptr<GmAcquiredProfile> JobParameters::OpenProfile() const {
    QX_TURL location;
    try {
        location = GetParameterLocation("TarvexTask.Profile");
    } catch (const QX_EException&) {
        QX_THROW(TX_EBadProfileOrActionListException(QX_TString("TarvexTask.Profile"), QX_TAny(location)));
    }
    // A job without a profile is legal at this point, because action lists alone are enough;
    // whether the job has either is checked when the configuration is created.
    if (location.IsEmpty()) return nullptr;
    if (!IsLocalLocation(location))
        QX_THROW(TX_EBadProfileOrActionListException(QX_TString("TarvexTask.Profile"), QX_TAny(location)));
    if (fFiles) return fFiles->AcquiredProfile(PathOf(location));
    return std::make_shared<GmAcquiredProfile>(PathOf(location));
}

// Fills the cache ahead of the configuration, and does nothing if there is no cache to keep the
// files. Failures are swallowed on purpose: creating the configuration asks for the same files
// again and reports the error there. The two separate try blocks let the action lists load even if
// the profile fails.
void JobParameters::PreloadJobFiles() const {
    if (!fFiles) return;
    try {
        OpenProfileFile();
    } catch (...) {
    }
    try {
        for (const QX_TAny& value : GetActionListLocations()) {
            // Empty and non-local locations are only skipped here; adding the action lists to the
            // configuration rejects them.
            const QX_TURL location = ResolveParameterLocation(value, "TarvexTask.ActionList");
            if (!location.IsEmpty() && IsLocalLocation(location)) fFiles->ActionList(PathOf(location));
        }
    } catch (...) {
    }
}

// Two shapes are accepted: an array of dictionaries, each with its location under "URL", or a
// plain list of locations. The values are returned unresolved and in the job's order.
std::vector<QX_TAny> JobParameters::GetActionListLocations() const {
    std::vector<QX_TAny> locations;
    const QX_TAny* value = Find("TarvexTask.Actions");
    if (!value) return locations;
    if (value->Is<QX_TArray>()) {
        QX_TConstIterator it(QX_DYNAMIC_CAST(QX_TArray, *value));
        while (it.More()) {
            const QX_TDict& entry = QX_DYNAMIC_CAST(QX_TDict, it.Next());
            locations.push_back(entry.Get("URL"));
        }
    } else {
        QX_TConstIterator it(QX_DYNAMIC_CAST(QX_TList, *value));
        while (it.More()) locations.push_back(it.Next());
    }
    return locations;
}

// Adds the lists in the job's order and returns whether the job named any. One unusable list fails
// the whole call, so a true result means that each named list was added.
bool JobParameters::AddActionLists(GPrConfig& config) const {
    const std::vector<QX_TAny> locations = GetActionListLocations();
    for (const QX_TAny& value : locations) {
        const QX_TURL location = ResolveParameterLocation(value, "TarvexTask.ActionList");
        if (location.IsEmpty() || !IsLocalLocation(location))
            QX_THROW(TX_EBadProfileOrActionListException(QX_TString("TarvexTask.ActionList"), QX_TAny(location)));
        const std::shared_ptr<GmActionListFile> file =
            fFiles ? fFiles->ActionList(PathOf(location)) : std::make_shared<GmActionListFile>(PathOf(location));
        if (!file->IsValid() || !file->GetActionList())
            QX_THROW(TX_EBadProfileOrActionListException(QX_TString("TarvexTask.ActionList"), QX_TAny(location)));
        config.GetPreflight().AddActionList(*file->GetActionList());
    }
    return !locations.empty();
}

// A missing mode means "MAKE_UNCERTIFIED". A misspelled one throws instead of falling back, so a
// job cannot lose or gain certification through a typing error.
int32_t JobParameters::GetCertifyMode() const {
    const QX_TString mode = GetParameterText("TarvexTask.Certified.Certify", QX_TString("MAKE_UNCERTIFIED"));
    if (mode == "MAKE_CERTIFIED") return GPrCertifiedWFParams::kMakeCertified;
    if (mode == "LEAVE_UNCHANGED") return GPrCertifiedWFParams::kLeaveUnchanged;
    if (mode == "MAKE_UNCERTIFIED") return GPrCertifiedWFParams::kMakeUncertified;
    QX_THROW(QX_EException(QX_TString("Illegal Certified mode")));
}

void JobParameters::SetCertificationParameters(GPrConfig& config) const {
    auto params = std::make_unique<GPrCertifiedWFParams>();
    params->SetCertifyMode(GetCertifyMode());
    params->SetComment(TarvexTask::ToGString(GetResolvedParameterText("TarvexTask.Certified.Comment", QX_TString())));
    params->SetFileMappingAction(GetBoolParameter("TarvexTask.Certified.PreserveHistory", true)
                                     ? GPrCertifiedWFParams::kKeepHistory
                                     : GPrCertifiedWFParams::kDropHistory);
    config.GetPreflight().SetCertifiedWFParams(std::move(params));
}

GcwPersonalInfo JobParameters::GetOperatorInfo() const {
    return GcwPersonalInfo(
        TarvexTask::ToGString(GetResolvedParameterText("TarvexTask.Certified.User", QX_TString())),
        TarvexTask::ToGString(GetResolvedParameterText("TarvexTask.Certified.UserEmail", QX_TString())));
}

// Leaves the configuration's color settings untouched unless the job turns ICC on.
void JobParameters::ConfigureColorManagement(GPrConfig& config) const {
    if (!GetBoolParameter("TarvexTask.ICC.Enable", false)) return;
    std::unique_ptr<QXM_TClient> client = MakeColorServerClient(QX_TString());
    GDCColorManagement setting;
    setting.SetEnabled(true);
    setting.SetTargetSameAsSource(true);
    setting.SetRenderingIntent(1);
    const GPathName iccFolder = GFileSystemBase::GetSpecialPath(11).Child(GString("ICC"));
    GDCICCProfiles& profiles = *setting.GetSourceProfiles();
    // Ties each parameter to the setter, default name and message of its color space, so that one
    // loop handles all of them and a further one needs only another row.
    struct Slot {
        const char* key;
        void (GDCICCProfiles::*set)(const GPathName&);
        GString (*defaultName)();
        const char* message;
    };
    const Slot iccSlots[] = {
        {"TarvexTask.ICC.Grayscale", &GDCICCProfiles::SetGrayProfile, &GCDefaultProfileNames::GetDefaultGrayProfileName,
         TaskKeys::kMsgICCDefaultGray},
        {"TarvexTask.ICC.RGB", &GDCICCProfiles::SetRGBProfile, &GCDefaultProfileNames::GetDefaultRGBProfileName,
         TaskKeys::kMsgICCDefaultRGB},
        {"TarvexTask.ICC.CMYK", &GDCICCProfiles::SetCMYKProfile, &GCDefaultProfileNames::GetDefaultCMYKProfileName,
         TaskKeys::kMsgICCDefaultCMYK},
        {"TarvexTask.ICC.Lab", &GDCICCProfiles::SetLabProfile, &GCDefaultProfileNames::GetDefaultLabProfileName,
         TaskKeys::kMsgICCDefaultLab},
    };
    for (const Slot& slot : iccSlots) {
        const QX_TString name = GetParameterText(slot.key, QX_TString());
        if (!name.IsEmpty()) {
            // A profile the job names must be known to the color server: an empty answer fails the
            // input rather than using the default.
            const QX_TString path = GetICCProcessPath(*client, name);
            if (path.IsEmpty()) QX_THROW(TX_EIllegalICCProfileException(name));
            (profiles.*slot.set)(GPathName(path.Get8Bit()));
            continue;
        }
        // Only a slot the job left empty gets its default from the ICC folder. The message tells
        // the user which profile was chosen for them.
        const GString defaultName = slot.defaultName();
        (profiles.*slot.set)(iccFolder.Child(defaultName));
        if (fTask)
            fTask->AddMessage(TaskKeys::kSeverityInfo, QX_TString(slot.message),
                              QX_TAny(TarvexTask::ToQXString(defaultName)));
    }
    // The setting is handed over only now because the loop above fills the source profiles inside
    // it.
    config.SetColorManagement(2, setting);
    config.SetColorEngineType(3);
}

void JobParameters::WriteJobVariableSet(const QX_TURL& file) const {
    QX_TAny answer;
    GenerateTaskVariableSetXml(fNames, answer, false);
    // The file is closed before this method returns, so its content is complete when the caller
    // gives the path to the configuration.
    QX_TFile out(file, QX_TFile::kReadWrite);
    out.Write(QX_DYNAMIC_CAST(QX_TDataBlock, answer));
    out.Close();
}

void JobParameters::SetReportLayout(GPrConfigPreflight& preflight) const {
    // The job's report layout: a PDF report layout or annotated report settings file in
    // place of the program's default layout. A layout the job names but that is not there
    // fails the input; the job never falls back to another report than the one it asked for.
    const QX_TURL layout = GetParameterLocation(kReportLayoutKey);
    if (layout.IsEmpty()) return;
    try {
        // A non-local layout is raised as a missing file inside the try block, so it gets the same
        // explanation below as a layout that could not be read.
        if (!IsLocalLocation(layout)) {
            GDCException missing(kDCErrorFileMissing);
            missing.SetLocationPath(GPathName(layout.GetText().Get8Bit()));
            throw missing;
        }
        preflight.SetReportLayoutFile(PathOf(layout));
    } catch (GDCException& e) {
        // The exception is caught by reference and rethrown with a bare throw, so the added cause
        // travels with the original exception and its type is kept.
        e.SetCause(GString("The report layout that ") + GString(kReportLayoutKey) +
                   GString(" names is not a file that can be read."));
        throw;
    }
}

// Builds the configuration step by step and returns it to the caller, or deletes it and throws. If
// changes are forbidden, a profile that modifies the document and any action list at all are
// refused.
GPrConfig* JobParameters::CreateJobConfiguration(bool changesForbidden) const {
    GPrConfigurationManager* manager = GPrConfigurationManager::GetInstance();
    GPrConfig* config = manager->CreateConfig();
    try {
        GPrConfigPreflight& preflight = config->GetPreflight();
        preflight.SetLanguage(
            TarvexTask::ToGString(GetParameterText("TarvexTask.Report.Language", QX_TString("enUS"))));
        preflight.SetUnits(GetReportUnits());
        SetReportLayout(preflight);
        // Where the help links of the report's findings lead: "%1" stands for the check's
        // help topic, "%2" for the report language. Without it a report links only to help
        // pages the product has.
        const QX_TString helpTemplate = GetParameterText(kReportHelpKey, QX_TString());
        if (!helpTemplate.IsEmpty()) preflight.SetReportHelpURLTemplate(TarvexTask::ToGString(helpTemplate));
        SetCertificationParameters(*config);
        ConfigureColorManagement(*config);
        preflight.SetOperatorInfo(GetOperatorInfo());
        const std::shared_ptr<GmAcquiredProfile> profile = OpenProfile();
        bool haveProfile = false;
        if (profile) {
            GmProfileFile& profileFile = profile->GetProfileFile();
            // These checks come first because the following steps use the profile itself, not just
            // its file.
            if (!profileFile.IsValid() || !profileFile.GetProfile() || !profileFile.GetProfile()->IsValid())
                QX_THROW(TX_EBadProfileOrActionListException(
                    QX_TString("TarvexTask.Profile"), QX_TAny(QX_TString(profileFile.GetPath().GetNativePath()))));
            if (changesForbidden && ProfileModifiesDocument(profileFile.GetProfile()) != 0)
                QX_THROW(TX_ECannotEditNormalizedPDFException(QX_TString(TaskKeys::kMsgNormalizedPDFProfile)));
            // The configuration reads the job's profile as it is: nothing in the job changes it.
            preflight.ShareProfile(profile);
            haveProfile = true;
        }
        const bool haveActionLists = AddActionLists(*config);
        // The lists have been loaded by now, so an unreadable list is reported as such before the
        // ban on changes is. What the lists would do is not examined.
        if (haveActionLists && changesForbidden)
            QX_THROW(TX_ECannotEditNormalizedPDFException(QX_TString(TaskKeys::kMsgNormalizedPDFActionLists)));
        if (!haveActionLists && !haveProfile) QX_THROW(TX_ENoProfileNoActionListException());
        // The job's variable set (one variable per Runename) is written only for a profile or
        // action list that names variables: nothing else reads it, and a job without variables
        // then never builds, writes and parses it.
        if (fTask && preflight.UsesVariables()) {
            // Whether variables are used can be asked only after the profile and action lists are
            // in the configuration, since they are what names them.
            const QX_TURL variables = fTask->TempFile(QX_TString(".tmp"));
            WriteJobVariableSet(variables);
            preflight.SetVariableSetFile(PathOf(variables));
        }
        return config;
    } catch (...) {
        // The configuration belongs to the manager, so it is given back there before the exception
        // goes on; otherwise each failed input would leave one behind.
        manager->DeleteConfig(config);
        throw;
    }
}
