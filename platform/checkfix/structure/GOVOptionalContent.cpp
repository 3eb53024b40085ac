/*
 * Finds, repairs and flattens optional content (layers) in a PDF through qpdf. A walk from the
 * trailer collects the groups and memberships in use, and both the problem search and the repair
 * compare them with the lists and configurations in the catalog. A visibility object turns the
 * default configuration into a set of groups that are off and answers from it for groups,
 * memberships and expressions. The flattening visitor builds that object at the first page of a
 * run and removes or unmarks content page by page. Its EndVisit then deletes what remains of the
 * groups, so it has to come after the pages.
 */
#include "GOVOptionalContent.h"

#include <algorithm>
#include <map>

#include <qpdf/QPDF.hh>

#include "GOAnnotation.h"
#include "GOContent.h"
#include "GODocChange.h"
#include "GODocument.h"
#include "GOForm.h"
#include "GOImage.h"
#include "GOPage.h"
#include "GOVDocModelAccess.h"
#include "GOVInteractiveStandardsIDs.h"
#include "GOVNewConfiguration.h"
#include "GOVRunScope.h"
#include "GOVSettingsTable.h"
#include "GOVStretchMemo.h"
#include "GOVisitorSettings.h"

namespace {

// A missing /Type comes back from getKey as a null object, which is not a name, so an untyped
// dictionary answers false. The type is passed with its slash because getName returns it that way.
bool OCHasType(QPDFObjectHandle dict, const char* type) {
    if (!dict.isDictionary()) return false;
    QPDFObjectHandle t = dict.getKey("/Type");
    return t.isName() && t.getName() == type;
}

bool OCIsGroup(QPDFObjectHandle dict) {
    return OCHasType(dict, "/OCG");
}
// Unlike OCIsGroup this also accepts a membership dictionary (/OCMD), which refers to groups and
// can stand in an /OC entry in place of one.
bool OCIsOptionalContent(QPDFObjectHandle dict) {
    if (!dict.isDictionary()) return false;
    QPDFObjectHandle t = dict.getKey("/Type");
    if (!t.isName()) return false;
    const std::string type = t.getName();
    return type == "/OCG" || type == "/OCMD";
}

// Indirect groups by object id; direct ones cannot be listed and are left out.
void OCAddGroup(std::vector<QPDFObjectHandle>& groups, std::set<QPDFObjGen>& seen, QPDFObjectHandle group) {
    // The insert comes last in the condition, so only indirect groups enter the seen set, and a
    // repeated group keeps the place where it was first met.
    if (OCIsGroup(group) && group.isIndirect() && seen.insert(group.getObjGen()).second) groups.push_back(group);
}

QPDFObjectHandle OCPropertiesOf(QPDF& q) {
    return q.getRoot().getKey("/OCProperties");
}

// The configurations: the default one first (null when missing), then those of /Configs.
std::vector<QPDFObjectHandle> OCConfigurations(QPDFObjectHandle properties) {
    std::vector<QPDFObjectHandle> out;
    if (!properties.isDictionary()) return out;
    // The default takes index 0 even when it is null, so that an index means the same to each
    // caller: 1 is the first item of /Configs. Callers must therefore test an entry with
    // isDictionary before they read it.
    out.push_back(properties.getKey("/D"));
    QPDFObjectHandle configs = properties.getKey("/Configs");
    if (configs.isArray())
        for (int i = 0; i < configs.getArrayNItems(); ++i) out.push_back(configs.getArrayItem(i));
    return out;
}

// The index is the one from OCConfigurations: 0 gives "default configuration" and 2 gives
// "configuration 2", the second item of /Configs.
std::string OCConfigurationName(size_t index) {
    return index == 0 ? std::string("default configuration") : "configuration " + std::to_string(index);
}

void OCOrderGroups(QPDFObjectHandle order, std::set<QPDFObjGen>& out, int depth) {
    // The depth limit ends the descent when an order array contains itself through a reference;
    // what lies deeper than 32 nested arrays is not collected.
    if (!order.isArray() || depth > 32) return;
    for (int i = 0; i < order.getArrayNItems(); ++i) {
        QPDFObjectHandle item = order.getArrayItem(i);
        // Arrays are tested before references, so a nested array is entered even when it is an
        // indirect object and its own number is not recorded. For [5 0 R [(Label) 6 0 R]] the set
        // becomes objects 5 and 6; the direct label string is passed by.
        if (item.isArray())
            OCOrderGroups(item, out, depth + 1);
        else if (item.isIndirect())
            out.insert(item.getObjGen());
    }
}

// Direct items are skipped because they have no object number to be compared by. Anything but an
// array gives an empty set, so callers can pass a missing entry.
std::set<QPDFObjGen> OCObjGens(QPDFObjectHandle array) {
    std::set<QPDFObjGen> out;
    if (array.isArray())
        for (int i = 0; i < array.getArrayNItems(); ++i)
            if (array.getArrayItem(i).isIndirect()) out.insert(array.getArrayItem(i).getObjGen());
    return out;
}

// The groups in use and the listed ones, in document order, each once; `used` is what
// GOVOptionalContentSupport::UsedOptionalContent gives for the document as it is.
std::vector<QPDFObjectHandle> OCAllGroups(QPDF& q, const std::vector<QPDFObjectHandle>& used) {
    std::vector<QPDFObjectHandle> groups;
    std::set<QPDFObjGen> seen;
    QPDFObjectHandle properties = OCPropertiesOf(q);
    QPDFObjectHandle listed = properties.isDictionary() ? properties.getKey("/OCGs") : QPDFObjectHandle();
    // Listed groups come first and groups found only in use follow. Repair appends missing groups
    // in this sequence, so the existing list keeps its order.
    if (listed.isArray())
        for (int i = 0; i < listed.getArrayNItems(); ++i) OCAddGroup(groups, seen, listed.getArrayItem(i));
    for (QPDFObjectHandle oc : used) OCAddGroup(groups, seen, oc);
    return groups;
}

std::vector<QPDFObjectHandle> OCAllGroups(QPDF& q) {
    return OCAllGroups(q, GOVOptionalContentSupport::UsedOptionalContent(q));
}

// Applies the state a usage dictionary gives a group for printing.
void OCApplyPrintState(QPDFObjectHandle group, std::set<QPDFObjGen>& off) {
    QPDFObjectHandle usage = OCIsGroup(group) ? group.getKey("/Usage") : QPDFObjectHandle();
    QPDFObjectHandle print = usage.isDictionary() ? usage.getKey("/Print") : QPDFObjectHandle();
    QPDFObjectHandle state = print.isDictionary() ? print.getKey("/PrintState") : QPDFObjectHandle();
    // A group without a print state, or with a name other than /ON or /OFF, keeps the state the
    // configuration gave it. A direct group has no number to store in the set.
    if (!state.isName() || !group.isIndirect()) return;
    if (state.getName() == "/ON") off.erase(group.getObjGen());
    if (state.getName() == "/OFF") off.insert(group.getObjGen());
}

}  // namespace

