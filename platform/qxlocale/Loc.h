#pragma once
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "QX_TContainers.h"
#include "QX_TString.h"

// The framework's localisation: context properties and translation databases.
//
// A database is an XML file
//   <Localization database="NAME" language="LANG"><String key="KEY">text</String>…</Localization>
// AddDatabase takes the path of such a file, or a database name that is looked up as
// "NAME.LANG.xml" in the locale folders: the folder of the property "dev.dat.locale",
// "<qx.client.root>/Locale", then "$QX_PROG_ZELKOR_V161/dat/Locale".
// With the property "loc.debug" set to a non-zero number, translations that are missing
// are reported on the standard error stream.
class Loc {
public:
    static Loc& Instance();

    // Sets (or replaces) the properties given; others stay.
    void SetContextProperties(const QX_TDict& properties);
    QX_TString GetContextProperty(const QX_TString& key) const;

    // Loads a database for a language. Returns false when no file was found or it could
    // not be read (the reason goes to the standard error stream when loc.debug is set).
    bool AddDatabase(const QX_TString& fileOrName, const QX_TString& language);
    // The text of a key in a database and language; empty when there is none.
    QX_TString Translate(const QX_TString& key, const QX_TString& database, const QX_TString& language) const;

    // Forgets every database and property (used when a process starts over).
    void Reset();

private:
    Loc() = default;
    bool DebugOn() const;
    std::vector<std::string> LocaleFolders() const;
    bool LoadFile(const std::string& path, const std::string& fallbackName, const std::string& language);

    mutable std::mutex fLock;
    QX_TDict fProperties;
    // (database, language) -> key -> text
    std::map<std::pair<std::string, std::string>, std::map<std::string, QX_TString>> fTables;
};

// The qxlocale module's initialisation.
extern "C" bool __QX_INITIALIZATION_FUNCTION_qxlocale__();
bool Loc_IsInitialized();
