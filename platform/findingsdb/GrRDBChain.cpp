/*
 * Holds a run's preflight and sign-off databases and derives from them, on demand, the updated
 * one. GetUpdatedRDB keeps its result in fUpdated, and the setters, which LoadAll also goes
 * through, clear it by way of DropUpdated. The getters hand out plain pointers, so a change made
 * through one is not noticed here: call GetUpdatedRDB with rebuild set after it. The same
 * databases also go out as temporary files, written anew on each request, and as PDF objects
 * through SaveAll and LoadAll.
 */
#include "GrRDBChain.h"

#include <filesystem>
#include <map>
#include <tuple>

#include "GAArray.h"
#include "GADict.h"
#include "GAFilter.h"
#include "GAStream.h"
#include "GException.h"
#include "GFileSystemBase.h"
#include "GrReportCategory.h"
#include "GrReportDatabase.h"

namespace {

// What identifies a signed-off finding.
struct SignOffKey {
    int64_t actionID;
    int32_t stringID;
    int32_t page;
    GString object;
    // Compares field by field in the order listed: with equal action and string ids, page 0 sorts
    // before page 1 whatever the object texts are.
    bool operator<(const SignOffKey& o) const {
        return std::tie(actionID, stringID, page, object) < std::tie(o.actionID, o.stringID, o.page, o.object);
    }
};

// The key holds numbers and text but no pointers, because the two databases have configurations
// and object ids of their own, whose addresses could not match.
SignOffKey KeyOf(const GrReportDatabase::LogEntry& log) {
    return SignOffKey{log.configuration->GetActionID(), log.configuration->GetContext().GetStringID(),
                      log.values->GetPageIndex(), log.values->GetObjectID().Describe()};
}

}  // namespace

GrRDBChain::GrRDBChain() = default;

GrRDBChain::~GrRDBChain() {
    if (!fPreflightFile.IsEmpty()) GFileSystemBase::TryToRemoveFile(fPreflightFile);
    if (!fSignOffFile.IsEmpty()) GFileSystemBase::TryToRemoveFile(fSignOffFile);
}

// fUpdated may point at the preflight database itself, so the pointer is just cleared, and only
// the separately owned copy is freed. Pointers to that copy handed out earlier are dead
// afterwards.
void GrRDBChain::DropUpdated() {
    fUpdated = nullptr;
    fUpdatedOwned.reset();
}

namespace {
// Takes the slot by reference so that a new database stays in the chain's member; the caller gets
// a pointer it does not own.
GrReportDatabase* GetOrMake(std::unique_ptr<GrReportDatabase>& slot, bool create) {
    if (!slot && create) slot = std::make_unique<GrReportDatabase>();
    return slot.get();
}

std::unique_ptr<GrReportDatabase> LoadDatabaseFile(const GPathName& file) {
    auto db = std::make_unique<GrReportDatabase>();
    db->LoadFromFile(file);
    return db;
}
}  // namespace

GrReportDatabase* GrRDBChain::GetPreflightRDB(bool create) {
    return GetOrMake(fPreflight, create);
}
GrReportDatabase* GrRDBChain::GetSignOffRDB(bool create) {
    return GetOrMake(fSignOff, create);
}
void GrRDBChain::SetPreflightRDB(const GPathName& file) {
    // Loading ends before the other overload touches any member, so an exception from the file
    // leaves both databases and the updated one as they were.
    SetPreflightRDB(LoadDatabaseFile(file));
}
void GrRDBChain::SetSignOffRDB(const GPathName& file) {
    SetSignOffRDB(LoadDatabaseFile(file));
}

void GrRDBChain::SetPreflightRDB(std::unique_ptr<GrReportDatabase> database) {
    // Must come before the assignment, which frees the old database that fUpdated may point at.
    DropUpdated();
    fPreflight = std::move(database);
}

void GrRDBChain::SetSignOffRDB(std::unique_ptr<GrReportDatabase> database) {
    DropUpdated();
    fSignOff = std::move(database);
}

GrReportDatabase* GrRDBChain::GetUpdatedRDB(bool rebuild) {
    if (rebuild) DropUpdated();
    if (fUpdated) return fUpdated;
    if (!fPreflight) return nullptr;
    if (!fSignOff || fSignOff->GetNumLogs() == 0) {
        // Nothing to move, so no copy is made: the result is the preflight database itself, and
        // later changes to it show through.
        fUpdated = fPreflight.get();
        return fUpdated;
    }

    std::map<SignOffKey, bool> signedOff;
    // The map serves as a set: its values are not read, and sign-offs with equal keys fall
    // together.
    for (size_t i = 0; i < fSignOff->GetNumLogs(); ++i) signedOff[KeyOf(fSignOff->GetLog(i))] = true;

    auto updated = std::make_unique<GrReportDatabase>();
    // Works on a copy so that the preflight database keeps its findings under their first
    // categories.
    updated->CopyFrom(*fPreflight);
    // One sign-off twin per configuration that has signed-off findings.
    std::map<GrRecordConfiguration*, GrRecordConfiguration*> twins;
    size_t numLogs = updated->GetNumLogs();
    for (size_t i = 0; i < numLogs; ++i) {
        const auto& log = updated->GetLog(i);
        GrRecordConfiguration* c = log.configuration;
        if (!c->GetAllowSignOff() || c->GetReportCategory() != GrReportCategory::eCheck) continue;
        if (signedOff.find(KeyOf(log)) == signedOff.end()) continue;
        // A reference into the map: a first lookup inserts null, and the assignment below stores
        // the new twin. Three matching findings of one configuration thus share one twin.
        GrRecordConfiguration*& twin = twins[c];
        if (!twin) {
            twin = updated->NewConfiguration(c->GetWarningLevel().GetType(), true);
            twin->GetContext() = c->GetContext();
            for (const auto& k : c->GetConstants()) twin->LogConstant(k.name, k.value);
            // Logged after the copied constants, which can hold a category of their own, so that
            // sign-off is the last one given.
            twin->LogConstant(GrRecordConstants::cCategory,
                              GrValue(GrReportCategory::CategoryTypeToName(GrReportCategory::eSignOff)));
            for (const auto& n : c->GetVariableNames()) twin->AddVariableName(n);
            for (const auto& n : c->GetGroupingNames()) twin->AddGroupingName(n);
            twin->SetGroupByPage(c->GetGroupByPage());
        }
        // Moves just this finding. Of five findings of one configuration with two signed off,
        // three stay with it and two go to the twin.
        updated->SetLogConfiguration(i, *twin);
    }
    // Kept only once complete; an exception before this point frees the copy and leaves fUpdated
    // null.
    fUpdatedOwned = std::move(updated);
    fUpdated = fUpdatedOwned.get();
    return fUpdated;
}