// GOVOptionalContentSupport -----------------------------------------------------------------

namespace {
struct UsedOptionalContentTag {};

std::vector<QPDFObjectHandle> ReadUsedOptionalContent(QPDF& q) {
    std::vector<QPDFObjectHandle> found;
    std::set<QPDFObjGen> visited;
    // Starting at the trailer limits the result to objects that can be reached; a group nothing
    // refers to is not found. The explicit stack keeps deeply nested files from exhausting the
    // call stack.
    std::vector<QPDFObjectHandle> stack{q.getTrailer()};
    // The catalog's number, looked up at the first indirect object met.
    bool rootKnown = false;
    QPDFObjGen root;
    size_t steps = 0;
    // The step count bounds the work on huge files. When it runs out, what was found up to then is
    // returned.
    while (!stack.empty() && ++steps < 5000000) {
        QPDFObjectHandle object = stack.back();
        stack.pop_back();
        // Pages and their parents refer to each other, so without this set the walk would go round
        // in circles. Direct objects need no entry, as they are reached only through the object
        // that holds them.
        if (object.isIndirect() && !visited.insert(object.getObjGen()).second) continue;
        if (object.isIndirect() && !rootKnown) {
            root = q.getRoot().getObjGen();
            rootKnown = true;
        }
        const bool catalog = object.isIndirect() && object.getObjGen() == root;
        if (object.isStream()) object = object.getDict();
        // The entries and items are taken in one copy each (the library's look-ups copy a
        // dictionary's keys, and look every item up again, per step).
        if (object.isDictionary()) {
            std::map<std::string, QPDFObjectHandle> entries = object.getDictAsMap();
            // As OCIsOptionalContent judges it, from the entries at hand.
            const auto type = entries.find("/Type");
            if (type != entries.end() && type->second.isName()) {
                const std::string name = type->second.getName();
                if (name == "/OCG" || name == "/OCMD") found.push_back(object);
            }
            for (auto& [key, value] : entries) {
                // The catalog's own list of groups is not followed, otherwise each listed group
                // would count as used. A group listed there is still found when a page's resources
                // or an annotation refer to it.
                if (catalog && key == "/OCProperties") continue;
                if (value.isDictionary() || value.isArray() || value.isStream()) stack.push_back(value);
            }
        } else if (object.isArray()) {
            std::vector<QPDFObjectHandle> items = object.getArrayAsVector();
            // Pushed from the back so that the items are popped in array order: [A B C] is pushed
            // as C, B, A and A is examined first, with all that lies below it, before B.
            for (auto item = items.rbegin(); item != items.rend(); ++item)
                if (item->isDictionary() || item->isArray() || item->isStream()) stack.push_back(*item);
        }
    }
    return found;
}
}  // namespace

