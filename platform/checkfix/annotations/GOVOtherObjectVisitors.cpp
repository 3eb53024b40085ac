/*
 * Finds and removes interactive content and extra data in a document: JavaScript, actions, form
 * fields, thumbnails, bookmarks, article threads, unused destinations and marked content. Actions
 * and used destinations are found by walking the objects reachable from the trailer; the rest is
 * read from the catalog, the pages and their content streams. A check and its matching fix mostly
 * share one finder, so that the fix takes out what the check reports. The fixes gather their
 * findings first, alter the document, return early if nothing was found, and otherwise call
 * MarkChanged before they log. Work on the PDF library runs inside Guarded, which lets only
 * GException leave.
 */
#include "GOVOtherObjectVisitors.h"

#include <functional>
#include <map>
#include <set>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFTokenizer.hh>

#include "GAArray.h"
#include "GException.h"
#include "GODocChange.h"
#include "GODocument.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVStretchMemo.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {

QPDF& QPDFOf(GODocument& document) {
    return document.GetGADoc().GetQPDF();
}

GString Text(const std::string& s) {
    return GString(s.c_str());
}

// Names the place of a finding for the log, such as "object 12". The generation number is left
// out. A direct holder, as the trailer is when the walk starts from it, gives "document".
std::string ObjectName(QPDFObjectHandle holder) {
    return holder.isIndirect() ? "object " + std::to_string(holder.getObjectID()) : "document";
}

// Runs a piece of library work and passes its result on. A GException travels on unchanged, while
// anything else thrown is turned into one, so callers have a single exception type to handle.
// GRethrowAsGException works on the exception being handled, so it has to be called inside the
// catch block.
template <class Run>
auto Guarded(Run run) -> decltype(run()) {
    try {
        return run();
    } catch (const GException&) {
        throw;
    } catch (...) {
        GRethrowAsGException();
    }
}

// Calls visit(holder, key, value) for every dictionary entry of the document, holder being
// the indirect object the entry lives in. Direct objects are walked into, references are not
// followed (every indirect object is walked once on its own); `reference`, when given, gets
// each reference met.
using EntryVisit =
    std::function<void(QPDFObjectHandle holder, QPDFObjectHandle dict, const std::string& key, QPDFObjectHandle value)>;
using ReferenceVisit = std::function<void(QPDFObjectHandle reference)>;

// Entries whose key `wanted` (when given) turns down are walked into without a visit.
using KeyFilter = bool (*)(const std::string& key);

// Visits an entry before walking into its value, so an outer action is met before the actions
// chained to it inside the same object. The holder stays the same through the whole recursion,
// while dict is the innermost dictionary that has the key; a change to an entry therefore has to
// go through dict.
void WalkDirect(QPDFObjectHandle holder, QPDFObjectHandle object, const EntryVisit& visit, int depth,
                const ReferenceVisit& reference = nullptr, KeyFilter wanted = nullptr) {
    // Counts nesting of direct values only, starting again at 0 for each indirect object. Depths 0
    // to 64 are walked and anything deeper is passed over, which bounds the recursion on badly
    // nested input.
    if (depth > 64) return;
    // A direct value that holds no entries (a number, a name, a string) has nothing to walk.
    auto walkInto = [&](QPDFObjectHandle& value) {
        if (!value.isIndirect()) {
            if (value.isDictionary() || value.isArray() || value.isStream())
                WalkDirect(holder, value, visit, depth + 1, reference, wanted);
        } else if (reference) {
            // A reference is handed over without being opened here. That keeps cycles, such as a
            // page and its /Parent, out of this recursion; the callback decides whether the target
            // still has to be walked.
            reference(value);
        }
    };
    // A stream's entries live in its dictionary, so from here on dict in the visits is the stream
    // dictionary, while holder remains the stream object itself.
    if (object.isStream()) object = object.getDict();
    // The entries and items are taken in one copy each: the library's item look-ups copy a
    // dictionary's keys, and look every item up again, per step. Keys with a null value
    // count as absent, as the library's list of keys has them.
    if (object.isDictionary()) {
        for (auto& [key, value] : object.getDictAsMap()) {
            if (value.isNull()) continue;
            if (!wanted || wanted(key)) visit(holder, object, key, value);
            walkInto(value);
        }
    } else if (object.isArray()) {
        for (QPDFObjectHandle& item : object.getArrayAsVector()) walkInto(item);
    }
}

// Calls visit for the entries of the objects reachable from the trailer only: an object that a
// change left without any reference (a removed annotation) is not written, so what it names is
// not used.
void WalkReachableEntries(QPDF& q, const EntryVisit& visit, KeyFilter wanted = nullptr) {
    // Holds the objects already queued, not just those already walked. An object referred to from
    // many places is thus queued once, and reference cycles come to an end.
    std::set<QPDFObjGen> seen;
    // An explicit stack replaces recursion from object to object, so a long chain of references,
    // such as a list of bookmarks linked by /Next, cannot exhaust the call stack. Objects are
    // taken from the end: if the trailer refers to 1 through /Info and to 2 through /Root, both
    // are queued in that order and object 2 is walked first.
    std::vector<QPDFObjectHandle> pending;
    const ReferenceVisit follow = [&](QPDFObjectHandle reference) {
        if (seen.insert(reference.getObjGen()).second) pending.push_back(reference);
    };
    // The trailer is a direct dictionary with no object number, so it is walked on its own first
    // and supplies the starting references.
    QPDFObjectHandle trailer = q.getTrailer();
    WalkDirect(trailer, trailer, visit, 0, follow, wanted);
    while (!pending.empty()) {
        QPDFObjectHandle object = pending.back();
        pending.pop_back();
        WalkDirect(object, object, visit, 0, follow, wanted);
    }
}

