#pragma once
#include <cstddef>
#include <functional>
#include <string>

class QX_TObject;

// One entry of the framework's class registry: a class name, the instance size, the
// registry entry of its base class and a factory that makes a default instance (none for
// abstract classes). The framework makes and unpacks values and exceptions by class name.
class QX_TClass {
public:
    using Factory = std::function<QX_TObject*()>;

    // The entry of a class name. When the name is not yet known it is entered with the given
    // size, base and factory; when it is known, replace = true updates these and replace =
    // false leaves the entry as it is. The entry lives until the process ends.
    static QX_TClass* GetClassObject(bool replace, const char* name, size_t size, QX_TClass* base, Factory factory);
    // The entry of a name, or nullptr when no class of that name was entered.
    static QX_TClass* FindClassObject(const std::string& name);

    const std::string& GetName() const { return fName; }
    size_t GetSize() const { return fSize; }
    QX_TClass* GetBase() const { return fBase; }
    bool CanCreate() const { return static_cast<bool>(fFactory); }
    // A new default instance, owned by the caller; raises QX_EException for an abstract class.
    QX_TObject* CreateInstance() const;
    // True when this class is other or derives from it.
    bool IsKindOf(const QX_TClass* other) const;

    // The mark that makes a class available to the framework (a task class must carry it).
    bool IsRegistered() const { return fRegistered; }
    void SetRegistered(bool registered = true) { fRegistered = registered; }

private:
    QX_TClass(std::string name, size_t size, QX_TClass* base, Factory factory);
    std::string fName;
    size_t fSize;
    QX_TClass* fBase;
    Factory fFactory;
    bool fRegistered = false;
};

// Declares the class-registry members of a framework class (inside the class body).
#define QX_DECLARE_CLASS(Cls)             \
public:                                   \
    static QX_TClass* QX_ClassObject();   \
    QX_TClass* GetClass() const override; \
    QX_TObject* Clone() const override;

// Defines them for a class with a default constructor, and enters the class at start-up.
#define QX_DEFINE_CLASS(Cls, Base)                                                                                  \
    QX_TClass* Cls::QX_ClassObject() {                                                                              \
        static QX_TClass* const entry = QX_TClass::GetClassObject(false, #Cls, sizeof(Cls), Base::QX_ClassObject(), \
                                                                  []() -> QX_TObject* { return new Cls(); });       \
        return entry;                                                                                               \
    }                                                                                                               \
    QX_TClass* Cls::GetClass() const {                                                                              \
        return QX_ClassObject();                                                                                    \
    }                                                                                                               \
    QX_TObject* Cls::Clone() const {                                                                                \
        return new Cls(*this);                                                                                      \
    }                                                                                                               \
    static QX_TClass* const Cls##_qx_class_entry = Cls::QX_ClassObject();