// The steps of one unchanged stretch (the check, and the repair that asks first whether it
// has something to do) share one reading.
std::vector<QPDFObjectHandle> GOVOptionalContentSupport::UsedOptionalContent(QPDF& q) {
    return *GOVStretchMemo<std::vector<QPDFObjectHandle>, UsedOptionalContentTag>::Get(
        &q, [&] { return ReadUsedOptionalContent(q); });
}

// An unnamed group is reported by its number, such as "object 12". A direct group without a name
// has neither, and the result is an empty string.
std::string GOVOptionalContentSupport::GroupName(QPDFObjectHandle group) {
    QPDFObjectHandle name = group.isDictionary() ? group.getKey("/Name") : QPDFObjectHandle();
    std::string text = name.isString() ? name.getUTF8Value() : std::string();
    if (text.empty() && group.isIndirect()) text = "object " + std::to_string(group.getObjectID());
    return text;
}

// The requirements are bits, checked independently, and one requirement can yield several
// problems. Nothing in the document is changed, which lets the groups found once serve all the
// checks.
std::vector<GOVOptionalContentSupport::Problem> GOVOptionalContentSupport::FindProblems(QPDF& q, long requirements) {
    std::vector<Problem> out;
    QPDFObjectHandle properties = OCPropertiesOf(q);
    const bool hasProperties = properties.isDictionary();
    if ((requirements & kNoProperties) && hasProperties)
        out.push_back({kNoProperties, "the catalog has optional content properties"});
    std::vector<QPDFObjectHandle> used = UsedOptionalContent(q);
    if ((requirements & kNoGroupsUsed) && !used.empty()) {
        std::string names;
        // The count covers memberships too, while the names are those of groups only. Two groups A
        // and B with one membership give "3 optional content dictionaries in use (A, B)". The
        // length is tested before a name is added, so the last name is written whole and the text
        // can pass 200 characters.
        for (QPDFObjectHandle oc : used)
            if (OCIsGroup(oc) && names.size() < 200) names += (names.empty() ? "" : ", ") + GroupName(oc);
        out.push_back({kNoGroupsUsed, std::to_string(used.size()) + " optional content dictionaries in use" +
                                          (names.empty() ? std::string() : " (" + names + ")")});
    }
    std::vector<QPDFObjectHandle> configs = OCConfigurations(properties);
    if (requirements & kGroupsListed) {
        const std::set<QPDFObjGen> listed = OCObjGens(hasProperties ? properties.getKey("/OCGs") : QPDFObjectHandle());
        // Nothing changed since the groups in use were found.
        std::vector<QPDFObjectHandle> groups = OCAllGroups(q, used);
        for (QPDFObjectHandle group : groups)
            if (!listed.count(group.getObjGen()))
                out.push_back({kGroupsListed, "group " + GroupName(group) + " is not listed in OCGs"});
        for (size_t c = 0; c < configs.size(); ++c) {
            // A configuration without an /Order array is not reported, since it offers no order
            // from which a group could be missing. Repair passes by the same configurations.
            if (!configs[c].isDictionary() || !configs[c].getKey("/Order").isArray()) continue;
            std::set<QPDFObjGen> ordered;
            OCOrderGroups(configs[c].getKey("/Order"), ordered, 0);
            for (QPDFObjectHandle group : groups)
                if (!ordered.count(group.getObjGen()))
                    out.push_back({kGroupsListed, "group " + GroupName(group) + " is missing from the Order of the " +
                                                      OCConfigurationName(c)});
        }
    }
    // A default configuration is demanded only where there is optional content at all. With groups
    // in use but no properties the list of configurations is empty, which counts as having no
    // default.
    if ((requirements & kDefaultNamed) && (hasProperties || !used.empty())) {
        if (configs.empty() || !configs[0].isDictionary())
            out.push_back({kDefaultNamed, "no default configuration"});
        else if (!configs[0].getKey("/Name").isString())
            out.push_back({kDefaultNamed, "the default configuration has no name"});
    }
    // Starts at 1 because the default's name is the matter of kDefaultNamed. Items of /Configs
    // that are not dictionaries are passed over.
    for (size_t c = 1; c < configs.size() && (requirements & kConfigsNamed); ++c)
        if (configs[c].isDictionary() && !configs[c].getKey("/Name").isString())
            out.push_back({kConfigsNamed, "the " + OCConfigurationName(c) + " has no name"});
    // Each configuration's name is its own among all configurations of the file.
    if (requirements & kConfigsNamed) {
        // Maps each name to the first configuration that has it, the default included. For the
        // names A, B, A the third entry fails to insert, and configuration 2 is reported as having
        // the name of the default configuration. Comparing UTF-8 values makes equal names match
        // even if the strings are encoded differently.
        std::map<std::string, size_t> named;
        for (size_t c = 0; c < configs.size(); ++c) {
            QPDFObjectHandle name = configs[c].isDictionary() ? configs[c].getKey("/Name") : QPDFObjectHandle();
            if (!name.isString()) continue;
            auto [first, added] = named.emplace(name.getUTF8Value(), c);
            if (!added)
                out.push_back({kConfigsNamed, "the " + OCConfigurationName(c) + " has the name \"" +
                                                  name.getUTF8Value() + "\" of the " +
                                                  OCConfigurationName(first->second)});
        }
    }
    for (size_t c = 0; c < configs.size() && (requirements & kNoAutoState); ++c)
        if (configs[c].isDictionary() && configs[c].hasKey("/AS"))
            out.push_back({kNoAutoState, "the " + OCConfigurationName(c) + " changes states automatically (AS)"});
    return out;
}