// Whether an entry's key is one of those that hold actions (see IsActionEntry).
bool IsActionKey(const std::string& key) {
    // The length is compared first because this test runs for every entry of every reachable
    // object, and most keys are ruled out by it without a string comparison. The case values are
    // the key lengths with the slash: "/OpenAction" has 11 characters. The keys accepted here must
    // match those of IsActionEntry, since an entry turned down here never reaches that test.
    switch (key.size()) {
        case 2:
            return key == "/A";
        case 3:
            return key == "/AA";
        case 5:
            return key == "/Next";
        case 11:
            return key == "/OpenAction";
        default:
            return false;
    }
}

// WalkReachableEntries for the entries that hold actions only (the others are walked into
// without a visit).
void WalkReachableActionEntries(QPDF& q, const EntryVisit& visit) {
    WalkReachableEntries(q, visit, &IsActionKey);
}

// Whether an entry holds actions: /A, /OpenAction, /Next, or any entry of an /AA dictionary.
bool IsActionEntry(QPDFObjectHandle dict, const std::string& key, QPDFObjectHandle parentOfDict) {
    return key == "/A" || key == "/OpenAction" || key == "/Next" || key == "/AA";
}

// An entry that holds actions, as WalkReachableEntries meets it.
struct ActionEntry {
    QPDFObjectHandle holder;
    QPDFObjectHandle dict;
    std::string key;
    QPDFObjectHandle value;
};
// An empty type used only as a template argument, to tell this memo apart from another one that
// might hold the same kind of vector.
struct ReachableActionEntriesTag {};

// Calls visit for the action entries (IsActionEntry) of the objects reachable from the
// trailer, in the order WalkReachableEntries meets them. The checks of one unchanged stretch
// of a run (actions, JavaScript) share one walk: its action entries are kept for the stretch.
// Only for visitors that change nothing.
void ForEachReachableActionEntry(QPDF& q, const EntryVisit& visit) {
    // The memo is asked for by document, and the lambda does the walk that fills it. The callback
    // is not run during that walk but afterwards over the stored list, so it sees the same entries
    // in the same order whether or not the walk had to be done for this call.
    const auto entries = GOVStretchMemo<std::vector<ActionEntry>, ReachableActionEntriesTag>::Get(&q, [&] {
        std::vector<ActionEntry> found;
        WalkReachableActionEntries(
            q, [&](QPDFObjectHandle holder, QPDFObjectHandle dict, const std::string& key, QPDFObjectHandle value) {
                if (IsActionEntry(dict, key, holder)) found.push_back({holder, dict, key, value});
            });
        return found;
    });
    for (const ActionEntry& entry : *entries) visit(entry.holder, entry.dict, entry.key, entry.value);
}

// The action entries for a step that may remove some of them. While the run's stretch is open
// nothing changes the document (the step finds nothing to remove, as it told before its
// segment): the entries read for the stretch serve.
void ForEachActionEntryToChange(QPDF& q, const EntryVisit& visit) {
    (GOVUnchangedStretch::Current() != 0 ? ForEachReachableActionEntry : WalkReachableActionEntries)(q, visit);
}

// The test that must come before ActionType, which reads /S as a name without looking at it again.
// A dictionary without a name in /S is not treated as an action.
bool IsActionDict(QPDFObjectHandle value) {
    return value.isDictionary() && value.getKey("/S").isName();
}

// The name comes with its leading slash, as in "/URI". Comparisons use it that way, and the log
// drops the slash with substr(1).
std::string ActionType(QPDFObjectHandle action) {
    return action.getKey("/S").getName();
}

// The actions an entry's value stands for: an action, an array of actions (/Next), or an
// additional-actions dictionary.
std::vector<QPDFObjectHandle> ActionsOf(const std::string& key, QPDFObjectHandle value) {
    std::vector<QPDFObjectHandle> out;
    if (key == "/AA" && value.isDictionary()) {
        for (const std::string& k : value.getKeys())
            if (IsActionDict(value.getKey(k))) out.push_back(value.getKey(k));
    } else if (value.isArray()) {
        for (int i = 0; i < value.getArrayNItems(); ++i)
            if (IsActionDict(value.getArrayItem(i))) out.push_back(value.getArrayItem(i));
    } else if (IsActionDict(value)) {
        out.push_back(value);
    }
    return out;
}

// The names of a name tree's entries (or of an old-style /Dests dictionary).
std::vector<std::string> NamesOf(QPDFObjectHandle tree) {
    std::vector<std::string> names;
    if (!tree.isDictionary()) return names;
    QPDFNameTreeObjectHelper helper(tree, *tree.getOwningQPDF());
    for (auto& entry : helper) names.push_back(entry.first);
    return names;
}

// Starts the value set of one log entry with a single name and value. A finding that needs a
// second one adds it with GrSetNamedValue.
GrNamedValues Values(const char* name, const GString& value) {
    GrNamedValues values;
    GrSetNamedValue(values, name, GrValue(value));
    return values;
}

// Tells both the document and the change log that the visitor altered something. The fixes call it
// once per Visit, after the alteration and before their own log entries, and skip it when they
// found nothing.
void MarkChanged(GOVisitorBase& visitor, GODocument& document) {
    GOMarkChanged(&QPDFOf(document));
    GOVChangeLogger::GetInstance()->LogChange(visitor, GRect(), GRect());
}

// A token filter that drops marked-content operators with their operands.
class MarkedContentFilter : public QPDFObjectHandle::TokenFilter {
public:
    void handleToken(QPDFTokenizer::Token const& token) override {
        fPending.push_back(token);
        if (token.getType() != QPDFTokenizer::tt_word) return;
        const std::string& op = token.getValue();
        if (op == "BMC" || op == "BDC" || op == "EMC" || op == "MP" || op == "DP") {
            ++fRemoved;
            fPending.clear();
            // The dropped tokens include the white space around the operands, so one space is
            // written in their place. Without it the operator before and the token after could run
            // together into one word.
            write(" ");
            return;
        }
        if (op == "true" || op == "false" || op == "null") return;  // operands, not operators
        Flush();
    }
    // Tokens after the last operator, such as closing white space or a comment, are still held
    // back when the content ends and would be lost without this flush.
    void handleEOF() override { Flush(); }
    long GetRemoved() const { return fRemoved; }

private:
    void Flush() {
        for (const auto& t : fPending) writeToken(t);
        fPending.clear();
    }
    std::vector<QPDFTokenizer::Token> fPending;
    long fRemoved = 0;
};