GPathName GrRDBChain::WriteTempFile(const GrReportDatabase& database, GPathName& slot) {
    if (slot.IsEmpty()) {
        GPathName folder = GFileSystemBase::GetSpecialPath(GFileSystemBase::kLibraryTempFolder);
        if (folder.IsEmpty()) folder = GPathName(std::filesystem::temp_directory_path());
        // The slot is filled before saving, so the destructor removes the file even when
        // SaveToFile throws. Later calls reuse the same path.
        slot = GFileSystemBase::CreateUniqueFile(folder.Child("FindingsDB_XXXXXXXX.rdb"));
    }
    database.SaveToFile(slot);
    return slot;
}

GPathName GrRDBChain::GetPreflightRDBFilePath() {
    // Creates an empty preflight database when there is none, which stays in the chain; the
    // sign-off path below creates nothing.
    return WriteTempFile(*GetPreflightRDB(true), fPreflightFile);
}

GPathName GrRDBChain::GetSignOffRDBFilePath() {
    if (!fSignOff) return GPathName();
    return WriteTempFile(*fSignOff, fSignOffFile);
}

GTable<int32_t> GrRDBChain::GetDocSliceIDs() {
    return fPreflight ? fPreflight->GetDocSliceIDs() : GTable<int32_t>();
}

namespace {
const GName kFindingsType("TarvexFindings");

GAStream WriteDatabaseStream(const GADoc& doc, const GrReportDatabase& db) {
    GAFilterTable filters;
    filters.push_back(GAFlateFilter());
    GAStream stream(doc, db.Save(), filters);
    GADict d = stream.GetDict();
    d.PutName("Type", kFindingsType);
    d.PutInteger("Version", GrRDBChain::kStreamVersion);
    return stream;
}
}  // namespace

void GrRDBChain::SaveAll(const GADoc& doc, GAObject& reportDatabase, GAObject& signOffDatabase) {
    // Cleared first so that an object passed in with old content does not survive when its
    // database is absent.
    reportDatabase = GAObject();
    signOffDatabase = GAObject();
    if (fPreflight) reportDatabase = WriteDatabaseStream(doc, *fPreflight);
    if (fSignOff) {
        GAArray array(doc);
        array.Append(WriteDatabaseStream(doc, *fSignOff));
        signOffDatabase = array;
    }
}

std::unique_ptr<GrReportDatabase> GrRDBChain::ReadDatabaseStream(const GAObject& object) {
    if (!object.IsStream()) throw GException(kGErrBadFormat, GString("Findings database: not a stream"));
    GAStream stream(object);
    GADict d = stream.GetDict();
    GAObject version = d.Get("Version");
    // Compared as a real number, so an entry of 2.0 passes as well as 2.
    if (!version.IsNumber() || version.GetReal() != kStreamVersion)
        throw GException(kGErrBadFormat, GString("Findings database: unsupported version"));
    auto db = std::make_unique<GrReportDatabase>();
    db->Load(stream.GetDecodedData(GAStream::kDecodeGeneralized));
    return db;
}

void GrRDBChain::LoadAll(const GAObject& reportDatabase, const GAObject& signOffDatabase) {
    // Both databases are read into locals first, so a damaged sign-off object cannot leave the
    // chain with a new preflight database beside an old sign-off one.
    std::unique_ptr<GrReportDatabase> preflight, signOff;
    if (reportDatabase.IsValid() && !reportDatabase.IsNull()) preflight = ReadDatabaseStream(reportDatabase);
    if (signOffDatabase.IsValid() && !signOffDatabase.IsNull()) {
        if (!signOffDatabase.IsArray()) throw GException(kGErrBadFormat, GString("Sign-off database: not an array"));
        GAArray array(signOffDatabase);
        if (array.GetSize() > 1) throw GException(kGErrBadFormat, GString("Sign-off database: more than one stream"));
        // An empty array is accepted and means no sign-off database.
        if (array.GetSize() == 1) signOff = ReadDatabaseStream(array.Get(0));
    }
    SetPreflightRDB(std::move(preflight));
    SetSignOffRDB(std::move(signOff));
}