// Carries out the repairs whose bits are set and returns one text per change made; an empty list
// means that nothing needed doing. The steps build on each other: properties first, then the group
// lists, then the default's name, then the names of the others.
std::vector<std::string> GOVOptionalContentSupport::Repair(QPDF& q, long repairs) {
    std::vector<std::string> done;
    QPDFObjectHandle properties = OCPropertiesOf(q);
    std::vector<QPDFObjectHandle> groups = OCAllGroups(q);
    if (!properties.isDictionary()) {
        // Only listing groups or naming the default can call for new properties. ChangesNothingIn
        // repeats this condition, so the two must be changed together.
        if (groups.empty() || !(repairs & (kListGroups | kNameDefault))) return done;
        // Groups in use without properties: the catalog gets them, with a default configuration.
        properties = QPDFObjectHandle::newDictionary();
        properties.replaceKey("/OCGs", QPDFObjectHandle::newArray());
        properties.replaceKey("/D", QPDFObjectHandle::newDictionary());
        q.getRoot().replaceKey("/OCProperties", properties);
        // Read back from the catalog so that the steps below edit the dictionary held there.
        properties = q.getRoot().getKey("/OCProperties");
        done.push_back("optional content properties added to the catalog");
    }
    if (repairs & kListGroups) {
        QPDFObjectHandle listed = properties.getKey("/OCGs");
        if (!listed.isArray()) {
            properties.replaceKey("/OCGs", QPDFObjectHandle::newArray());
            listed = properties.getKey("/OCGs");
        }
        // The set starts with the groups already listed and grows with each one appended, so no
        // group is added twice and existing entries stay where they are.
        std::set<QPDFObjGen> in = OCObjGens(listed);
        for (QPDFObjectHandle group : groups)
            if (in.insert(group.getObjGen()).second) {
                listed.appendItem(group);
                done.push_back("group " + GroupName(group) + " listed in OCGs");
            }
        std::vector<QPDFObjectHandle> configs = OCConfigurations(properties);
        for (size_t c = 0; c < configs.size(); ++c) {
            if (!configs[c].isDictionary()) continue;
            QPDFObjectHandle order = configs[c].getKey("/Order");
            if (!order.isArray()) continue;
            std::set<QPDFObjGen> ordered;
            OCOrderGroups(order, ordered, 0);
            // Missing groups go to the end of the top level, whatever the nesting. An order of [[5
            // 0 R] 6 0 R] that lacks group 7 becomes [[5 0 R] 6 0 R 7 0 R]. Groups found at a
            // deeper level count as present.
            for (QPDFObjectHandle group : groups)
                if (ordered.insert(group.getObjGen()).second) {
                    order.appendItem(group);
                    done.push_back("group " + GroupName(group) + " added to the Order of the " +
                                   OCConfigurationName(c));
                }
        }
    }
    if (repairs & kNameDefault) {
        QPDFObjectHandle d = properties.getKey("/D");
        if (!d.isDictionary()) {
            properties.replaceKey("/D", QPDFObjectHandle::newDictionary());
            d = properties.getKey("/D");
            done.push_back("default configuration added");
        }
        if (!d.getKey("/Name").isString()) {
            d.replaceKey("/Name", QPDFObjectHandle::newUnicodeString("Default"));
            done.push_back("default configuration named");
        }
    }
    // Read only now because the step above may have added or named the default, and its name has
    // to be known before the others are compared with it.
    std::vector<QPDFObjectHandle> configs = OCConfigurations(properties);
    if (repairs & kNameConfigs) {
        // Names already taken stay with the first configuration that has them; a
        // configuration without a name, or with one taken before, gets a new one.
        std::set<std::string> taken;
        // A first pass gathers the names of all configurations, so that a new name cannot clash
        // with one that comes later in the list.
        for (size_t c = 0; c < configs.size(); ++c) {
            QPDFObjectHandle name = configs[c].isDictionary() ? configs[c].getKey("/Name") : QPDFObjectHandle();
            if (name.isString()) taken.insert(name.getUTF8Value());
        }
        std::set<std::string> kept;
        for (size_t c = 0; c < configs.size(); ++c) {
            if (!configs[c].isDictionary()) continue;
            QPDFObjectHandle name = configs[c].getKey("/Name");
            if (name.isString() && kept.insert(name.getUTF8Value()).second) continue;
            if (c == 0 && !name.isString()) continue;  // the default's name is kNameDefault's
            // Suppose configuration 1 has no name and configuration 2 is already called
            // "Configuration 1". The first choice for configuration 1 is then taken, the loop
            // tries "Configuration 1 2", and configuration 2 keeps its name.
            std::string fresh = "Configuration " + std::to_string(c);
            for (int n = 2; taken.count(fresh); ++n)
                fresh = "Configuration " + std::to_string(c) + " " + std::to_string(n);
            taken.insert(fresh);
            kept.insert(fresh);
            configs[c].replaceKey("/Name", QPDFObjectHandle::newUnicodeString(fresh));
            done.push_back(OCConfigurationName(c) + (name.isString() ? " renamed" : " named"));
        }
    }
    for (size_t c = 0; c < configs.size() && (repairs & kRemoveAutoState); ++c)
        if (configs[c].isDictionary() && configs[c].hasKey("/AS")) {
            configs[c].removeKey("/AS");
            done.push_back("automatic state changes removed from the " + OCConfigurationName(c));
        }
    return done;
}