// Runs the filter over the content of a page or form; returns the number of removed
// operators (the content is replaced only when there were any).
long FilterMarkedContent(QPDFPageObjectHelper helper, bool isForm) {
    MarkedContentFilter filter;
    Pl_Buffer out("marked content");
    // With a pipeline given, the filtered content goes into the buffer and the page or form itself
    // is left alone. That allows the decision below to keep the original streams, with their
    // compression and division, when nothing was removed.
    helper.filterContents(&filter, &out);
    if (filter.GetRemoved() == 0) return 0;
    // getBuffer hands the buffer over to the caller, so it is put into a unique_ptr at once.
    std::unique_ptr<Buffer> data(out.getBuffer());
    const std::string bytes(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    QPDFObjectHandle object = helper.getObjectHandle();
    if (isForm) {
        // The filtered bytes are no longer encoded, so the stream's old /Filter and /DecodeParms
        // must go; null values remove them. The form keeps its object number, and every page or
        // form that draws it sees the new content.
        object.replaceStreamData(bytes, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    } else {
        QPDF& q = *object.getOwningQPDF();
        // A page's /Contents may be an array of streams. The filter has joined them, so one new
        // stream takes the place of the whole entry, and the old streams stay untouched for
        // another page that may share them.
        object.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, bytes));
    }
    return filter.GetRemoved();
}

// Keys keep the leading slash, as the library returns names. The table serves both directions:
// FromName looks up the key, GetName searches for the value. kNamedOther has no entry because
// FromAction derives it from a second key.
const std::map<std::string, GOActionTypes::Type> kActionNames = {
    {"/GoTo", GOActionTypes::kGoTo},
    {"/GoToR", GOActionTypes::kGoToR},
    {"/GoToE", GOActionTypes::kGoToE},
    {"/Launch", GOActionTypes::kLaunch},
    {"/Thread", GOActionTypes::kThread},
    {"/URI", GOActionTypes::kURI},
    {"/Sound", GOActionTypes::kSound},
    {"/Movie", GOActionTypes::kMovie},
    {"/Hide", GOActionTypes::kHide},
    {"/Named", GOActionTypes::kNamed},
    {"/SubmitForm", GOActionTypes::kSubmitForm},
    {"/ResetForm", GOActionTypes::kResetForm},
    {"/ImportData", GOActionTypes::kImportData},
    {"/JavaScript", GOActionTypes::kJavaScript},
    {"/SetOCGState", GOActionTypes::kSetOCGState},
    {"/Rendition", GOActionTypes::kRendition},
    {"/Trans", GOActionTypes::kTrans},
    {"/GoTo3DView", GOActionTypes::kGoTo3DView},
    {"/SetState", GOActionTypes::kSetState},
    {"/NOP", GOActionTypes::kNOP},
    {"/RichMediaExecute", GOActionTypes::kRichMediaExecute},
    {"/GoToDp", GOActionTypes::kGoToDp},
};
}  // namespace

GOActionTypes::Type GOActionTypes::FromName(const std::string& name) {
    auto it = kActionNames.find(name);
    return it == kActionNames.end() ? kUnknown : it->second;
}

// Looks past /S for named actions, since the four page-turning ones are told apart from the rest.
// /S /Named with /N /NextPage gives kNamed, while the same action with /N /Print, or with no name
// in /N, gives kNamedOther. A value that is not an action gives kUnknown, as does an action type
// missing from the table.
GOActionTypes::Type GOActionTypes::FromAction(QPDFObjectHandle action) {
    if (!action.isDictionary() || !action.getKey("/S").isName()) return kUnknown;
    const Type type = FromName(action.getKey("/S").getName());
    if (type != kNamed) return type;
    QPDFObjectHandle name = action.getKey("/N");
    static const char* const kNavigation[] = {"/NextPage", "/PrevPage", "/FirstPage", "/LastPage"};
    if (name.isName())
        for (const char* navigation : kNavigation)
            if (name.getName() == navigation) return kNamed;
    return kNamedOther;
}

// The result points into the constant table, just past the slash, so it stays valid for the life
// of the program and must not be freed. Types without a table entry, kUnknown and kNamedOther
// among them, give an empty string.
const char* GOActionTypes::GetName(Type type) {
    for (const auto& entry : kActionNames)
        if (entry.second == type) return entry.first.c_str() + 1;
    return "";
}

// GOVSelectMetaData -------------------------------------------------------------------------

GOVSelectMetaData::GOVSelectMetaData(long what)
    : GOVSettingVisitor(kGOVActionSelectMetaData, kStrTitleSelectMetaData, "What", what) {}

// Runs the full search and asks only whether it found anything, so selection and the metadata
// checks agree on what counts as present.
bool GOVSelectMetaData::Select(GODocument& document) {
    return !Find(document, fSetting).empty();
}

