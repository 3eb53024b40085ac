#pragma once
#include <memory>

#include "GContainers.h"
#include "GName.h"
#include "GOVObjectSet.h"
#include "GOVisitorIdentity.h"
#include "GOVisitorLogging.h"
#include "GString.h"
#include "GValue.h"
#include "GrValue.h"

class GODocument;
class GOPage;
class GOAnnotation;
class GOContentObject;
class GOText;
class GOClipText;
class GOPath;
class GOClipPath;
class GOImageInterface;
class GOForm;
class GOShading;
class GOTextClippingGroup;
class GOPDFDict;
class GOVisitorSettings;
class GOVariableAttributesDict;
class GOVRunScope;
class GOVSettingsTable;
class GrReportCustomiser;
class GrLoggedValues;
class GrRecordConfiguration;

// Marks a visitor whose findings are the fixes it made: the constructor that takes it reports
// them in the category "Fix" with no warning level, as every change and removal does.
struct GOVFixFindings {
    explicit constexpr GOVFixFindings() = default;
};
inline constexpr GOVFixFindings kGOVFixFindings{};

// Data that several visitors of one table share (set by whoever builds the table).
class GOVisitorSharedData {
public:
    virtual ~GOVisitorSharedData() = default;
};

// The versions of a visitor's stored settings, oldest first (key 100005 of its dictionary).
using XGVersionTable = GTable<long>;

// The base of every visitor of the object tools.
//
// A visitor is one step of a visitor table (GOVTable): a selection, a check, a change (fix),
// a removal, an inform or a settings step. Its type (GetType) tells the run and the profile
// compiler which family it belongs to:
//   1 change, 2 check, 3 inform, 4 select, 5 add (puts new objects or pages into the
//   document), 6 remove, 7 other document-changing steps of the system (add, update, join),
//   8 cosmetic (arranges action lists for display, never runs), 9 settings (report contexts,
//   colour-management and other run settings).
//
// Stored settings. A visitor keeps its settings in a dictionary of integer keys
// (GOVisitorSettings: the dictionary and the repository it is read and written with):
//   100000 the action id (GetID), 100005 the version table (array of integers, the last one
//   the version that wrote the settings), 100002 the warning level, 100003 sign-off allowed,
//   100006 logging on, 100008 the variable attributes (GOVariableAttributesDict's object form),
//   100009 the report customiser's overrides; the visitor's own keys (SaveSelf/LoadSelf)
//   come after these.
//
// Attributes. Every setting that a variable may supply is an attribute: a name and a typed
// GValue. InitializeAttributes adds them from the visitor's fields (the constructor calls it
// through Reinitialize on first use), ReinitializeAttributes sets them again from the fields,
// and UpdateSelf reads them back into the fields after SetAttribute changed them.
//
// Settings table. A visitor declares its settings once, as a GOVSettingsTable that it names
// in GetSettingsTable (GOVSettingsTable.h): each row a field, its key and its attribute. The
// defaults of InitializeAttributes, UpdateSelf, SaveSelf and LoadSelf are driven by that
// table; a visitor with settings of other shapes overrides them and may call these defaults
// for the rows it has.
//
// Processing. The actor (GOVActor.h) runs a table; for every visitor in order it calls
// StartProcessing, StartLogging and Visit(GODocument&), then, page by page, Visit(GOPage&),
// the selected annotations and content objects, EndVisit(GOPage&), and at the end
// EndVisit(GODocument&), StopLogging and StopProcessing. Which objects the visitor sees is
// decided by the selection in force (GOVSelectionState.h): the document-level Visit and
// EndVisit run when the document is selected, the page-level ones when the page is.
class GOVisitorBase : public GOVisitorIdentity, public GOVisitorDefaultLogging {
public:
    enum Type : long {
        kChange = 1,
        kCheck = 2,
        kInform = 3,
        kSelect = 4,
        kAdd = 5,
        kRemove = 6,
        kOtherChange = 7,
        kCosmetic = 8,
        kSettings = 9,
    };

