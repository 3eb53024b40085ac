#include "GrReportActiveContent.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <qpdf/QPDF.hh>

namespace {
// The action types that run something, read a file or send data when they are performed.
bool PerformsSomething(const std::string& type) {
    return type == "/JavaScript" || type == "/Launch" || type == "/ImportData" || type == "/SubmitForm" ||
           type == "/RichMediaExecute";
}

bool IsAction(QPDFObjectHandle value) {
    return value.isDictionary() && value.getKey("/S").isName();
}

// Chains of /Next deeper than this are cut there.
constexpr int kMaximumChain = 64;

class ActiveContentRemoval {
public:
    long Removed() const { return fRemoved; }

    // Whether an action stays; what it chains with /Next is cleaned as well. An automatic
    // action (one that runs without a click) stays only when it goes to a place in the document.
    bool Keeps(QPDFObjectHandle action, bool automatic, int depth) {
        if (!IsAction(action)) return !automatic;
        const std::string type = action.getKey("/S").getName();
        if (automatic ? type != "/GoTo" : PerformsSomething(type)) return false;
        if (type == "/Rendition" && action.hasKey("/JS")) {
            action.removeKey("/JS");
            ++fRemoved;
        }
        // An action met before (a chain that loops back, or one action used twice) has been
        // cleaned already, by the same rules or stricter ones.
        if (action.isIndirect() && (fCleaned.count({action.getObjGen(), true}) ||
                                    !fCleaned.insert({action.getObjGen(), automatic}).second))
            return true;
        CleanNext(action, automatic, depth + 1);
        return true;
    }

    void CleanNext(QPDFObjectHandle action, bool automatic, int depth) {
        QPDFObjectHandle next = action.getKey("/Next");
        if (next.isNull()) return;
        if (depth > kMaximumChain) {
            action.removeKey("/Next");
            ++fRemoved;
        } else if (next.isArray()) {
            for (int i = next.getArrayNItems() - 1; i >= 0; --i)
                if (!Keeps(next.getArrayItem(i), automatic, depth)) {
                    next.eraseItem(i);
                    ++fRemoved;
                }
        } else if (!Keeps(next, automatic, depth)) {
            action.removeKey("/Next");
            ++fRemoved;
        }
    }

    // The entries of one dictionary that hold actions.
    void CleanDictionary(QPDFObjectHandle dict) {
        if (dict.hasKey("/AA")) {
            dict.removeKey("/AA");
            ++fRemoved;
        }
        QPDFObjectHandle action = dict.getKey("/A");
        if (IsAction(action) && !Keeps(action, false, 0)) {
            dict.removeKey("/A");
            ++fRemoved;
        }
    }

    void RemoveKey(QPDFObjectHandle dict, const char* key) {
        if (dict.isDictionary() && dict.hasKey(key)) {
            dict.removeKey(key);
            ++fRemoved;
        }
    }

private:
    std::set<std::pair<QPDFObjGen, bool>> fCleaned;
    long fRemoved = 0;
};

// Calls clean for every dictionary reachable from the trailer (stream dictionaries included),
// each indirect object once; direct objects nested deeper than the limit are not walked.
template <class Clean>
void ForEachReachableDictionary(QPDF& q, Clean clean) {
    struct Pending {
        QPDFObjectHandle object;
        int depth;
    };
    std::set<QPDFObjGen> seen;
    std::vector<Pending> pending{{q.getTrailer(), 0}};
    while (!pending.empty()) {
        Pending item = pending.back();
        pending.pop_back();
        QPDFObjectHandle object = item.object.isStream() ? item.object.getDict() : item.object;
        std::vector<QPDFObjectHandle> children;
        if (object.isDictionary()) {
            clean(object);
            for (auto& entry : object.getDictAsMap()) children.push_back(entry.second);
        } else if (object.isArray()) {
            children = object.getArrayAsVector();
        }
        for (QPDFObjectHandle& child : children) {
            if (child.isIndirect()) {
                if (!seen.insert(child.getObjGen()).second) continue;
                pending.push_back({child, 0});
            } else if ((child.isDictionary() || child.isArray()) && item.depth < 64) {
                pending.push_back({child, item.depth + 1});
            }
        }
    }
}
}  // namespace

namespace GrAnnotatedReportSupport {
long RemoveActiveContent(const GADoc& doc) {
    if (!doc.IsValid()) return 0;
    QPDF& q = doc.GetQPDF();
    ActiveContentRemoval removal;
    QPDFObjectHandle catalog = q.getRoot();
    if (catalog.isDictionary()) {
        QPDFObjectHandle open = catalog.getKey("/OpenAction");
        // A destination (an array, or a name or string naming one) only goes to a place.
        if (open.isDictionary() && !removal.Keeps(open, true, 0)) removal.RemoveKey(catalog, "/OpenAction");
        removal.RemoveKey(catalog.getKey("/Names"), "/JavaScript");
        removal.RemoveKey(catalog.getKey("/AcroForm"), "/XFA");
    }
    ForEachReachableDictionary(q, [&removal](QPDFObjectHandle dict) { removal.CleanDictionary(dict); });
    if (removal.Removed() > 0) doc.SetDirty(true);
    return removal.Removed();
}
}  // namespace GrAnnotatedReportSupport