// Lists where one kind of data occurs, as texts ready for the log. The value is compared as a
// whole, so one call serves one kind; any value without a case gives an empty list.
// GOVChangeRemoveMetaInfo therefore calls it once for each kind it removes.
std::vector<GString> GOVSelectMetaData::Find(GODocument& document, long what) {
    return Guarded([&] {
        std::vector<GString> found;
        QPDF& q = QPDFOf(document);
        QPDFObjectHandle catalog = q.getRoot();
        std::vector<QPDFObjectHandle> pages = q.getAllPages();
        switch (what) {
            case kFormFields: {
                QPDFAcroFormDocumentHelper form(q);
                for (auto& field : form.getFormFields())
                    found.push_back(Text("field " + field.getFullyQualifiedName()));
                break;
            }
            case kThumbnails:
                for (size_t i = 0; i < pages.size(); ++i)
                    if (pages[i].getKey("/Thumb").isStream()) found.push_back(Text("page " + std::to_string(i + 1)));
                break;
            case kBookmarks: {
                QPDFObjectHandle outlines = catalog.getKey("/Outlines");
                // Guards against outlines whose /Next or /First leads back to an earlier item,
                // which would otherwise keep the loop running forever. Only indirect items need
                // it, because a direct item cannot be reached twice through a reference.
                std::set<QPDFObjGen> seen;
                std::vector<QPDFObjectHandle> pending;
                if (outlines.isDictionary()) pending.push_back(outlines.getKey("/First"));
                while (!pending.empty()) {
                    QPDFObjectHandle item = pending.back();
                    pending.pop_back();
                    if (!item.isDictionary() || (item.isIndirect() && !seen.insert(item.getObjGen()).second)) continue;
                    QPDFObjectHandle title = item.getKey("/Title");
                    found.push_back(Text("bookmark " + (title.isString() ? title.getUTF8Value() : std::string())));
                    // /Next is pushed before /First, so the children are popped before the
                    // following sibling. For bookmarks A, with child A1, and B, the list reads A,
                    // A1, B, which is the order a reader sees.
                    pending.push_back(item.getKey("/Next"));
                    pending.push_back(item.getKey("/First"));
                }
                break;
            }
            case kArticleThreads: {
                QPDFObjectHandle threads = catalog.getKey("/Threads");
                if (threads.isArray())
                    for (int i = 0; i < threads.getArrayNItems(); ++i)
                        found.push_back(Text("article thread " + std::to_string(i + 1)));
                break;
            }
            case kMarkedContent:
                for (size_t i = 0; i < pages.size(); ++i) {
                    MarkedContentFilter filter;
                    // The filtered output is thrown away. Running the filter just to count
                    // removals makes this search agree with what the removal would take out, and
                    // leaves the page unchanged.
                    Pl_Buffer sink("marked content");
                    QPDFPageObjectHelper(pages[i]).filterContents(&filter, &sink);
                    if (filter.GetRemoved() > 0) found.push_back(Text("page " + std::to_string(i + 1)));
                }
                break;
            default:
                break;
        }
        return found;
    });
}

// GOVCheckJavascript / GOVChangeRemoveJavascript ---------------------------------------------

namespace {
// Every JavaScript found: document-level scripts and JavaScript actions, with the object
// they are in. With remove, they are taken out as they are found.
std::vector<GString> FindJavaScript(GODocument& document, bool remove) {
    return Guarded([&] {
        std::vector<GString> found;
        QPDF& q = QPDFOf(document);
        QPDFObjectHandle names = q.getRoot().getKey("/Names");
        if (names.isDictionary() && names.hasKey("/JavaScript")) {
            for (const std::string& name : NamesOf(names.getKey("/JavaScript")))
                found.push_back(Text("document script " + name));
            // The scripts are removed with the whole name tree. Their names have to be read before
            // this point, since the log needs them.
            if (remove) names.removeKey("/JavaScript");
        }
        struct Hit {
            QPDFObjectHandle dict;
            std::string key;
        };
        std::vector<Hit> hits;
        std::vector<QPDFObjectHandle> renditions;
        // What the document uses: an object nothing refers to is not part of it (nor of the
        // file saved). The check reads the entries it shares with the other checks.
        (remove ? ForEachActionEntryToChange : ForEachReachableActionEntry)(
            q, [&](QPDFObjectHandle holder, QPDFObjectHandle dict, const std::string& key, QPDFObjectHandle value) {
                if (!IsActionEntry(dict, key, holder)) return;
                for (QPDFObjectHandle action : ActionsOf(key, value))
                    if (ActionType(action) == "/JavaScript") {
                        found.push_back(Text("JavaScript action in " + ObjectName(holder)));
                        // The containing dictionary and key are noted, not the action, because
                        // removal means deleting the entry that leads to it. An /AA with two
                        // JavaScript actions is noted twice; the first pass over it removes both
                        // and the second finds nothing left, which does no harm.
                        hits.push_back({dict, key});
                    } else if (ActionType(action) == "/Rendition" && action.hasKey("/JS")) {
                        // A rendition action runs its /JS script instead of (or besides) playing.
                        found.push_back(Text("JavaScript of a rendition action in " + ObjectName(holder)));
                        // The rendition action may still play its media, so it stays in place and
                        // loses only its script.
                        renditions.push_back(action);
                    }
            });
        if (remove)
            for (QPDFObjectHandle& rendition : renditions) rendition.removeKey("/JS");
        if (remove) {
            for (Hit& hit : hits) {
                QPDFObjectHandle value = hit.dict.getKey(hit.key);
                // What is removed depends on the shape of the value. From an /AA dictionary or an
                // array only the JavaScript actions go and their neighbours stay. A single action
                // goes with its entry, and so does whatever is chained to it through /Next.
                if (hit.key == "/AA" && value.isDictionary()) {
                    for (const std::string& k : value.getKeys())
                        if (IsActionDict(value.getKey(k)) && ActionType(value.getKey(k)) == "/JavaScript")
                            value.removeKey(k);
                } else if (value.isArray()) {
                    // Counts down because eraseItem moves later items forward. In an array of two
                    // scripts, erasing item 0 first would move the second to index 0 and a rising
                    // index would step over it.
                    for (int i = value.getArrayNItems() - 1; i >= 0; --i)
                        if (IsActionDict(value.getArrayItem(i)) && ActionType(value.getArrayItem(i)) == "/JavaScript")
                            value.eraseItem(i);
                } else {
                    hit.dict.removeKey(hit.key);
                }
            }
        }
        return found;
    });
}
}  // namespace