// Builds the set of groups that are off. Each early return leaves it empty, which makes every
// group visible: that is the result for kAllVisible and for a document without properties or a
// default configuration.
GOVOptionalContentSupport::Visibility::Visibility(QPDF& q, long view) {
    if (view == kAllVisible) return;
    QPDFObjectHandle properties = OCPropertiesOf(q);
    if (!properties.isDictionary()) return;
    QPDFObjectHandle d = properties.getKey("/D");
    if (!d.isDictionary()) return;
    QPDFObjectHandle base = d.getKey("/BaseState");
    // With base state /OFF the listed groups start off and /ON takes some out: groups 5, 6 and 7
    // with 6 in /ON leave 5 and 7 off. With any other base state, or none, only the groups in /OFF
    // are off.
    if (base.isName() && base.getName() == "/OFF") {
        fOff = OCObjGens(properties.getKey("/OCGs"));
        for (const QPDFObjGen& on : OCObjGens(d.getKey("/ON"))) fOff.erase(on);
    } else {
        fOff = OCObjGens(d.getKey("/OFF"));
    }
    if (view != kPrintView) return;
    // Printing applies the print states of the groups the print usage application names.
    QPDFObjectHandle as = d.getKey("/AS");
    // Entries for other events are ignored. They are applied in array order on top of the
    // configuration's states, so if two print entries name a group, its print state is simply
    // applied again with the same result.
    for (int i = 0; as.isArray() && i < as.getArrayNItems(); ++i) {
        QPDFObjectHandle app = as.getArrayItem(i);
        if (!app.isDictionary() || !app.getKey("/Event").isName() || app.getKey("/Event").getName() != "/Print")
            continue;
        QPDFObjectHandle ocgs = app.getKey("/OCGs");
        for (int g = 0; ocgs.isArray() && g < ocgs.getArrayNItems(); ++g) OCApplyPrintState(ocgs.getArrayItem(g), fOff);
    }
}

// Works out a visibility expression: an operator name followed by groups or nested arrays.
// Whatever cannot be understood, such as an empty array, an unknown operator or nesting beyond 32,
// counts as visible, so doubtful content is kept. With only group B off, [/And A [/Not B]]
// evaluates A as true and the inner part as true, and the result is true.
bool GOVOptionalContentSupport::Visibility::Evaluate(QPDFObjectHandle expression, int depth) const {
    if (depth > 32) return true;
    if (expression.isDictionary()) return IsVisible(expression);
    if (!expression.isArray() || expression.getArrayNItems() == 0 || !expression.getArrayItem(0).isName()) return true;
    const std::string op = expression.getArrayItem(0).getName();
    const int n = expression.getArrayNItems();
    // Only the first operand is looked at, and without an operand the result is true.
    if (op == "/Not") return n < 2 || !Evaluate(expression.getArrayItem(1), depth + 1);
    const bool isAnd = op == "/And";
    if (!isAnd && op != "/Or") return true;
    for (int i = 1; i < n; ++i) {
        const bool v = Evaluate(expression.getArrayItem(i), depth + 1);
        if (isAnd && !v) return false;
        if (!isAnd && v) return true;
    }
    // Reached when no operand settled the matter: /And has then seen only true operands, /Or only
    // false ones. An operator without operands gives true in both cases.
    return isAnd || n < 2;
}

