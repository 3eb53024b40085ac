/*
 * Holds the process's one report tool manager and tells from a layout file which tool it is for.
 * Libraries put factories into a process-wide map, and the constructor calls them once, when
 * GetInstance first needs a manager. A factory set after that waits until DeleteInstance and the
 * next GetInstance. Recognising a layout needs no manager, since it reads only the file.
 */
#include "GrReportTools.h"

#include <map>

#include "GException.h"
#include "GFileSystemBase.h"
#include "GPreferences.h"

namespace {

GrReportToolManager*& Instance() {
    static GrReportToolManager* manager = nullptr;
    return manager;
}

// A static inside the function exists from its first use on, so a library can register a factory
// even while other files' statics are being initialised.
std::map<int32_t, GrReportToolManager::ToolFactory>& Factories() {
    static std::map<int32_t, GrReportToolManager::ToolFactory> factories;
    return factories;
}

// A layout file of the given version and type: a ".prefs" file (extension compared
// exactly) whose section "TarvexReport" holds "ReportLayoutVersion" reading as the
// version and "ReportLayoutType" as the type (an empty or absent type allowed when
// emptyTypeAllowed). A file that cannot be read is no layout file. PDF report layouts are
// UTF-8 text, annotated report settings Unicode text.
bool IsLayoutFile(const GPathName& path, int32_t version, const char* type, bool emptyTypeAllowed,
                  GPrefFileModule::TextEncoding encoding, GString& name) {
    if (path.IsEmpty() || path.GetExtension() != GString(".prefs")) return false;
    try {
        if (!GFileSystemBase::TryFileExists(path)) return false;
        GPrefFileModule prefs(path, encoding);
        GBuffer versionText;
        if (!prefs.Get("TarvexReport", "ReportLayoutVersion", versionText) || versionText.Str().empty()) return false;
        size_t used = 0;
        long value = 0;
        try {
            // std::stol stops at the first character that is no digit, so the length used is
            // checked below: "1x" reads as 1 with one of two characters used, and is refused. Text
            // without a number, or one out of range, throws and is refused too.
            value = std::stol(versionText.Str(), &used);
        } catch (const std::exception&) {
            return false;
        }
        if (used != versionText.Str().size() || value != version) return false;
        GBuffer typeText;
        // The result is not needed: an absent type leaves the text empty, which the next test
        // accepts or refuses.
        prefs.Get("TarvexReport", "ReportLayoutType", typeText);
        if (!(typeText.Str() == type || (emptyTypeAllowed && typeText.Str().empty()))) return false;
        GBuffer layoutName;
        // A missing name does not refuse the file; it is recognised with an empty name.
        prefs.Get("TarvexReport", "ReportLayoutName", layoutName);
        name = GString(layoutName.Str().c_str());
        return true;
    } catch (const GException&) {
        return false;
    }
}

}  // namespace

GrReportToolManager::GrReportToolManager() : fTools(GDictUtil::GetAllocation(5)) {
    for (int32_t id : {kAnnotatedReportTool, kPDFReportTool}) {
        auto found = Factories().find(id);
        // An id whose factory is missing, empty or returns null gets no entry, and GetTool then
        // answers null for it.
        if (found != Factories().end() && found->second)
            if (GrReportTool* tool = found->second()) fTools.Set(id, tool);
    }
}

GrReportToolManager::~GrReportToolManager() {
    for (auto& entry : fTools) delete entry.second;
    fTools.Clear();
}

GrReportToolManager* GrReportToolManager::GetInstance() {
    if (!Instance()) Instance() = new GrReportToolManager();
    return Instance();
}

void GrReportToolManager::DeleteInstance() {
    // Deletes the tools too, so pointers obtained from GetTool end here. Without a manager this
    // does nothing.
    delete Instance();
    Instance() = nullptr;
}

bool GrReportToolManager::HasInstance() {
    return Instance() != nullptr;
}

void GrReportToolManager::SetToolFactory(int32_t toolID, ToolFactory factory) {
    if (factory)
        Factories()[toolID] = std::move(factory);
    else
        Factories().erase(toolID);
}

int32_t GrReportToolManager::GetToolIDForLayout(const GPathName& layoutPath, GString& layoutName) {
    layoutName.Clear();
    // An empty type passes only with version 1; a version 2 file has to name its type, or it
    // belongs to no tool.
    if (IsLayoutFile(layoutPath, 1, "PDFReport", true, GPrefFileModule::kUTF8Text, layoutName)) return kPDFReportTool;
    if (IsLayoutFile(layoutPath, 2, "AnnotatedReport", false, GPrefFileModule::kUnicodeText, layoutName))
        return kAnnotatedReportTool;
    layoutName.Clear();
    return kNoTool;
}

GrReportTool* GrReportToolManager::GetTool(int32_t toolID) const {
    // The dictionary returns the address of the stored pointer, or null for an unknown id, hence
    // the test before dereferencing.
    GrReportTool* const* tool = fTools.Get(toolID);
    return tool ? *tool : nullptr;
}