GOVCheckJavascript::GOVCheckJavascript() : GOVDefaultCheck(kGOVActionCheckJavascript, 1, kStrTitleCheckJavascript) {
    SetReportCategory(GrReportCategory::eCheck);
}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckJavascript, kStrJavascript, "Object")

void GOVCheckJavascript::Visit(GODocument& document) {
    for (const GString& where : FindJavaScript(document, false)) LogCurrentObject(Values("Object", where));
}

GOVChangeRemoveJavascript::GOVChangeRemoveJavascript()
    : GOVWholeDocumentChange(kGOVActionChangeRemoveJavascript, 1, kStrTitleChangeRemoveJavascript, kGOVFixFindings) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangeRemoveJavascript, kStrJavascriptRemoved, "Object")

bool GOVChangeRemoveJavascript::ChangesNothingIn(GODocument& document) const {
    // What the check finds is what the removal takes out; a document that cannot be read so
    // far may change.
    try {
        return FindJavaScript(document, false).empty();
    } catch (...) {
        return false;
    }
}

void GOVChangeRemoveJavascript::Visit(GODocument& document) {
    const auto removed = FindJavaScript(document, true);
    if (removed.empty()) return;
    MarkChanged(*this, document);
    for (const GString& where : removed) LogCurrentObject(Values("Object", where));
}

// GOVCheckActions / GOVChangeRemoveActions ---------------------------------------------------

namespace {
// These two overloads give the table and the set one common name for adding a type, which lets
// LoadSelf be written once for both containers.
void AddActionType(GTable<GOActionTypes::Type>& types, GOActionTypes::Type type) {
    types.Add(type);
}
void AddActionType(GSet<GOActionTypes::Type>& types, GOActionTypes::Type type) {
    types.AddItem(type);
}
}  // namespace

template <class Base, class Types>
void GOVActionTypesVisitor<Base, Types>::SaveSelf(GOVisitorSettings& s) const {
    GAArray types(s.GetDoc());
    for (GOActionTypes::Type type : fTypes) types.AppendInteger(long(type));
    s.GetDict().Put(GAKey(1L), types);
}

template <class Base, class Types>
void GOVActionTypesVisitor<Base, Types>::LoadSelf(const GOVisitorSettings& s) {
    // The old types are cleared first, so loading replaces them and never adds to them. If the
    // array is missing the container stays empty, and items that are not numbers are passed over.
    fTypes = Types();
    GAArray types;
    if (!s.GetDict().GetArray(GAKey(1L), types)) return;
    for (size_t i = 0; i < types.GetSize(); ++i)
        if (types.Get(i).IsNumber()) AddActionType(fTypes, GOActionTypes::Type(types.Get(i).GetInteger()));
}

// The template's members are defined in this source file, so the compiler has to be told which
// versions to generate. A visitor with another base or container needs its own line here.
template class GOVActionTypesVisitor<GOVDefaultCheck, GTable<GOActionTypes::Type>>;
template class GOVActionTypesVisitor<GOVWholeDocumentChange, GSet<GOActionTypes::Type>>;

GOVCheckActions::GOVCheckActions(const GTable<GOActionTypes::Type>& types)
    : GOVActionTypesVisitor(kGOVActionCheckActions, 1, kStrTitleCheckActions) {
    fTypes = types;
    SetReportCategory(GrReportCategory::eCheck);
}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckActions, kStrAction, "ActionType", "Object")

void GOVCheckActions::Visit(GODocument& document) {
    // Findings are gathered during the walk and logged after it. If the walk throws halfway,
    // nothing has been logged for this document.
    std::vector<GrNamedValues> findings;
    Guarded([&] {
        // Only what the document uses: an object nothing refers to (left behind by an
        // editor, or by a fix that removed an annotation) performs no action.
        ForEachReachableActionEntry(QPDFOf(document), [&](QPDFObjectHandle holder, QPDFObjectHandle dict,
                                                          const std::string& key, QPDFObjectHandle value) {
            if (!IsActionEntry(dict, key, holder)) return;
            for (QPDFObjectHandle action : ActionsOf(key, value)) {
                const GOActionTypes::Type type = GOActionTypes::FromAction(action);
                bool allowed = false;
                // The types are those the document may contain, so everything outside the list is
                // reported. An empty list allows nothing, and actions of an unknown type are
                // reported unless kUnknown is itself in the list.
                for (size_t i = 0; i < fTypes.GetSize() && !allowed; ++i) allowed = fTypes[i] == type;
                if (allowed) continue;
                GrNamedValues values = Values("ActionType", Text(ActionType(action).substr(1)));
                GrSetNamedValue(values, "Object", GrValue(Text(ObjectName(holder))));
                findings.push_back(values);
            }
        });
    });
    for (const auto& values : findings) LogCurrentObject(values);
}

GOVChangeRemoveActions::GOVChangeRemoveActions()
    : GOVActionTypesVisitor(kGOVActionChangeRemoveActions, 1, kStrTitleChangeRemoveActions, kGOVFixFindings) {}

// Starts from the default constructor, so action ID, title and group are set in one place, and
// then narrows the removal to the given types.
GOVChangeRemoveActions::GOVChangeRemoveActions(const GSet<GOActionTypes::Type>& types) : GOVChangeRemoveActions() {
    fTypes = types;
}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangeRemoveActions, kStrActionRemoved, "ActionType", "Object")

