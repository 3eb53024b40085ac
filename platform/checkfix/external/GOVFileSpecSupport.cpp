#include "GOVFileSpecSupport.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFNameTreeObjectHelper.hh>

#include <map>
#include <set>

#include "GOVObjectWalk.h"
#include "GOVStretchMemo.h"

namespace {

class Collector {
public:
    void Add(QPDFObjectHandle spec, long long container, bool inReference, bool byPosition) {
        if (!spec.isDictionary() && !spec.isString()) return;
        const std::string key =
            spec.isIndirect() ? "i" + std::to_string(spec.getObjectID()) + " " + std::to_string(spec.getGeneration())
                              : "d" + std::to_string(container) + ":" + spec.unparse();
        auto found = fIndex.find(key);
        if (found == fIndex.end()) {
            GOVFileSpecUse use;
            use.spec = spec;
            use.object = spec.isIndirect() ? spec.getObjectID() : container;
            found = fIndex.emplace(key, fUses.size()).first;
            fUses.push_back(use);
        }
        GOVFileSpecUse& use = fUses[found->second];
        if (inReference)
            use.inReferenceXObject = true;
        else if (byPosition)
            use.elsewhere = true;
    }
    std::vector<GOVFileSpecUse> Finish() {
        // A file specification that no known entry holds is counted as used elsewhere.
        for (GOVFileSpecUse& use : fUses)
            if (!use.inReferenceXObject) use.elsewhere = true;
        return std::move(fUses);
    }

private:
    std::vector<GOVFileSpecUse> fUses;
    std::map<std::string, size_t> fIndex;
};

// The entry's value, or null when the dictionary has none. A key the dictionary lacks is
// answered without the library's described null (which costs an allocation or two), nor a
// new null of its own: one null serves every missing key, the values here are only tested
// for their type. It is never destroyed, so no order of destruction at exit can touch it.
QPDFObjectHandle Entry(QPDFObjectHandle& dict, const char* key) {
    static const QPDFObjectHandle* const kNull = new QPDFObjectHandle(QPDFObjectHandle::newNull());
    return dict.hasKey(key) ? dict.getKey(key) : *kNull;
}

bool IsName(QPDFObjectHandle dict, const char* key, const char* name) {
    QPDFObjectHandle value = Entry(dict, key);
    return value.isName() && value.getName() == name;
}

const std::set<std::string> kFileActions{"/GoToR", "/GoToE", "/Launch", "/ImportData", "/SubmitForm", "/Thread"};

}  // namespace

namespace {
std::vector<GOVFileSpecUse> CollectFileSpecs(QPDF& qpdf) {
    Collector collector;
    GOVWalkObjects(qpdf, [&](long long num, QPDFObjectHandle& node) {
        if (node.isStream()) {
            QPDFObjectHandle dict = node.getDict();
            QPDFObjectHandle ref = Entry(dict, "/Ref");
            if (IsName(dict, "/Subtype", "/Form") && ref.isDictionary())
                collector.Add(ref.getKey("/F"), num, true, true);
            return;
        }
        if (!node.isDictionary()) return;
        QPDFObjectHandle action = Entry(node, "/S");
        if (action.isName() && kFileActions.count(action.getName())) collector.Add(node.getKey("/F"), num, false, true);
        collector.Add(Entry(node, "/FS"), num, false, true);
        QPDFObjectHandle movie = Entry(node, "/Movie");
        if (movie.isDictionary()) collector.Add(movie.getKey("/F"), num, false, true);
        QPDFObjectHandle associated = Entry(node, "/AF");
        if (associated.isArray())
            for (auto& item : associated.aitems()) collector.Add(item, num, false, true);
        if (IsName(node, "/Type", "/Filespec")) collector.Add(node, num, false, false);
    }, GOVWalkKind::kDictionaries);
    try {
        QPDFObjectHandle names = qpdf.getRoot().getKey("/Names");
        QPDFObjectHandle tree = names.isDictionary() ? names.getKey("/EmbeddedFiles") : QPDFObjectHandle::newNull();
        if (tree.isDictionary()) {
            QPDFNameTreeObjectHelper helper(tree, qpdf);
            for (auto& [name, value] : helper) collector.Add(value, tree.getObjectID(), false, true);
        }
    } catch (const std::exception&) {
        // A damaged name tree: the file specifications found so far stand.
    }
    return collector.Finish();
}

struct FileSpecsTag {};
}  // namespace

std::vector<GOVFileSpecUse> GOVCollectFileSpecs(QPDF& qpdf) {
    // The checks of one unchanged stretch of a run share one collection.
    return *GOVStretchMemo<std::vector<GOVFileSpecUse>, FileSpecsTag>::Get(&qpdf, [&] { return CollectFileSpecs(qpdf); });
}

bool GOVFileSpecEmbeds(QPDFObjectHandle spec) {
    if (!spec.isDictionary()) return false;
    QPDFObjectHandle ef = spec.getKey("/EF");
    if (!ef.isDictionary()) return false;
    for (auto& [key, value] : ef.ditems())
        if (value.isStream()) return true;
    return false;
}

std::string GOVFileSpecName(QPDFObjectHandle spec) {
    if (spec.isString()) return spec.getUTF8Value();
    if (!spec.isDictionary()) return "";
    for (const char* key : {"/UF", "/F", "/Unix", "/Mac", "/DOS"}) {
        QPDFObjectHandle value = spec.getKey(key);
        if (value.isString()) return value.getUTF8Value();
    }
    return "";
}
