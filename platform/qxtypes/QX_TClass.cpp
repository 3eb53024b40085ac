/*
 * Keeps one process-wide table from class name to class entry, guarded by a mutex. Static
 * initialisers fill it through GetClassObject, and unpacking later looks a name up and asks the
 * entry's factory for a default object. Entries are handed out as bare pointers, which stay valid
 * because nothing here removes an entry.
 */
#include "QX_TClass.h"

#include <map>
#include <memory>
#include <mutex>

#include "QX_EException.h"

namespace {
struct Registry {
    std::mutex lock;
    std::map<std::string, std::unique_ptr<QX_TClass>> classes;
};

// Function-local, so that classes entered by static initialisers of any library find it.
Registry& GetRegistry() {
    // Never deleted, so that destructors of static objects can still use entries while the process
    // exits.
    static Registry* registry = new Registry();
    return *registry;
}
}  // namespace

QX_TClass::QX_TClass(std::string name, size_t size, QX_TClass* base, Factory factory)
    : fName(std::move(name)), fSize(size), fBase(base), fFactory(std::move(factory)) {}

QX_TClass* QX_TClass::GetClassObject(bool replace, const char* name, size_t size, QX_TClass* base, Factory factory) {
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto& slot = r.classes[name ? name : ""];
    if (!slot) {
        slot.reset(new QX_TClass(name ? name : "", size, base, std::move(factory)));
    } else if (replace) {
        // Updated in place, so pointers handed out earlier, also those derived classes hold as
        // their base, see the new values.
        slot->fSize = size;
        slot->fBase = base;
        slot->fFactory = std::move(factory);
    }
    return slot.get();
}

QX_TClass* QX_TClass::FindClassObject(const std::string& name) {
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.classes.find(name);
    return it == r.classes.end() ? nullptr : it->second.get();
}

QX_TObject* QX_TClass::CreateInstance() const {
    if (!fFactory) QX_THROW(QX_EException(QX_TString("Cannot create an instance of the abstract class " + fName)));
    return fFactory();
}

bool QX_TClass::IsKindOf(const QX_TClass* other) const {
    for (const QX_TClass* c = this; c; c = c->fBase)
        if (c == other) return true;
    return false;
}
