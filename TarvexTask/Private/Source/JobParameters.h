#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GPathName.h"
#include "GcwRecords.h"
#include "QX_TAny.h"
#include "QX_TContainers.h"
#include "QX_TString.h"

class GPrConfig;
class GPrConfigPreflight;
class GmAcquiredProfile;
class GmActionListFile;
class GmProfileFile;
class TName;
class TW_TTask;

// The profile and action-list files of one job, each opened once (by its path) and shared
// by every input of the job.
class JobFiles {
public:
    std::shared_ptr<GmProfileFile> Profile(const GPathName& path);
    // The same profile, held for use (its file in an acquired form). Shared: nobody changes it.
    std::shared_ptr<GmAcquiredProfile> AcquiredProfile(const GPathName& path);
    std::shared_ptr<GmActionListFile> ActionList(const GPathName& path);

private:
    std::map<std::string, std::shared_ptr<GmAcquiredProfile>> fProfiles;
    std::map<std::string, std::shared_ptr<GmActionListFile>> fActionLists;
};

// The job parameters of a ticket ("TarvexTask.…" keys) as the task reads them: absent
// values take their defaults, values of another type raise QX_EIllegalCast unless the
// parameter says otherwise, and Runenames in texts and locations are resolved through the
// job's name resolver.
class JobParameters {
public:
    // Reads the parameters of the task's ticket and resolves through its name resolver.
    // With files, the profile and action lists come from the job's files (opened there
    // once); without, each request opens its file anew.
    explicit JobParameters(TW_TTask& task, JobFiles* files = nullptr);
    // For tests: any parameter dictionary and name resolver.
    JobParameters(const QX_TDict& parameters, TName& names, TW_TTask* task = nullptr);

    // Generic readers.
    QX_TString GetParameterText(const char* key, const QX_TString& fallback) const;
    QX_TString GetResolvedParameterText(const char* key, const QX_TString& fallback) const;
    // The resolved location of a value; empty for no value or an empty text. Raises the
    // task's Runename exception with the name and the value when resolution fails.
    QX_TURL ResolveParameterLocation(const QX_TAny& value, const char* name) const;
    QX_TURL GetParameterLocation(const char* key) const;
    bool GetBoolParameter(const char* key, bool fallback) const;

    // Reports.
    bool ShouldGenerateReport() const;
    bool WantsPDFReport() const;
    bool WantsXMLReport() const;
    // "TarvexTask.Report"; a Runename that cannot be resolved raises the task's
    // illegal-report-location exception.
    QX_TURL GetReportLocation() const;
    // The report file of that location with the report's extension (with its dot). The
    // extension replaces one that the location's own text gives its file name; a dot that
    // only a Runename's value brought into the name is part of the name, and the extension
    // follows it ("<Customer/>-report" with "J.Smith" gives "J.Smith-report.xml").
    QX_TURL GetReportFile(const QX_TString& extension) const;
    // Whether the file name of a location's text (its last component, Runename tags left
    // out) has an extension of its own.
    static bool LocationTextNamesExtension(const std::string& text);
    // POINT 0, PICA 1, INCH 2, CM 3, MM 4 (corekit unit codes); another text gives the
    // code of the empty unit symbol.
    int32_t GetReportUnits() const;

    // The input's status from its counts.
    uint32_t GetInputStatus(int32_t errors, int32_t warnings) const;
    bool ErrorsFailInput() const;
    int32_t GetWarningSetting() const;

    // Verification.
    int32_t GetVerifyMode() const;
    std::vector<QX_TURL> GetVerificationProfiles() const;

    // Profile and action lists.
    std::shared_ptr<GmProfileFile> OpenProfileFile() const;
    // The same, held for use (see JobFiles::AcquiredProfile).
    std::shared_ptr<GmAcquiredProfile> OpenProfile() const;
    // Opens the profile and the action lists the parameters name into the job's files, so
    // that work that follows (in this process or a child of it) finds them there. Any
    // failure is left for that work to meet and report in its place.
    void PreloadJobFiles() const;
    std::vector<QX_TAny> GetActionListLocations() const;
    // Appends the action lists to the configuration; true when there was at least one.
    bool AddActionLists(GPrConfig& config) const;

    // Certification.
    int32_t GetCertifyMode() const;
    void SetCertificationParameters(GPrConfig& config) const;
    GcwPersonalInfo GetOperatorInfo() const;

    // Colour management, only when "TarvexTask.ICC.Enable" is true.
    void ConfigureColorManagement(GPrConfig& config) const;

    // The report layout of the job's PDF reports ("TarvexTask.Report.Layout", a location,
    // Runename-resolved): a PDF report layout or an annotated report settings file. Absent:
    // the program's default layout. Raises GDCException 2018 when it names no local file.
    static constexpr const char* kReportLayoutKey = "TarvexTask.Report.Layout";
    // The address of the help pages the PDF report links findings to ("TarvexTask.Report.
    // HelpURLTemplate", a text: "%1" the check's help topic, "%2" the report language).
    static constexpr const char* kReportHelpKey = "TarvexTask.Report.HelpURLTemplate";
    void SetReportLayout(GPrConfigPreflight& preflight) const;

    // Writes the job's Runename values as a variable-set file (no labels).
    void WriteJobVariableSet(const QX_TURL& file) const;

    // A new configuration of the process's configuration manager, filled in the fixed
    // order; deleted again when any step fails.
    GPrConfig* CreateJobConfiguration(bool changesForbidden) const;

private:
    const QX_TAny* Find(const char* key) const;

    const QX_TDict& fParameters;
    TName& fNames;
    TW_TTask* fTask;
    JobFiles* fFiles = nullptr;
};
