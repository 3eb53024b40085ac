/*
 * Builds small profiles for the compiler tests and turns the compiled visitor table back into text
 * labels that can be compared. The environment installs an item manager that creates TestItem
 * objects and registers labelled actions, so it must exist before a profile is filled or compiled.
 * TestProfile saves items, restrictions and action lists into the profile as dictionaries. During
 * compilation, test items look up their type in one shared behaviour map and append visitors
 * accordingly. Describe then converts the table, one label per visitor in table order.
 */
#include "CompilerTestSupport.h"

#include "GAArray.h"
#include "GOActionRegistry.h"
#include "GOVInformFilterFormatCompr.h"
#include "GOVReportContext.h"
#include "GOVSelectOperators.h"
#include "GOVSelectType.h"
#include "GOVTable.h"
#include "GOImage.h"
#include "GOText.h"
#include "GpetItemIdentities.h"
#include "GpetProfileItemManager.h"
#include "GpetRestriction.h"
#include "GpetVisitorList.h"

namespace {

std::string Num(long n) {
    return std::to_string(n);
}

// A creator is a plain function without arguments, so the type has to be part of the function
// itself. Hence one instance of the template per type.
template <long Type>
GpetProfileItem* CreateTestItem() {
    return new TestItem(Type);
}

// Creators for every type a test may use (a plain function per type).
template <long... Types>
struct CreatorTable {
    // The fold compares type with each entry of Types and keeps the matching function. It returns
    // null for a type that is not listed, so a new type must be added to AllCreators before a test
    // can register it.
    static GpetItemCreator Find(long type) {
        GpetItemCreator found = nullptr;
        ((type == Types ? (found = &CreateTestItem<Types>, 0) : 0), ...);
        return found;
    }
};
using AllCreators =
    CreatorTable<1, 2, 3, 5, 6, 7, 8, 9, 12, 34, 36, 37, 42, 43, 50, 51, 92, 95, 96, 101, 110, 119, 137, 140, 141, 144>;

// Stores just what the visitor saves of itself, so the caller keeps the visitor and may pass a
// temporary. Anything to be stored, such as the logging flag, has to be set before this call.
void SaveInto(const GOVisitorBase& visitor, GmActionList& list) {
    GADict dict = list.NewDict();
    GOVisitorSettings settings{GOPDFDict(dict)};
    visitor.Save(settings);
    list.AddActionDict(dict);
}

}  // namespace

// ---------------------------------------------------------------------------------------

TestItem::TestItem(long typeId)
    : GpetProfileItem(typeId, GpetFindItemIdentity(typeId) ? GpetFindItemIdentity(typeId)->titleStringId : 0, 0, true,
                      true) {}

// The map is shared by type because items are also created by the item manager, which passes
// nothing but the type. Changes therefore reach items that already exist. Indexing a type without
// an entry adds one with the default behaviour.
std::map<long, TestItemBehaviour>& TestItem::Behaviours() {
    static std::map<long, TestItemBehaviour> behaviours;
    return behaviours;
}

// Uses find rather than indexing, so that a lookup adds no entry. The fallback gives one check, no
// fix and group -1. The returned reference is valid only until the entry is cleared from the map.
static const TestItemBehaviour& BehaviourOf(long type) {
    static const TestItemBehaviour fallback;
    auto it = TestItem::Behaviours().find(type);
    return it == TestItem::Behaviours().end() ? fallback : it->second;
}

long TestItem::GetCheckSelectionGroup() const {
    return BehaviourOf(GetID()).checkGroup;
}
long TestItem::GetFixSelectionGroup() const {
    return BehaviourOf(GetID()).fixGroup;
}