void GOVChangeRemoveActions::ForEachRemoval(QPDF& q, const RemovalVisit& visit) const {
    ForEachActionEntryToChange(
        q, [&](QPDFObjectHandle holder, QPDFObjectHandle dict, const std::string& key, QPDFObjectHandle value) {
            // A chain goes with its first action; with a set of types, a chained action of
            // one of them goes with the rest of its chain.
            if ((key == "/Next" && fTypes.empty()) || !IsActionEntry(dict, key, holder)) return;
            std::vector<QPDFObjectHandle> removed;
            for (QPDFObjectHandle action : ActionsOf(key, value))
                if (Removes(GOActionTypes::FromAction(action))) removed.push_back(action);
            if (!removed.empty()) visit(holder, dict, key, removed);
        });
}

bool GOVChangeRemoveActions::ChangesNothingIn(GODocument& document) const {
    // A document that cannot be read so far may change.
    try {
        bool found = false;
        ForEachRemoval(QPDFOf(document), [&](QPDFObjectHandle, QPDFObjectHandle, const std::string&,
                                             const std::vector<QPDFObjectHandle>&) { found = true; });
        return !found;
    } catch (...) {
        return false;
    }
}

void GOVChangeRemoveActions::Visit(GODocument& document) {
    std::vector<GrNamedValues> findings;
    Guarded([&] {
        struct Hit {
            QPDFObjectHandle dict;
            std::string key;
        };
        std::vector<Hit> hits;
        ForEachRemoval(QPDFOf(document), [&](QPDFObjectHandle holder, QPDFObjectHandle dict, const std::string& key,
                                             const std::vector<QPDFObjectHandle>& removed) {
            for (const QPDFObjectHandle& action : removed) {
                GrNamedValues values = Values("ActionType", Text(ActionType(action).substr(1)));
                GrSetNamedValue(values, "Object", GrValue(Text(ObjectName(holder))));
                findings.push_back(values);
            }
            hits.push_back({dict, key});
        });
        // Entries are removed only after the walk. Taking out an /A during it could cut off
        // chained actions before they had been visited and logged.
        for (Hit& hit : hits) hit.dict.removeKey(hit.key);
    });
    if (findings.empty()) return;
    MarkChanged(*this, document);
    for (const auto& values : findings) LogCurrentObject(values);
}

// GOVCheckMetaData / GOVChangeRemoveMetaInfo -------------------------------------------------

GOVCheckMetaData::GOVCheckMetaData(long what)
    : GOVSettingVisitor(kGOVActionCheckMetaData, kStrTitleCheckMetaData, "What", what) {
    SetReportCategory(GrReportCategory::eCheck);
}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckMetaData, kStrMetaData, "Object")

void GOVCheckMetaData::Visit(GODocument& document) {
    for (const GString& where : GOVSelectMetaData::Find(document, fSetting)) LogCurrentObject(Values("Object", where));
}

GOVChangeRemoveMetaInfo::GOVChangeRemoveMetaInfo(long what)
    : GOVSettingVisitor(kGOVActionChangeRemoveMetaInfo, kStrTitleChangeRemoveMetaInfo, "What", what, kGOVFixFindings) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangeRemoveMetaInfo, kStrMetaDataRemoved, "Object")

void GOVChangeRemoveMetaInfo::Visit(GODocument& document) {
    std::vector<GString> removed;
    // The setting is tested bit by bit, so one run can remove several kinds. Within each kind the
    // search has to come before the removal, because it reads the very keys that are then deleted.
    Guarded([&] {
        QPDF& q = QPDFOf(document);
        QPDFObjectHandle catalog = q.getRoot();
        // The catalog's page mode can ask the viewer to open the panel whose content is being
        // removed. It is reset only when it names that panel; a mode asking for another one is
        // kept.
        auto resetPageMode = [&](const char* mode) {
            QPDFObjectHandle pageMode = catalog.getKey("/PageMode");
            if (pageMode.isName() && pageMode.getName() == mode)
                catalog.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseNone"));
        };
        const std::vector<QPDFObjectHandle> pages = q.getAllPages();
        if (fSetting & kThumbnails) {
            for (GString& s : GOVSelectMetaData::Find(document, GOVSelectMetaData::kThumbnails)) removed.push_back(s);
            for (QPDFObjectHandle page : pages) page.removeKey("/Thumb");
            resetPageMode("/UseThumbs");
        }
        if (fSetting & kArticleThreads) {
            for (GString& s : GOVSelectMetaData::Find(document, GOVSelectMetaData::kArticleThreads))
                removed.push_back(s);
            catalog.removeKey("/Threads");
            // A page's /B lists the article beads that lie on it. They belong to the threads just
            // removed, and leaving them would keep those thread objects reachable.
            for (QPDFObjectHandle page : pages) page.removeKey("/B");
        }
        if (fSetting & kBookmarks) {
            for (GString& s : GOVSelectMetaData::Find(document, GOVSelectMetaData::kBookmarks)) removed.push_back(s);
            catalog.removeKey("/Outlines");
            resetPageMode("/UseOutlines");
        }
    });
    if (removed.empty()) return;
    MarkChanged(*this, document);
    for (const GString& what : removed) LogCurrentObject(Values("Object", what));
}

// GOVRemoveFormFields / GOVChangeFlattenFormFields -------------------------------------------