    // How the run may schedule a visitor (see GOVActor.h).
    enum RunKind : long {
        kPageByPage = 0,     // works page by page; joins the page-major segments
        kWholeDocument = 1,  // needs the whole document or changes the page structure: a barrier
    };

    // Keys of the stored settings that every visitor writes.
    enum SettingsKey : long {
        kKeyActionID = 100000,
        kKeyFallbackKind = 100001,
        kKeyWarningLevel = 100002,
        kKeyAllowSignOff = 100003,
        kKeyVersions = 100005,
        kKeyLogging = 100006,
        kKeyVariableAttributes = 100008,
        kKeyReportOverrides = 100009,
    };

    GOVisitorBase(long id, long version = 1, long titleStringID = 0, long descriptionStringID = 0);
    // A visitor whose findings are fixes (category "Fix", warning level none).
    GOVisitorBase(long id, long version, long titleStringID, GOVFixFindings);
    GOVisitorBase(const GOVisitorBase& other);
    GOVisitorBase& operator=(const GOVisitorBase&) = delete;
    ~GOVisitorBase() override;

    virtual long GetType() const = 0;
    // A new visitor equal to this one: settings, attributes, variable attributes, report
    // customiser and logging settings. Run state is not copied.
    virtual GOVisitorBase* CreateClone() const = 0;
    // Appends the visitors this one stands for to the table (a clone of itself by default;
    // compound visitors append their parts).
    virtual void Expand(GTable<GOVisitorBase*>& table) const;
    virtual RunKind GetRunKind() const { return kPageByPage; }

    // Identity.
    long GetID() const override { return fID; }
    void SetID(long id) override { fID = id; }
    long GetVersion() const override { return fVersion; }
    void GetTitle(GString& title) const override;
    void GetDescription(GString& description) const override;
    GString GetTitle() const {
        GString t;
        GetTitle(t);
        return t;
    }
    long GetLatestReadableVersion(const GOPDFDict& dict) const override;
    // Reads the version table; false when the dictionary holds one that cannot be read.
    // A dictionary without versions gives an empty table and true.
    virtual bool GetVersionsFromDict(const GOPDFDict& dict, XGVersionTable& versions) const;

    // Stored settings.
    void Save(GOVisitorSettings& settings) const override;
    void Load(const GOVisitorSettings& settings) override;

    // Attributes.
    bool HasAttribute(const GName& name) const;
    // The current value (a null GValue when the visitor has no such attribute).
    GValue GetAttribute(const GName& name) const;
    // Sets an existing attribute; false when the visitor has none of that name or the value's
    // type is not the attribute's type (numbers convert between long and double).
    bool SetAttribute(const GName& name, const GValue& value);
    const GDict<GName, GValue>& GetAttributes() const;
    virtual void ReinitializeAttributes();
    // Reads the attributes back into the fields of the settings table.
    virtual void UpdateSelf();

    // Variable attributes: attribute names bound to variables (null when none).
    GOVariableAttributesDict* GetVariableAttributes() const { return fVariableAttributes.get(); }
    GOVariableAttributesDict* GetOrCreateVariableAttributes();
    void SetVariableAttributes(const GOVariableAttributesDict* attributes);

    // The report customiser: message overrides of the findings this visitor makes
    // (GetReportCustomiser of the logging part; null until GOCustomiseRDBMessagesTool gives
    // the visitor one). The visitor owns it; clones get their own copy.
    GrReportCustomiser* GetOrCreateReportCustomiser();

    void SetSharedData(GOVisitorSharedData* data) { fSharedData = data; }
    GOVisitorSharedData* GetSharedData() const { return fSharedData; }

    // Select visitors: how many sets the visitor takes off the selection stack (-1: all);
    // it pushes one. Other visitors leave the stack alone and answer 0.
    virtual long GetRemovedPreviousSelections() const { return 0; }
    virtual long GetUsedPreviousSelections() const { return 0; }