// The profile is asked about fixing only if the behaviour wants it. Two checks of type 42 are
// labelled C42 and C42.2; with fixing on and checkAsksFixing set they become C42+fixing and
// C42.2+fixing.
void TestItem::CreateCheckVisitors(GmProfile* profile, GpetVisitorList& list) {
    const TestItemBehaviour& behaviour = BehaviourOf(GetID());
    const std::string fixing = behaviour.checkAsksFixing && IsFixingEnabled(profile) ? "+fixing" : "";
    for (int i = 0; i < behaviour.checks; ++i)
        VisitorListAppendCheck(list, new LabelledCheck(GetID(), "C" + Num(GetID()) + (i ? "." + Num(i + 1) : "") + fixing,
                                                       behaviour.logs));
}

void TestItem::CreateFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    const TestItemBehaviour& behaviour = BehaviourOf(GetID());
    for (int i = 0; i < behaviour.fixes; ++i) {
        // A settings fix goes into the list by its own append function and does not take the
        // logging argument, whereas a normal fix does. Several fixes of one type share the same
        // label, without a number.
        if (behaviour.settingsFix) {
            VisitorListAppendSettings(list, new LabelledSettings(GetID(), "S" + Num(GetID())));
        } else {
            auto* fix = new LabelledFix(GetID(), "F" + Num(GetID()));
            fix->SetLogging(logging);
            VisitorListAppendChange(list, fix);
        }
    }
}

// Depends on the finalFix flag alone, so a type with fixes set to 0 can still have a final fix.
void TestItem::CreateFinalFixVisitors(GmProfile*, bool logging, GpetVisitorList& list) {
    if (!BehaviourOf(GetID()).finalFix) return;
    auto* fix = new LabelledFix(GetID(), "FF" + Num(GetID()));
    fix->SetLogging(logging);
    VisitorListAppendChange(list, fix);
}

void TestItem::CreateFinalCheckVisitors(GmProfile*, GpetVisitorList& list) {
    if (BehaviourOf(GetID()).finalCheck) VisitorListAppendCheck(list, new LabelledCheck(GetID(), "FC" + Num(GetID())));
}

// A general item with nothing else set leaves fixing and fix logging off. AddItem calls this
// before it applies its own parameters, which therefore replace these values.
void TestItem::SetDefaults() {
    if (GetID() == kGpetItemGeneral) {
        SetParameter(kGpetParamFixingEnabled, GValue(false));
        SetParameter(kGpetParamLogFixes, GValue(false));
    }
}

void TestItem::WriteParameters(GOPDFDict& dict) {
    for (const auto& entry : GetParameters()) {
        // The severity is kept out of this generic path. Values that are not a bool, long or
        // string are passed over without an error.
        if (entry.first == kGpetKeySeverity) continue;
        switch (entry.second.GetType()) {
            case GValue::kBool:
                dict.PutBoolean(entry.first, entry.second.GetBool());
                break;
            case GValue::kLong:
                dict.PutInteger(entry.first, static_cast<long>(entry.second.GetLong()));
                break;
            case GValue::kString:
                dict.PutText(entry.first, entry.second.GetString());
                break;
            default:
                break;
        }
    }
}

void TestItem::ReadParameters(const GOPDFDict& dict) {
    for (const GName& name : dict.GetKeys()) {
        long key = 0;
        // Keys that are not numbers, and those from kGpetKeyTypeID upwards, are not parameters of
        // the item and must not be read as such.
        if (!GAKey::ToInt(name, key) || key >= kGpetKeyTypeID) continue;
        GAObject value = dict.Get(key);
        // Tested before the simple types because a dictionary is read as an ICC profile entry from
        // the parent dictionary and its key, not stored as a plain value.
        if (value.IsDict()) {
            ReadICCProfile(dict, key);  // an ICC entry
            continue;
        }
        if (value.IsBoolean())
            SetParameter(key, GValue(value.GetBoolean()));
        else if (value.IsInteger())
            SetParameter(key, GValue(value.GetInteger()));
        else if (value.IsString())
            SetParameter(key, GValue(value.GetText()));
    }
}

// ---------------------------------------------------------------------------------------