namespace {
// Takes the widgets off every page and the interactive form out of the catalog; flatten
// first draws each visible widget's appearance into its page. Returns the names of the
// fields that went.
std::vector<GString> DropForm(GODocument& document, bool flatten) {
    return Guarded([&] {
        // The names must be read while /AcroForm still exists, since the field search starts from
        // it.
        std::vector<GString> fields = GOVSelectMetaData::Find(document, GOVSelectMetaData::kFormFields);
        QPDF& q = QPDFOf(document);
        QPDFAcroFormDocumentHelper form(q);
        // Where the form asks the viewer to build the appearances, the widgets may have none or
        // outdated ones. They are generated before the drawing below, which can use only what is
        // stored in the widget.
        if (flatten) form.generateAppearancesIfNeeded();
        bool anyWidget = false;
        for (QPDFObjectHandle pageObject : q.getAllPages()) {
            QPDFPageObjectHelper page(pageObject);
            QPDFObjectHandle annots = pageObject.getKey("/Annots");
            if (!annots.isArray()) continue;
            std::string content;
            QPDFObjectHandle resources = pageObject.getKey("/Resources");
            int next = 0;
            // Runs from the end so that erasing an item does not shift those still to come. From
            // [widget, text note, widget] items 2 and 0 are erased and the note remains.
            for (int i = annots.getArrayNItems() - 1; i >= 0; --i) {
                QPDFObjectHandle annot = annots.getArrayItem(i);
                if (!annot.isDictionary() ||
                    !(annot.getKey("/Subtype").isName() && annot.getKey("/Subtype").getName() == "/Widget"))
                    continue;
                anyWidget = true;
                if (flatten) {
                    QPDFAnnotationObjectHelper helper(annot);
                    // Picks the normal appearance that is in force: for a check box, whose /N
                    // holds one stream per state, the one named by /AS. A widget without such a
                    // stream is removed without being drawn.
                    QPDFObjectHandle appearance = helper.getAppearanceStream("/N");
                    if (appearance.isStream()) {
                        std::string name = "/Fx" + std::to_string(next++);
                        if (!resources.isDictionary()) {
                            resources = QPDFObjectHandle::newDictionary();
                            pageObject.replaceKey("/Resources", resources);
                        }
                        // The handle refers to the dictionary in the page's resources, so names
                        // added below are at once part of the page. A missing dictionary is
                        // created and attached first for the same reason.
                        QPDFObjectHandle xobjects = resources.getKey("/XObject");
                        if (!xobjects.isDictionary()) {
                            xobjects = QPDFObjectHandle::newDictionary();
                            resources.replaceKey("/XObject", xobjects);
                        }
                        while (xobjects.hasKey(name)) name = "/Fx" + std::to_string(next++);
                        // Returns the operators that place the appearance in the widget's
                        // rectangle, or an empty string if the widget has one of the flags given
                        // here. An invisible, hidden or no-view widget therefore vanishes without
                        // leaving a mark on the page.
                        const std::string drawn =
                            helper.getPageContentForAppearance(name, 0, 0, an_invisible | an_hidden | an_no_view);
                        if (!drawn.empty()) {
                            // Drawing the stream with Do requires it to be a form XObject. An
                            // appearance stream may lack the entry that says so, and it is
                            // completed here before the page's resources refer to it.
                            if (!appearance.getDict().getKey("/Subtype").isName())
                                appearance.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
                            appearance.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
                            xobjects.replaceKey(name, appearance);
                            content += drawn;
                        }
                    }
                }
                annots.eraseItem(i);
            }
            if (!content.empty()) {
                // The old content is enclosed in q and Q, with the first stream put in front and
                // the second behind. Without this, a matrix, clip or colour the page leaves set at
                // its end would also apply to the widgets drawn after it.
                page.addPageContents(QPDFObjectHandle::newStream(&q, "q\n"), true);
                page.addPageContents(QPDFObjectHandle::newStream(&q, "\nQ\n" + content), false);
            }
        }
        q.getRoot().removeKey("/AcroForm");
        if (!anyWidget && fields.empty()) return std::vector<GString>();
        // Widgets can sit on pages without belonging to any field of the form. This general entry
        // keeps the result from being empty, which the caller would otherwise take to mean that
        // nothing was dropped.
        if (fields.empty()) fields.push_back(GString("widget annotations"));
        return fields;
    });
}

// Drops the form (flattened or not) and logs each field that went as a change of the visitor.
void DropFormLogged(GOVisitorBase& visitor, GODocument& document, bool flatten) {
    // Has to be asked before DropForm, which deletes the key. A form without fields or widgets
    // yields no names, yet its removal still changes the document, so it is marked as changed
    // without a log entry per field.
    const bool hadForm = Guarded([&] { return QPDFOf(document).getRoot().hasKey("/AcroForm"); });
    const auto dropped = DropForm(document, flatten);
    if (dropped.empty() && !hadForm) return;
    MarkChanged(visitor, document);
    for (const GString& field : dropped) visitor.LogCurrentObject(Values("Object", field));
}
}  // namespace

GOVRemoveFormFields::GOVRemoveFormFields()
    : GOVWholeDocumentChange(kGOVActionRemoveFormFields, 1, kStrTitleRemoveFormFields, kGOVFixFindings) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVRemoveFormFields, kStrFormFieldRemoved, "Object")

void GOVRemoveFormFields::Visit(GODocument& document) {
    DropFormLogged(*this, document, false);
}

GOVChangeFlattenFormFields::GOVChangeFlattenFormFields()
    : GOVWholeDocumentChange(kGOVActionChangeFlattenFormFields, 1, kStrTitleChangeFlattenFormFields, kGOVFixFindings) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangeFlattenFormFields, kStrFormFieldFlattened, "Object")

void GOVChangeFlattenFormFields::Visit(GODocument& document) {
    DropFormLogged(*this, document, true);
}

// GOVCheckUnusedDests / GOVChangeRemoveUnusedDests -------------------------------------------