    // Grouping of findings and editing zones, as the certification reads them.
    void SetAllowedGrouping(long grouping) { fAllowedGrouping = grouping; }
    long GetAllowedGrouping() const { return fAllowedGrouping; }
    void SetEditingZones(long zones) { fEditingZones = zones; }
    long GetEditingZones() const { return fEditingZones; }
    virtual long GetNeededDocPermissions() const { return 0; }
    virtual bool CanDoEditLogging() const { return GetType() == kChange || GetType() == kRemove; }

    // Processing (see above). The defaults do nothing.
    virtual void StartProcessing() {}
    virtual void StopProcessing() {}
    virtual void Visit(GODocument& document) {}
    virtual void EndVisit(GODocument& document) {}
    virtual void Visit(GOPage& page) {}
    virtual void EndVisit(GOPage& page) {}
    virtual void Visit(GOAnnotation& annotation) {}
    // A selected content object of the current page. The default hands the object to the
    // overload of its class below (which do nothing unless a visitor overrides them).
    virtual void Visit(GOContentObject& object);
    virtual void Visit(GOText& text) {}
    virtual void Visit(GOClipText& text) {}
    virtual void Visit(GOPath& path) {}
    virtual void Visit(GOClipPath& path) {}
    virtual void Visit(GOImageInterface& image) {}
    virtual void Visit(GOForm& form) {}
    virtual void Visit(GOShading& shading) {}
    virtual void Visit(GOTextClippingGroup& group) {}
    // Whether the visitor wants to see content objects and annotations at all (the run
    // skips parsing for tables whose visitors need no content).
    virtual bool WantsContent() const { return false; }
    virtual bool WantsAnnotations() const { return false; }
    // Whether the visitor, wanting content, can tell from the page's objects alone (without
    // its content being read) that it would select, visit and change none of the page's
    // content objects, whatever the selection in force. The run may then leave the page's
    // content unread in a segment whose other steps need none of it either (GOVActor.h).
    virtual bool SeesNoContentOn(const GOPage& page) const { return false; }
    // Whether the step, told that the run reads every page's content as it stands at its turn
    // (GOVRunScope::PagesReadAsTheyAreNow), leaves reading it to the run and judges the run's
    // readings when the segment ends: the run then reads every page in that segment.
    virtual bool JudgesTheRunsReadings() const { return false; }
    // Whether the visitor changes nothing a page's content is read from (pages and the page
    // tree, resources, content streams, fonts, annotations and their appearances, the
    // interactive form's default resources): only document-level entries such as the
    // document information dictionary and the document's XMP packet. Content read before
    // its pass still holds after it.
    virtual bool ChangesNoPageContent() const { return false; }
    // Whether the visitor changes only how streams are stored (their filters, the bytes
    // stored and their lengths), never what they decode to, nor any other entry or object:
    // content read before its pass reads the same after it.
    virtual bool ChangesOnlyStreamEncodings() const { return false; }
    // Whether the visitor, a step that may change the document, can tell from the document as
    // it stands before its segment that it will change nothing in it (what it would change is
    // not there). The run then counts it as no change for that segment (GOVActor.h).
    virtual bool ChangesNothingIn(GODocument& document) const { return false; }
    // Whether the visitor changes the document only through the content objects of the pages
    // it works on, which the run writes back when it closes such a page: until the run writes
    // a page back, nothing changed.
    virtual bool ChangesOnlyPageContent() const { return false; }

    // The run steps the actor calls (see GOVActor.h). For action visitors: RunDocumentStart
    // calls Visit(GODocument&) when the document is selected; RunPage calls Visit(GOPage&)
    // and EndVisit(GOPage&) around the selected annotations and content objects when the
    // page is selected, and visits selected objects of an unselected page alone;
    // RunDocumentEnd always calls EndVisit(GODocument&) (aggregate checks report there).
    // Select and settings visitors override them to work on the scope's selection state.
    virtual void RunDocumentStart(GOVRunScope& scope);
    virtual void RunPage(GOVRunScope& scope);
    virtual void RunDocumentEnd(GOVRunScope& scope);

