/*
 * Checks and changes the OPI information of page objects through callbacks that a host can
 * install. Both visitors follow the same path: find a callback, read the object's OPI information
 * with ReadOnce, call the host through CallHost, then log the outcome. The check falls back on
 * GOFileCheckOPI, which looks for the named files on disk. The change has no fallback and does
 * nothing without a host callback; its result decides whether the information is left, written
 * back or removed.
 */
#include "GOVOPICallbackVisitors.h"

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "GADocLocation.h"
#include "GException.h"
#include "GFolderWalk.h"
#include "GFunctor.h"
#include "GOCallbackOPI.h"
#include "GOVCheckfixActionIDs.h"
#include "GODocChange.h"
#include "GODocument.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVRunScope.h"
#include "GOVPoolTexts.h"
#include "GStringPool.h"
#include "GrRecordConfiguration.h"
#include "XAOpiInfo.h"

namespace {
enum : long {
    kActionCheckCallbackOPI = kGOVActionCheckCallbackOPI,
    kActionChangeOpiInfo = kGOVActionChangeOpiInfo,
};

// Messages and titles share one table, told apart by id. The change action has two messages, the
// second for information that was removed altogether.
const GStringPoolEntry kOPITexts[] = {
    {GOVMessageTextID(kActionCheckCallbackOPI), "OPI reference has a problem"},
    {GOVMessageTextID(kActionChangeOpiInfo), "OPI reference changed"},
    {GOVMessageTextID(kActionChangeOpiInfo, 2), "OPI information removed"},
    {GOVTitleTextID(kActionCheckCallbackOPI), "Check OPI references"},
    {GOVTitleTextID(kActionChangeOpiInfo), "Change OPI references"},
};

// The id of a text of this file.
int32_t OPIText(int32_t id) {
    return GOVPoolText<kOPITexts>(id);
}

// A host's callback may fail in its own ways; the run sees only the system's errors.
template <class Call>
auto CallHost(Call call) -> decltype(call()) {
    // The return type is deduced from the call, so the same wrapper passes on the check's bool and
    // the change's Result. The conversion has to happen inside the handler, while the exception is
    // still current.
    try {
        return call();
    } catch (...) {
        GRethrowAsGException();
    }
}
}  // namespace

// GOFileCheckOPI ------------------------------------------------------------------------

// A named file counts as there only below the document's folder (or below the image folder
// TARVEX_IMAGE_FOLDER names, for absolute names), reached without following a link: a name
// that leaves those folders is not found, and the file system is not asked about it, so
// the route of a document tells its sender nothing about other files of the machine.
bool GOFileCheckOPI::CheckOPI(const GODocument& document, const XAOpiInfo& info, GString& problem) {
    namespace fs = std::filesystem;
    // Relative names are looked up from here, so the answer depends on where the document lies.
    const fs::path folder = GADocLocation::Of(document.GetGADoc()).Path().parent_path();
    const char* images = std::getenv("TARVEX_IMAGE_FOLDER");
    // Version 2.0 is tried first and the first problem ends the search: if both versions name
    // absent files, only the 2.0 one is reported. True means a problem was found.
    for (XAOpiInfo::Version version : {XAOpiInfo::kVersion20, XAOpiInfo::kVersion13}) {
        if (!info.Has(version)) continue;
        const std::string name = info.GetFileName(version).GetUTF8();
        const char* label = version == XAOpiInfo::kVersion20 ? "OPI 2.0" : "OPI 1.3";
        // A null character would cut the name short in file system calls, so the file looked up
        // would differ from the one named.
        if (name.empty() || name.find('\0') != std::string::npos) {
            problem = GString(std::string("the ") + label + " information names no file");
            return true;
        }
        bool found = false;
        const fs::path named(name);
        if (!named.is_absolute()) {
            // The name is passed on as written, with no joining or normalising here; staying
            // inside the folder is left to FileBelow.
            found = GFolderWalk::FileBelow(folder.string(), name);
        } else if (images && *images == '/') {
            // Purely textual, without touching the disk. With the folder /srv/img,
            // /srv/img/a/b.tif becomes a/b.tif and is looked up, while /srv/x.tif becomes
            // ../x.tif, which FileBelow has to judge.
            const fs::path relative = named.lexically_relative(fs::path(images).lexically_normal());
            found = !relative.empty() && GFolderWalk::FileBelow(images, relative.string());
        }
        // Also reached by an absolute name when the variable is unset or does not hold an absolute
        // path, since found then stays false.
        if (!found) {
            problem = GString("the file " + name + " (" + label + ") is not found");
            return true;
        }
    }
    // Information of neither version also ends here, as no problem.
    return false;
}