CompilerTestEnvironment::CompilerTestEnvironment(const std::vector<long>& itemTypes) {
    SetProfileItemManager(nullptr);
    auto* manager = new GpetProfileItemManager();
    // The classes are registered before the manager is installed. Each type must be known to
    // AllCreators, otherwise a null creator is registered.
    for (long type : itemTypes) manager->RegisterItemClass(type, AllCreators::Find(type));
    SetProfileItemManager(manager);
    // Drops behaviours left from earlier use, so tests have to set theirs after constructing the
    // environment.
    TestItem::Behaviours().clear();
    GOActionRegistry::AddVisitor(new LabelledCheck(kTestActionCheck, "LC"));
    GOActionRegistry::AddVisitor(new LabelledFix(kTestActionFix, "LF"));
    GOActionRegistry::AddVisitor(new LabelledSettings(kTestActionSettings, "LS"));
    GOActionRegistry::AddVisitor(new LabelledInform(kTestActionInform, "LI"));
    GOActionRegistry::AddVisitor(new LabelledSelect(kTestActionSelect, "LSel"));
}

CompilerTestEnvironment::~CompilerTestEnvironment() {
    // Must list the same ids that the constructor registers; an action added there needs its id
    // here too.
    for (long id : {kTestActionCheck, kTestActionFix, kTestActionSettings, kTestActionInform, kTestActionSelect})
        GOActionRegistry::RemoveVisitor(id);
    TestItem::Behaviours().clear();
    SetProfileItemManager(nullptr);
}

// ---------------------------------------------------------------------------------------

TestProfile::TestProfile(long major, long minor) {
    fProfile.SetVersion(major, minor);
}

// The parameters are applied after the defaults so that they win. The category is turned on as a
// side effect, so a test that wants it off has to do that afterwards. The current number of items
// serves as the index: with two items present the new one goes to index 2, at the end.
GADict TestProfile::AddItem(long typeId, long restriction, const std::vector<std::pair<long, GValue>>& params) {
    TestItem item(typeId);
    item.SetDefaults();
    item.SetRestrictionID(restriction);
    for (const auto& param : params) item.SetParameter(param.first, param.second);
    GOVisitorSettings settings{GOPDFDict(fProfile.GetDoc())};
    item.Save(settings);
    const long category = GpetGetItemCategory(typeId);
    fProfile.SetCategoryState(category, true);
    GAArray items = fProfile.GetProblemsInCategory(category, true);
    fProfile.PutProblemsInCategory(category, static_cast<long>(items.GetSize()), settings.GetDict());
    return settings.GetDict();
}

void TestProfile::AddGeneral(bool fixing, bool logFixes) {
    AddItem(kGpetItemGeneral, -1, {{kGpetParamFixingEnabled, GValue(fixing)}, {kGpetParamLogFixes, GValue(logFixes)}});
}

void TestProfile::AddRestriction(long category, long id, bool enabled) {
    fProfile.SetCategoryRestrictionEnabled(category, id, enabled);
}

void TestProfile::UseRestriction(long category, long id, bool enabled) {
    // Id -1 is enabled whatever the caller passes for id, so that items without a restriction
    // still take part.
    AddRestriction(category, -1, true);
    AddRestriction(category, id, enabled);
}

long TestProfile::AddRestrictionItem(long id, const GString& name, long selections, bool save) {
    GmActionList list;
    list.SetName(name);
    for (long i = 0; i < selections; ++i) {
        SaveInto(LabelledSelect(kTestActionSelect, "LSel"), list);
    }
    // The count before inserting is the index the new list gets, 0 for the first one. The
    // restriction item finds its list through this index, so the list is inserted first.
    const long index = fProfile.GetNumberOfActionLists(2);
    fProfile.InsertActionList(2, index, -1, list);

    GpetRestriction restriction;
    restriction.SetDefaults();
    restriction.SetRestrictionID(id);
    restriction.SetName(name);
    restriction.SetActionListIndex(index);
    restriction.SetSaveSelection(save);
    GOVisitorSettings settings{GOPDFDict(fProfile.GetDoc())};
    restriction.Save(settings);
    GAArray items = fProfile.GetProblemsInCategory(kGpetCategoryRestrictions, true);
    fProfile.PutProblemsInCategory(kGpetCategoryRestrictions, static_cast<long>(items.GetSize()), settings.GetDict());
    return index;
}

