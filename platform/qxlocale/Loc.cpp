/*
 * Holds translation texts and context properties in one process-wide object. Database files are
 * parsed into tables keyed by database and language, and Translate then answers from memory
 * without opening a file. The properties steer the loading: they name folders to search and switch
 * the reports on. One mutex guards both tables and properties. The public methods that use them
 * take it, while the private helpers expect it to be held already, since one thread must not lock
 * a std::mutex twice.
 */
#include "Loc.h"

#include <cstring>
#include <filesystem>
#include <iostream>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "GlxParseSupport.h"
#include "QX_TScalars.h"
#include "WidePath.h"

namespace {
bool gInitialized = false;

std::string PropertyText(const QX_TDict& dict, const char* key) {
    const QX_TAny* v = dict.Find(QX_TString(key));
    if (!v || !v->HasValue()) return std::string();
    return v->Print();
}

std::string Attribute(xmlNodePtr node, const char* name) {
    // xmlGetProp returns an allocated copy, so it is freed after being copied into the string. A
    // missing attribute and an empty one both come out as "".
    xmlChar* v = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!v) return std::string();
    std::string out(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return out;
}
}  // namespace

Loc& Loc::Instance() {
    // Created on first use and never deleted, so code that runs during static destruction can
    // still reach it.
    static Loc* instance = new Loc();
    return *instance;
}

void Loc::SetContextProperties(const QX_TDict& properties) {
    std::lock_guard<std::mutex> guard(fLock);
    for (const auto& e : properties.Entries()) fProperties.Set(e.first, e.second);
}

QX_TString Loc::GetContextProperty(const QX_TString& key) const {
    std::lock_guard<std::mutex> guard(fLock);
    const QX_TAny* v = fProperties.Find(key);
    return v && v->HasValue() ? QX_TString(v->Print()) : QX_TString();
}

bool Loc::DebugOn() const {
    std::string d = PropertyText(fProperties, "loc.debug");
    // Unset, empty, "0" and "false" mean off; other text, even "no", means on.
    return !d.empty() && d != "0" && d != "false";
}

// Builds the search list anew at each call, so a changed property or environment variable counts
// from the next AddDatabase. Sources that are unset add no folder.
std::vector<std::string> Loc::LocaleFolders() const {
    std::vector<std::string> folders;
    std::string dat = PropertyText(fProperties, "dev.dat.locale");
    if (!dat.empty()) folders.push_back(dat);
    std::string root = PropertyText(fProperties, "qx.client.root");
    if (!root.empty()) folders.push_back(root + "/Locale");
    std::string prog = getenv_utf8("QX_PROG_ZELKOR_V161");
    if (!prog.empty()) folders.push_back(prog + "/dat/Locale");
    return folders;
}

bool Loc::AddDatabase(const QX_TString& fileOrName, const QX_TString& language) {
    std::lock_guard<std::mutex> guard(fLock);
    std::string given = fileOrName.Get8Bit();
    std::string lang = language.Get8Bit();
    if (given.empty()) return false;
    std::error_code ec;
    // An existing file wins over a name lookup. Its stem serves as the fallback database name:
    // "/jobs/menu.xml" gives "menu".
    if (std::filesystem::is_regular_file(given, ec))
        return LoadFile(given, std::filesystem::path(given).stem().string(), lang);
    // A bare name must not reach outside the locale folders.
    if (given.find('/') != std::string::npos || given.find("..") != std::string::npos) return false;
    // The name "menu" with language "de" is tried as "menu.de.xml" in each folder. The first file
    // that exists decides: if it fails to load, the later folders are not tried.
    for (const std::string& folder : LocaleFolders()) {
        std::string path = folder + "/" + given + "." + lang + ".xml";
        if (std::filesystem::is_regular_file(path, ec)) return LoadFile(path, given, lang);
    }
    if (DebugOn()) std::cerr << "Loc: no database \"" << given << "\" for language \"" << lang << "\"" << std::endl;
    return false;
}

bool Loc::LoadFile(const std::string& path, const std::string& fallbackName, const std::string& language) {
    // Localisation files may come with a job: parsed like every other outside XML.
    xmlDocPtr doc = GlxParseSupport::ParseFileQuietly(GPathName(path));
    if (!doc) {
        if (DebugOn()) std::cerr << "Loc: cannot read \"" << path << "\"" << std::endl;
        return false;
    }
    xmlNodePtr root = xmlDocGetRootElement(doc);
    bool ok = root && std::strcmp(reinterpret_cast<const char*>(root->name), "Localization") == 0;
    if (ok) {
        std::string db = Attribute(root, "database");
        // The file's own attributes take precedence; the caller's name and language just fill in
        // for missing ones.
        if (db.empty()) db = fallbackName;
        std::string lang = Attribute(root, "language");
        if (lang.empty()) lang = language;
        // Loading into an existing pair merges: new keys are added, and a repeated key takes the
        // text read last.
        auto& table = fTables[{db, lang}];
        for (xmlNodePtr n = root->children; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<const char*>(n->name), "String") != 0)
                continue;
            std::string key = Attribute(n, "key");
            // The content is another libxml2 allocation, released once the text is stored.
            xmlChar* content = xmlNodeGetContent(n);
            table[key] = QX_TString(content ? reinterpret_cast<const char*>(content) : "");
            if (content) xmlFree(content);
        }
    } else if (DebugOn()) {
        std::cerr << "Loc: \"" << path << "\" is not a localisation database" << std::endl;
    }
    xmlFreeDoc(doc);
    return ok;
}

QX_TString Loc::Translate(const QX_TString& key, const QX_TString& database, const QX_TString& language) const {
    std::lock_guard<std::mutex> guard(fLock);
    std::string k = key.Get8Bit(), db = database.Get8Bit(), lang = language.Get8Bit();
    // An empty database name searches every database of the language, in the map's order by
    // database name, and the first hit wins. With "a" and "b" both holding the key, the text of
    // "a" is returned.
    for (const auto& t : fTables) {
        if (t.first.second != lang || (!db.empty() && t.first.first != db)) continue;
        auto it = t.second.find(k);
        // A key stored with empty text returns here, so it is not reported as missing although the
        // caller gets the same empty string.
        if (it != t.second.end()) return it->second;
    }
    if (DebugOn())
        std::cerr << "Loc: no translation of \"" << k << "\" in \"" << db << "\" (" << lang << ")" << std::endl;
    return QX_TString();
}

void Loc::Reset() {
    std::lock_guard<std::mutex> guard(fLock);
    fTables.clear();
    fProperties = QX_TDict();
}

bool __QX_INITIALIZATION_FUNCTION_qxlocale__() {
    // libxml2 wants its global state set up before several threads parse.
    xmlInitParser();
    gInitialized = true;
    return true;
}

bool Loc_IsInitialized() {
    return gInitialized;
}