// A group is visible unless its number is in the off set; a direct group has no number to look up
// and is visible. For a membership, an expression in /VE takes precedence over /OCGs and the
// policy. Values of any other type hide nothing.
bool GOVOptionalContentSupport::Visibility::IsVisible(QPDFObjectHandle oc) const {
    if (!oc.isDictionary()) return true;
    if (OCIsGroup(oc)) return !(oc.isIndirect() && fOff.count(oc.getObjGen()));
    if (!OCHasType(oc, "/OCMD")) return true;
    QPDFObjectHandle ve = oc.getKey("/VE");
    if (ve.isArray()) return Evaluate(ve, 0);
    QPDFObjectHandle ocgs = oc.getKey("/OCGs");
    std::vector<bool> states;
    if (ocgs.isDictionary()) states.push_back(IsVisible(ocgs));
    // Nulls and other items that are not groups have no say in the policy. If no state remains,
    // the membership hides nothing.
    for (int i = 0; ocgs.isArray() && i < ocgs.getArrayNItems(); ++i)
        if (OCIsGroup(ocgs.getArrayItem(i))) states.push_back(IsVisible(ocgs.getArrayItem(i)));
    if (states.empty()) return true;
    QPDFObjectHandle p = oc.getKey("/P");
    const std::string policy = p.isName() ? p.getName() : std::string("/AnyOn");
    const bool any = std::find(states.begin(), states.end(), true) != states.end();
    const bool all = std::find(states.begin(), states.end(), false) == states.end();
    // For one group on and one off, any is true and all is false: /AllOn gives hidden, /AnyOff
    // visible, /AllOff hidden and /AnyOn visible. A missing policy and an unknown name both end at
    // the last line, as /AnyOn.
    if (policy == "/AllOn") return all;
    if (policy == "/AnyOff") return !all;
    if (policy == "/AllOff") return !any;
    return any;
}

// Nested levels add up: one hidden level hides the object, and an object without levels is
// visible.
bool GOVOptionalContentSupport::Visibility::AllVisible(const std::vector<QPDFObjectHandle>& ocs) const {
    for (QPDFObjectHandle oc : ocs)
        if (!IsVisible(oc)) return false;
    return true;
}

// GOVChangeOptionalContent ------------------------------------------------------------------

GOVChangeOptionalContent::GOVChangeOptionalContent(int repairs)
    : GOVStandardFix(kGOVActionChangeOptionalContent, kStrTitleChangeOptionalContent), fRepairs(repairs) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangeOptionalContent, kStrOptionalContentRepaired, "Repair")

void GOVChangeOptionalContent::Visit(GODocument& document) {
    QPDF& q = document.GetGADoc().GetQPDF();
    std::vector<std::string> done;
    try {
        done = GOVOptionalContentSupport::Repair(q, fRepairs);
    } catch (const std::exception& e) {
        GrNamedValues values;
        GrSetNamedValue(values, "Reason", GrValue(GString(e.what())));
        LogFixFailure(kStrOptionalContentNotRepaired, values);
    }
    if (done.empty()) return;
    GOMarkChanged(&q);
    if (GOVRunScope* scope = GetRunScope()) scope->MarkChanged();
    // Each text from Repair becomes a log entry of its own, so one document can give several.
    for (const std::string& repair : done) {
        GrNamedValues values;
        GrSetNamedValue(values, "Repair", GrValue(GString(repair.c_str())));
        LogFix(values);
    }
}

bool GOVChangeOptionalContent::ChangesNothingIn(GODocument& document) const {
    // As Repair tells it: without properties, only groups in use make the repairs that add them.
    // A document that cannot be read so far may change.
    try {
        QPDF& q = document.GetGADoc().GetQPDF();
        // False means that the document may change, not that it will. With properties present no
        // further look is taken, even if Repair would then find nothing to do.
        if (OCPropertiesOf(q).isDictionary()) return false;
        return !(fRepairs & (GOVOptionalContentSupport::kListGroups | GOVOptionalContentSupport::kNameDefault)) ||
               OCAllGroups(q).empty();
    } catch (...) {
        return false;
    }
}

GOV_DEFINE_SETTINGS_TABLE(GOVChangeOptionalContent, GOVField<&GOVChangeOptionalContent::fRepairs>(1, "Repairs"))

// GOVChangeOCFlatten ------------------------------------------------------------------------