void TestProfile::AddEmbeddedList(long section, const std::vector<long>& actions, long restriction, bool enabled,
                                  bool actionLogging) {
    GmActionList list;
    list.SetName(GString("Embedded"));
    for (long id : actions) {
        // The returned visitor is owned here and freed after each turn; the list keeps just its
        // saved settings. The id must be one the environment registered, since the result is used
        // at once.
        std::unique_ptr<GOVisitorBase> visitor(GOActionRegistry::GetActionWithID(id));
        visitor->SetLogging(actionLogging);
        SaveInto(*visitor, list);
    }
    const long index = fProfile.GetNumberOfActionLists(section);
    fProfile.InsertActionList(section, index, restriction, list);
    // The list can be switched only once it is inserted, as the call addresses it by section and
    // index. The category is turned on even for a disabled list.
    fProfile.EnableActionList(section, index, enabled);
    fProfile.SetCategoryState(kGpetCategoryEmbeddedLists, true);
}

// ---------------------------------------------------------------------------------------

std::string DescribeVisitor(const GOVisitorBase& visitor) {
    if (auto* v = dynamic_cast<const LabelledCheck*>(&visitor)) return v->GetLabel();
    if (auto* v = dynamic_cast<const LabelledFix*>(&visitor)) return v->GetLabel();
    if (auto* v = dynamic_cast<const LabelledSettings*>(&visitor)) return v->GetLabel();
    if (auto* v = dynamic_cast<const LabelledInform*>(&visitor)) return v->GetLabel();
    if (auto* v = dynamic_cast<const LabelledSelect*>(&visitor)) return v->GetLabel();
    if (dynamic_cast<const GOVInformPages*>(&visitor)) return "InformPages";
    if (dynamic_cast<const GOVInformFilterFormatCompr*>(&visitor)) return "InformFilters";
    if (auto* v = dynamic_cast<const GOVSelectOperator*>(&visitor)) return "Op" + Num(v->GetOperation());
    if (auto* v = dynamic_cast<const GOVSelectOperatorRoll*>(&visitor))
        return "Roll" + Num(v->GetCount()) + "," + Num(v->GetShift());
    if (auto* v = dynamic_cast<const GOVSelectSave*>(&visitor)) return "Save:" + v->GetSelectionName().GetUTF8();
    if (auto* v = dynamic_cast<const GOVSelectRestore*>(&visitor)) return "Restore:" + v->GetSelectionName().GetUTF8();
    if (auto* v = dynamic_cast<const GOVSetReportContext*>(&visitor)) return "Ctx:" + v->GetContextName().GetUTF8();
    if (dynamic_cast<const GOVResetReportContext*>(&visitor)) return "EndCtx";
    if (auto* v = dynamic_cast<const GOVSelectType*>(&visitor)) {
        // Compares the whole type value, so a selection of text together with another type is
        // reported as TypeOther and not as TypeText.
        if (v->GetSelectedTypes() == GOText::GetClassType()) return "TypeText";
        if (v->GetSelectedTypes() == GOTextBase::GetClassType()) return "TypeTextBase";
        if (v->GetSelectedTypes() == GOImageInterface::GetClassType()) return "TypeImage";
        return "TypeOther";
    }
    return "?" + Num(visitor.GetID());
}

// Keeps the order and gives one label per visitor. Tests rely on this when they find an index by
// label and then read the visitor at the same index.
std::vector<std::string> Describe(const GTable<GOVisitorBase*>& visitors) {
    std::vector<std::string> out;
    for (const GOVisitorBase* visitor : visitors) out.push_back(DescribeVisitor(*visitor));
    return out;
}

std::vector<std::string> Describe(const GOVTable& table) {
    return Describe(table.GetVisitors());
}