    // Logs a finding for the object being visited (document, page, annotation or content
    // object, with its page and bounding box) into the given configuration (null: the
    // default one). Returns the occurrence, or null when the visitor does not log.
    GrLoggedValues* LogCurrentObject(const GrNamedValues& values = GrNamedValues(),
                                     GrRecordConfiguration* configuration = nullptr);

    // The run this visitor is part of, while it runs (null otherwise).
    GOVRunScope* GetRunScope() const { return fRunScope; }
    void SetRunScope(GOVRunScope* scope) { fRunScope = scope; }

protected:
    // Adds an attribute with its declared type (InitializeAttributes of the subclasses).
    void AddAttribute(const GName& name, const GValue& value);
    // Sets an attribute's value from a field without type checks.
    void PutAttribute(const GName& name, const GValue& value);
    // Subclasses add their attributes here; called once, lazily. The default adds those of
    // the settings table.
    virtual void InitializeAttributes();
    void EnsureAttributes() const;

    // The subclass's own settings; the defaults write and read the settings table.
    virtual void SaveSelf(GOVisitorSettings& settings) const;
    virtual void LoadSelf(const GOVisitorSettings& settings);

    // The visitor's settings, declared once (null: none).
    virtual const GOVSettingsTable* GetSettingsTable() const { return nullptr; }

private:
    friend class GOVSettingsTable;

    long fID;
    long fVersion;
    long fTitleStringID;
    long fDescriptionStringID;
    long fAllowedGrouping = 1;
    long fEditingZones = 0;
    mutable bool fAttributesReady = false;
    mutable GDict<GName, GValue> fAttributes;
    std::unique_ptr<GOVariableAttributesDict> fVariableAttributes;
    std::unique_ptr<GrReportCustomiser> fCustomiser;
    GOVisitorSharedData* fSharedData = nullptr;
    GOVRunScope* fRunScope = nullptr;
};

// Gives a visitor a report customiser (made on first use) so that profile items can put
// their message overrides into it.
class GOCustomiseRDBMessagesTool {
public:
    explicit GOCustomiseRDBMessagesTool(GOVisitorBase& visitor) : fCustomiser(visitor.GetOrCreateReportCustomiser()) {}
    GrReportCustomiser* GetCustomiser() const { return fCustomiser; }

private:
    GrReportCustomiser* fCustomiser;
};

// CreateClone for a class that is copyable: GOV_DECLARE_CLONE(GOVCheckFoo) inside the class.
#define GOV_DECLARE_CLONE(ClassName)              \
    GOVisitorBase* CreateClone() const override { \
        return new ClassName(*this);              \
    }

// The overrides every configured visitor of the check, fix and inform families declares:
// CreateClone (as GOV_DECLARE_CLONE), LogConfiguration and, protected, GetSettingsTable.
// Write GOV_DECLARE_LOGGING_VISITOR(GOVCheckFoo) among the public declarations; the
// declarations after it are public again.
#define GOV_DECLARE_LOGGING_VISITOR(ClassName)                 \
    GOV_DECLARE_CLONE(ClassName)                               \
    void LogConfiguration() override;                          \
                                                               \
protected:                                                     \
    const GOVSettingsTable* GetSettingsTable() const override; \
                                                               \
public:

// The overrides every configured visitor of the select family (and any other visitor that
// makes no logging configurations of its own) declares: CreateClone (as GOV_DECLARE_CLONE)
// and, protected, GetSettingsTable. Write GOV_DECLARE_SETTINGS_VISITOR(GOVSelectFoo) among
// the public declarations; the declarations after it are public again.
#define GOV_DECLARE_SETTINGS_VISITOR(ClassName)                \
    GOV_DECLARE_CLONE(ClassName)                               \
                                                               \
protected:                                                     \
    const GOVSettingsTable* GetSettingsTable() const override; \
                                                               \
public:
