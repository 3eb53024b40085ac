#pragma once
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "GContainers.h"
#include "GString.h"
#include "GNonCopyable.h"
#include "GpetVisitorList.h"

class GmProfile;
class GOVTable;
class GpetProfileItem;
class GpetReadItems;
class GpetRestrictionSelection;
struct GpetVariableContext;

// Results of BuildVisitorTable.
enum GpetBuildResult : long {
    kGpetBuildOK = 0,
    kGpetBuildUnsupported = 1,        // the profile cannot be run by this build, or a list failed
    kGpetBuildWorkingCopyFailed = 3,  // the profile's variables could not be applied
    kGpetBuildBadVersion = 4,         // major version 0 or less, or above 4
};

// What the caller of a compilation already knows of the profile, so that the compilation
// does not work it out again. Facts that are not given are found out as always.
struct GpetCompileFacts {
    // The profile binds no variables (CollectProfileVariables finds none): applying their
    // values would change nothing, so the compilation reads the profile itself instead of
    // a copy of it. The compilation changes nothing in the profile it reads.
    bool withoutVariables = false;
    // IsProfileSupported(profile, false, true) of the profile as it is; taken only by a
    // compilation without variables (with values applied the working profile is another).
    std::optional<bool> supported;
    // Items the caller read from the profile as it is (IsProfileSupportedCollectingVariables):
    // a compilation without variables takes those of the categories read from there instead
    // of reading them again.
    GpetReadItems* readItems = nullptr;
};

// Compiles a profile of the item-based formats (major versions 3 and 4) into the visitor
// table of a run; majors 1 and 2 go to the builders of older profiles. See GpetProfileCompiler.
long BuildVisitorTable(GOVTable& table, GmProfile* profile, GpetVariableContext* context, GmProfile* outProfile,
                       const GpetCompileFacts& facts = GpetCompileFacts());

// One compilation of an item-based profile into one ordered visitor table:
//
//   colour-management fixes; embedded "Changes" lists per restriction; item fixes in the
//   execution order with their pre-selections; colour-management checks; item checks in the
//   execution order with their pre-selections; embedded "Checks" lists; final fixes; final
//   checks (both with fixing on only); a new selection of everything, the page and filter
//   informs; the general item's checks.
//
// The compiler works on a copy of the profile with the values of its variables applied (on
// the profile itself when the caller knows that it binds no variables).
// A pre-selection is emitted only when the (group, restriction) pair differs from the one
// emitted last into the same list, so consecutive items that share it get one selection.
class GpetProfileCompiler : GNonCopyable {
public:
    GpetProfileCompiler(GmProfile* profile, GpetVariableContext* context,
                        const GpetCompileFacts& facts = GpetCompileFacts());
    ~GpetProfileCompiler();

    long Build(GOVTable& table);
    // Appends the opening informs of every compiled run: a selection of all objects, then the
    // page and filter informs, both logging.
    static void AppendLoggedInforms(GOVTable& table);
    // Copies the compiled (working) profile, or the source when there is none, into out.
    bool CopyCompiledProfile(GmProfile& out);
    void GetItemMapEntry(long category, long typeId, GTable<GpetProfileItem*>& working,
                         GTable<GpetProfileItem*>& source) const;

    // Restrictions.
    // False when a restriction of the profile cannot be made ready (its restricting list is
    // missing, unusable, fails to become visitors or selects nothing).
    bool BuildRestrictionSelections();
    GString NameSavedSelection(GTable<GOVisitorBase*>& visitors);
    void ApplyRestrictionTo(long restrictionId, GpetVisitorList& list);

private:
    // The items of one (category, type) in the working profile and in the source profile.
    // A compilation that reads the source profile itself keeps the working items only: they
    // are the source's.
    struct ItemTables {
        GTable<GpetProfileItem*> working;
        GTable<GpetProfileItem*> source;
    };
    using ItemKey = std::pair<long, long>;

    bool PrepareWorkingProfile();
    bool ReadsSourceItself() const { return fWorkingProfile == fProfile; }
    // Which categories the compilation visits: those that are on, and colour management,
    // the general item and the restrictions always.
    void DecideCategories();
    // The items of the categories visited, of the types the compilation runs.
    void FillItemMap();
    void DeleteItemMap();
    long CompileItems(GOVTable& table);
    long AddInforms(GOVTable& table);
    // Embedded lists of a section for every restriction of category 113; false when a list failed.
    bool AddEmbeddedLists(long section, bool fixingEnabled, bool logFixes);

    // Whether an item of the category with that restriction takes part (false for a
    // restriction the category does not know).
    bool RestrictionTakesPart(long category, long restrictionId) const;
    // The ready selection of a restriction; null for -1. A missing one marks the
    // compilation failed.
    GpetRestrictionSelection* FindRestriction(long restrictionId);

    void AddItemFixes(long category, long type, bool fixingEnabled, bool logging);
    void AddItemChecks(long category, long type);
    void AddItemFinalFixes(long category, long type, bool fixingEnabled, bool logging);
    void AddItemFinalChecks(long category, long type, bool fixingEnabled);
    void ApplyItemReportOverrides(GpetVisitorList& list, GpetProfileItem& item, bool variablesUsed);

    enum class Run { kFix, kCheck, kFinalFix, kFinalCheck };
    void AddItemRun(Run run, long category, long type, bool logging);

    GmProfile* fProfile;
    std::unique_ptr<GmProfile> fWorkingCopy;
    GmProfile* fWorkingProfile = nullptr;
    GpetVariableContext* fVariableContext;
    GpetCompileFacts fFacts;
    long fLastCheckGroup = -1;
    long fLastCheckRestriction = -1;
    long fLastFixGroup = -1;
    long fLastFixRestriction = -1;
    std::map<long, std::unique_ptr<GpetRestrictionSelection>> fRestrictionSelections;
    long fSavedSelectionCount = 0;
    GpetVisitorList fFixList;
    GpetVisitorList fCheckList;
    GpetVisitorList fFinalFixList;
    GpetVisitorList fFinalCheckList;
    std::map<long, bool> fCategoryOn;
    std::map<ItemKey, ItemTables> fItemMap;
    // Set when an item or list names a restriction the compilation cannot honour.
    bool fRestrictionFailed = false;
};