std::vector<std::string> GOVCheckUnusedDests::FindUnused(GODocument& document) {
    // Collects the defined names, then the used ones, and returns the difference in order of
    // definition. Both sides are compared as plain text without a slash: an old-style /Chap1 in
    // /Dests is stored as "Chap1" and counts as used by a link whose /Dest is the string (Chap1)
    // or the name /Chap1.
    return Guarded([&] {
        QPDF& q = QPDFOf(document);
        QPDFObjectHandle catalog = q.getRoot();
        std::vector<std::string> defined;
        QPDFObjectHandle oldDests = catalog.getKey("/Dests");
        if (oldDests.isDictionary())
            for (const std::string& key : oldDests.getKeys()) defined.push_back(key.substr(1));
        QPDFObjectHandle names = catalog.getKey("/Names");
        if (names.isDictionary())
            for (const std::string& name : NamesOf(names.getKey("/Dests"))) defined.push_back(name);
        // Without any defined destination there is nothing to compare, and the walk over the whole
        // document is saved.
        if (defined.empty()) return defined;
        // Names used by links (/Dest) and by go-to actions (/D), as strings or names, in the
        // objects the document still refers to (not in annotations a fix has just removed).
        std::set<std::string> used;
        // Only strings and names can refer to a named destination. A destination given directly as
        // an array is ignored, as is an action dictionary, whose own /D entry the walk meets
        // later.
        auto use = [&](QPDFObjectHandle value) {
            if (value.isString())
                used.insert(value.getUTF8Value());
            else if (value.isName())
                used.insert(value.getName().substr(1));
        };
        WalkReachableEntries(
            q, [&](QPDFObjectHandle, QPDFObjectHandle dict, const std::string& key, QPDFObjectHandle value) {
                if (key == "/Dest") use(value);
                // /D has other meanings in other dictionaries, so it counts only beside a name in
                // /S, as actions have it. The test does not ask for the action type: a name used
                // by some other kind of action is kept rather than removed.
                if (key == "/D" && dict.getKey("/S").isName()) use(value);
                if (key == "/OpenAction") use(value);
            });
        std::vector<std::string> unused;
        for (const std::string& name : defined)
            if (!used.count(name)) unused.push_back(name);
        return unused;
    });
}

GOVCheckUnusedDests::GOVCheckUnusedDests() : GOVDefaultCheck(kGOVActionCheckUnusedDests, 1, kStrTitleCheckUnusedDests) {
    SetReportCategory(GrReportCategory::eCheck);
}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckUnusedDests, kStrUnusedDest, "Name")

void GOVCheckUnusedDests::Visit(GODocument& document) {
    for (const std::string& name : FindUnused(document)) LogCurrentObject(Values("Name", Text(name)));
}

GOVChangeRemoveUnusedDests::GOVChangeRemoveUnusedDests()
    : GOVWholeDocumentChange(kGOVActionChangeRemoveUnusedDests, 1, kStrTitleChangeRemoveUnusedDests,
                             kGOVFixFindings) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangeRemoveUnusedDests, kStrUnusedDestRemoved, "Name")

void GOVChangeRemoveUnusedDests::Visit(GODocument& document) {
    const std::vector<std::string> unused = GOVCheckUnusedDests::FindUnused(document);
    // This return comes before any handle is fetched for writing, so a document without unused
    // destinations is neither altered nor marked as changed.
    if (unused.empty()) return;
    Guarded([&] {
        QPDF& q = QPDFOf(document);
        QPDFObjectHandle catalog = q.getRoot();
        QPDFObjectHandle oldDests = catalog.getKey("/Dests");
        QPDFObjectHandle names = catalog.getKey("/Names");
        QPDFObjectHandle tree = names.isDictionary() ? names.getKey("/Dests") : QPDFObjectHandle::newNull();
        for (const std::string& name : unused) {
            // Puts back the slash that FindUnused took off. The name is not traced to where it was
            // defined; it is removed from both places, and removing an absent key does nothing.
            if (oldDests.isDictionary()) oldDests.removeKey("/" + name);
            // The removal goes through the name tree helper because the entry may lie in any leaf
            // of the tree and the limits of the nodes above it have to stay correct.
            if (tree.isDictionary()) QPDFNameTreeObjectHelper(tree, q).remove(name);
        }
    });
    MarkChanged(*this, document);
    for (const std::string& name : unused) LogCurrentObject(Values("Name", Text(name)));
}

// GOVRemoveMarkedContent ---------------------------------------------------------------------

GOVRemoveMarkedContent::GOVRemoveMarkedContent()
    : GOVWholeDocumentChange(kGOVActionRemoveMarkedContent, 1, kStrTitleRemoveMarkedContent, kGOVFixFindings) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVRemoveMarkedContent, kStrMarkedContentRemoved, "Object")

void GOVRemoveMarkedContent::Visit(GODocument& document) {
    std::vector<GString> changed;
    Guarded([&] {
        QPDF& q = QPDFOf(document);
        // A form drawn on several pages is filtered and logged once, at the first page that uses
        // it. Filtering changes the form itself, so the other pages already see the result.
        std::set<QPDFObjGen> forms;
        const std::vector<QPDFObjectHandle> pages = q.getAllPages();
        for (size_t i = 0; i < pages.size(); ++i) {
            QPDFPageObjectHelper page(pages[i]);
            if (FilterMarkedContent(page, false) > 0) changed.push_back(Text("page " + std::to_string(i + 1)));
            for (auto& entry : page.getFormXObjects()) {
                QPDFObjectHandle form = entry.second;
                if (!form.isIndirect() || !forms.insert(form.getObjGen()).second) continue;
                if (FilterMarkedContent(QPDFPageObjectHelper(form), true) > 0)
                    changed.push_back(Text("form " + std::to_string(form.getObjectID())));
            }
        }
        // /StructParents is the page's index into the structure's parent tree, which goes with the
        // tree below. All pages lose it, including those without marked content, since no page may
        // point into a structure that no longer exists.
        if (!changed.empty())
            for (QPDFObjectHandle page : pages) page.removeKey("/StructParents");
        // The structure referred to the marked content by its identifiers.
        QPDFObjectHandle catalog = q.getRoot();
        // The structure is dropped as soon as one page or form has changed. /MarkInfo goes with
        // it, because it could still declare the document to be tagged. A document in which no
        // operator was removed keeps both.
        if (!changed.empty()) {
            catalog.removeKey("/StructTreeRoot");
            catalog.removeKey("/MarkInfo");
        }
    });
    if (changed.empty()) return;
    MarkChanged(*this, document);
    for (const GString& where : changed) LogCurrentObject(Values("Object", where));
}