namespace {

using MarkedState = std::shared_ptr<const GOMarkedContentState>;
// Old levels (kept alive) and what they become without optional-content levels.
using StripMemo = std::map<const GOMarkedContentState*, std::pair<MarkedState, MarkedState>>;

// Rebuilds a chain of marked-content levels without those tagged OC, from the outermost level
// inwards. A chain that has none comes back as the same pointer, which lets RunPage detect a
// change by comparing pointers. The memo makes objects that shared a level before share its
// replacement too.
MarkedState OCWithoutOptionalContent(const MarkedState& state, StripMemo& memo, int depth = 0) {
    if (!state || depth > 256) return state;
    auto it = memo.find(state.get());
    if (it != memo.end()) return it->second.second;
    MarkedState parent = OCWithoutOptionalContent(state->parent, memo, depth + 1);
    MarkedState out;
    if (state->tag == "OC") {
        out = parent;
    } else if (parent == state->parent) {
        out = state;
    } else {
        // The level is copied because other objects may still point to the old one. For P, OC,
        // Span at depths 1, 2, 3, the copy of Span gets P as its parent and depth 2.
        auto copy = std::make_shared<GOMarkedContentState>(*state);
        copy->parent = parent;
        copy->depth = parent ? parent->depth + 1 : 1;
        out = copy;
    }
    // The old level is stored beside the result so that it stays allocated. If it were freed, a
    // new level could get the same address and be taken for it.
    memo[state.get()] = {state, out};
    return out;
}

bool OCRemoveKey(QPDFObjectHandle dict, const char* key) {
    if (!dict.isDictionary() || !dict.hasKey(key)) return false;
    dict.removeKey(key);
    return true;
}

}  // namespace

GOVChangeOCFlatten::GOVChangeOCFlatten(long view, bool removeEmptyForms)
    : GOVStandardFix(kGOVActionChangeOCFlatten, kStrTitleChangeOCFlatten),
      fView(view),
      fRemoveEmptyForms(removeEmptyForms) {}

// Clears what an earlier run worked out, so that the first page of the next run reads the optional
// content of its own document.
void GOVChangeOCFlatten::StartProcessing() {
    GOVStandardFix::StartProcessing();
    fReady = false;
    fHasOptionalContent = false;
    fVisibility = GOVOptionalContentSupport::Visibility();
}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangeOCFlatten, kStrOptionalContentFlattened, "Removed", "Unmarked")

void GOVChangeOCFlatten::RunPage(GOVRunScope& scope) {
    GODocument* document = scope.GetDocument();
    GOPage* page = scope.GetPage();
    if (!document || !page) return;
    QPDF& q = document->GetGADoc().GetQPDF();
    // Done once, at the first page, before anything is altered; later pages use the same states.
    // The flag is set ahead of the reading, so a failure is logged once, and with
    // fHasOptionalContent false the remaining pages and EndVisit do nothing.
    if (!fReady) {
        fReady = true;
        try {
            fHasOptionalContent =
                OCPropertiesOf(q).isDictionary() || !GOVOptionalContentSupport::UsedOptionalContent(q).empty();
            fVisibility = GOVOptionalContentSupport::Visibility(q, fView);
        } catch (const std::exception& e) {
            fHasOptionalContent = false;
            GrNamedValues values;
            GrSetNamedValue(values, "Reason", GrValue(GString(e.what())));
            LogFixFailure(kStrOptionalContentNotFlattened, values);
        }
    }
    if (!fHasOptionalContent) return;
    GOVScopeObjects& objects = scope.GetObjects();
    const GOVScopeExtent extent = objects.GetExtent();
    const GOVObjectSet selected = scope.GetState().GetCurrent();
    long removed = 0;
    long unmarked = 0;

    // Annotations of hidden groups go; the others lose their membership.
    std::set<long> hidden;
    // Hidden annotations are only noted here and removed together at the end, so the indexes stay
    // valid during the loop and while the content objects are handled.
    for (long i = 0; i < extent.numAnnotations; ++i) {
        if (!selected.ContainsAnnotation(i)) continue;
        GOAnnotation* annotation = objects.GetAnnotation(i);
        if (!annotation) continue;
        QPDFObjectHandle dict = annotation->GetDict().GetHandle();
        QPDFObjectHandle oc = dict.isDictionary() ? dict.getKey("/OC") : QPDFObjectHandle();
        if (!oc.isDictionary()) continue;
        // A visible annotation loses its /OC entry because the group it names is about to
        // disappear, and it should be shown from then on regardless of any state.
        if (fVisibility.IsVisible(oc)) {
            dict.removeKey("/OC");
            GOMarkChanged(dict);
            ++unmarked;
        } else {
            hidden.insert(i);
        }
    }

    // Content objects: ascending, in the numbering of the page as it was when the visitor
    // started; a removed form takes its content with it.
    StripMemo memo;
    long coveredUntil = -1;
    std::vector<GOFormContent*> touchedForms;
    for (long i = 0; i < extent.numContents; ++i) {
        if (i <= coveredUntil || !selected.ContainsContent(i)) continue;
        GOContentObject* object = objects.GetContentObject(i);
        if (!object || object->GetEnclosingAppearance()) continue;  // appearances follow their annotations
        GOContent* parent = object->GetParentContent();
        // One hidden level among those around the object is enough to remove it. Only objects that
        // pass this test go on to lose their marks below.
        if (!fVisibility.AllVisible(object->GetOptionalContent())) {
            std::vector<GOContentObject*> inner;
            if (auto* form = dynamic_cast<GOForm*>(object))
                if (form->GetContent()) GOVDocModelAccess::FlattenContent(*form->GetContent(), inner);
            // The form's content is counted before the removal, while it can still be reached. A
            // form at index 4 with 3 objects inside sets this to 7, so the loop goes on with index
            // 8 and does not treat the inner objects on their own.
            coveredUntil = i + long(inner.size());
            if (!scope.RemoveContentObject(i)) continue;
            ++removed;
            // Remembers the form that directly held the removed object, for the check for empty
            // forms after the loop.
            if (auto* fc = dynamic_cast<GOFormContent*>(parent)) touchedForms.push_back(fc);
            continue;
        }
        const MarkedState state = object->GetMarkedContentState();
        const MarkedState plain = OCWithoutOptionalContent(state, memo);
        bool changed = false;
        // A different pointer means that at least one optional content level was taken out of the
        // chain.
        if (plain != state) {
            object->SetMarkedContentState(plain);
            if (parent) parent->SetChanged(true);
            changed = true;
        }
        // The |= operator always evaluates its right side, so the /OC entry goes even if the marks
        // have already changed. An object that loses both still counts once as unmarked.
        if (auto* form = dynamic_cast<GOForm*>(object)) changed |= OCRemoveKey(form->GetStream().getDict(), "/OC");
        if (auto* image = dynamic_cast<GOImageInterface*>(object)) changed |= OCRemoveKey(image->GetImageDict(), "/OC");
        if (changed) {
            ++unmarked;
            scope.MarkChanged();
        }
    }
    if (fRemoveEmptyForms)
        for (GOFormContent* content : touchedForms) {
            // Judged after the loop, as a form may lose several objects on the way. Only forms
            // that lost an object directly are considered, so one that was empty from the start
            // stays. A form that can no longer be found gives a negative index and is skipped.
            if (content->GetCount() != 0 || !content->GetForm()) continue;
            const long at = objects.FindContentObject(content->GetForm());
            if (at >= 0 && scope.RemoveContentObject(at)) ++removed;
        }
    if (!hidden.empty()) removed += page->RemoveAnnotations(hidden);
    // A page on which nothing was removed or unmarked is neither marked as changed nor logged.
    if (removed == 0 && unmarked == 0) return;
    scope.MarkChanged();
    GOMarkChanged(&q);
    // The log entry stands for the whole page, with its totals, so the current object is set back
    // from single objects to the page.
    scope.SetCurrentObject(GOVObjectRef::Page(extent.pageIndex));
    GrNamedValues values;
    GrSetNamedValue(values, "Removed", GrValue(removed));
    GrSetNamedValue(values, "Unmarked", GrValue(unmarked));
    LogFix(values);
}

void GOVChangeOCFlatten::EndVisit(GODocument& document) {
    if (!fHasOptionalContent) return;
    // Cleared at once, so a second call without a new run returns immediately.
    fHasOptionalContent = false;
    QPDF& q = document.GetGADoc().GetQPDF();
    try {
        // Comes after the pages because their content has by then lost the marks that refer to
        // groups. With the properties gone, a viewer has no layers left to offer or to switch.
        q.getRoot().removeKey("/OCProperties");
        // What is left of the groups: their entries in the property lists and the memberships
        // of objects no page drew.
        for (QPDFObjectHandle object : q.getAllObjects()) {
            QPDFObjectHandle dict = object.isStream() ? object.getDict() : object;
            if (!dict.isDictionary()) continue;
            // The type of the value is checked, so an /OC entry that holds something other than a
            // group or membership is left alone.
            if (OCIsOptionalContent(dict.getKey("/OC"))) dict.removeKey("/OC");
            // Property lists: of a resource dictionary, or of the resources held in the object.
            for (QPDFObjectHandle holder : {dict, dict.getKey("/Resources")}) {
                QPDFObjectHandle properties = holder.isDictionary() ? holder.getKey("/Properties") : QPDFObjectHandle();
                if (!properties.isDictionary()) continue;
                // getKeys returns a set of its own, so removing entries does not disturb the loop.
                // Entries of other marked content, whose values are not optional content, stay.
                for (const std::string& key : properties.getKeys())
                    if (OCIsOptionalContent(properties.getKey(key))) properties.removeKey(key);
            }
        }
    } catch (const std::exception& e) {
        GrNamedValues values;
        GrSetNamedValue(values, "Reason", GrValue(GString(e.what())));
        LogFixFailure(kStrOptionalContentNotFlattened, values);
        return;
    }
    GOMarkChanged(&q);
    if (GOVRunScope* scope = GetRunScope()) scope->MarkChanged();
}

GOV_DEFINE_SETTINGS_TABLE(GOVChangeOCFlatten, GOVField<&GOVChangeOCFlatten::fView>(1, "View"),
                          GOVField<&GOVChangeOCFlatten::fRemoveEmptyForms>(2, "RemoveEmptyForms"))
