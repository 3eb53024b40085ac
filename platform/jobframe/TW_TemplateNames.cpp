/*
 * Keeps one process-wide table, guarded by a mutex, from task name to the names and localisation
 * file last set for it: setting a task replaces its whole entry, and populating copies that entry,
 * without values, into a caller's resolver.
 */
#include "TW_TemplateNames.h"

#include <map>
#include <mutex>

namespace {
struct TemplateRegistry {
    std::mutex lock;
    std::map<QX_TString, std::pair<std::vector<TN_TNameInfo>, QX_TString>> tasks;
};

TemplateRegistry& Registry() {
    static TemplateRegistry registry;
    return registry;
}
}  // namespace

void TW_SetTaskTemplateNames(const QX_TString& taskName, const std::vector<TN_TNameInfo>& names,
                             const QX_TString& localizationFile) {
    TemplateRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.tasks[taskName] = {names, localizationFile};
}

void PopulateTaskTemplateNames(const char* taskName, TName& names) {
    TemplateRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.tasks.find(QX_TString(taskName));
    if (it == r.tasks.end()) return;
    for (const TN_TNameInfo& info : it->second.first) {
        TN_TNameInfo copy = info;
        // Cleared on a copy, so the stored entry stays as it was set and no template value reaches
        // the resolver.
        copy.hasValue = false;
        copy.value = QX_TString();
        names.Add(copy);
    }
    names.SetDefaultLocalizationFile(it->second.second);
}