// GOVCheckCallbackOPI -------------------------------------------------------------------

GOVCheckCallbackOPI::GOVCheckCallbackOPI()
    : GOVOPIOnce(kActionCheckCallbackOPI, 1, OPIText(GOVTitleTextID(kActionCheckCallbackOPI))) {}

void GOVCheckCallbackOPI::LogConfiguration() {
    // A null configuration skips the names. They must match those set in Visit, spelling included.
    if (GrRecordConfiguration* c = NewLoggingConfiguration(OPIText(GOVMessageTextID(kActionCheckCallbackOPI))))
        for (const char* name : {"OPIType", "OPIFileName", "Problem"}) c->AddVariableName(name);
}

void GOVCheckCallbackOPI::Visit(GOContentObject& object) {
    // A host's callback first; the engine's file check when the host installed none.
    GOCallbackCheckOPI* callback = GFunctor<GOCallbackCheckOPI>::GetFunctor();
    if (!callback) callback = GFunctor<GOFileCheckOPI>::GetFunctor();
    const GODocument* document = RunDocument();
    if (!callback || !document) return;
    QPDFObjectHandle stream;
    XAOpiInfo info;
    // Asked only once a callback and a document are known, so nothing is read that no one would
    // judge.
    if (!ReadOnce(object, stream, info)) return;
    GString problem;
    // False means the host found no problem and nothing is logged; problem is used only after
    // true.
    if (!CallHost([&] { return callback->CheckOPI(*document, info, problem); })) return;
    GrNamedValues values;
    GrSetNamedValue(values, "OPIType", GrValue(info.GetReportType()));
    GrSetNamedValue(values, "OPIFileName", GrValue(info.GetFileName()));
    GrSetNamedValue(values, "Problem", GrValue(problem));
    LogCurrentObject(values);
}

// GOVChangeOpiInfo ----------------------------------------------------------------------

GOVChangeOpiInfo::GOVChangeOpiInfo()
    : GOVOPIOnce(kActionChangeOpiInfo, 1, OPIText(GOVTitleTextID(kActionChangeOpiInfo)), kGOVFixFindings) {}

// Index 0 is the changed reference and the default, index 1 the removal. The second has no
// "NewFileName" because no name is left.
GOV_DEFINE_LOG_CONFIGURATIONS(GOVChangeOpiInfo,
                              {OPIText(GOVMessageTextID(kActionChangeOpiInfo)),
                               {"OPIType", "OldFileName", "NewFileName"}},
                              {OPIText(GOVMessageTextID(kActionChangeOpiInfo, 2)), {"OPIType", "OldFileName"}})

void GOVChangeOpiInfo::Visit(GOContentObject& object) {
    GOCallbackChangeOPI* callback = GFunctor<GOCallbackChangeOPI>::GetFunctor();
    const GODocument* document = RunDocument();
    if (!callback || !document) return;
    QPDFObjectHandle stream;
    XAOpiInfo info;
    if (!ReadOnce(object, stream, info)) return;
    // Kept before the call because the callback edits info in place, and WriteBack needs the old
    // state beside the new one.
    const XAOpiInfo before = info;
    const GOCallbackChangeOPI::Result result = CallHost([&] { return callback->ChangeOPI(*document, info); });
    if (result == GOCallbackChangeOPI::kUnchanged) return;
    // A removal becomes an emptied info, so that it takes the same way through WriteBack as an
    // edit.
    if (result == GOCallbackChangeOPI::kRemove) info.RemoveAll();
    GrNamedValues values;
    // Values goes in empty and is passed along to be filled. When nothing was written back, no
    // change is logged.
    if (!WriteBack(stream, info, before, values)) return;
    // Tests the information and not the result, so a callback that empties it without returning
    // kRemove is logged as a removal too.
    if (info.IsEmpty()) {
        LogCurrentObject(values, GetNumLoggingConfigurations() > 1 ? GetLoggingConfiguration(1) : nullptr);
        return;
    }
    GrSetNamedValue(values, "NewFileName", GrValue(info.GetFileName()));
    LogCurrentObject(values);
}
