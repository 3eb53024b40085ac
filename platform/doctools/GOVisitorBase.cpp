#include "GOVisitorBase.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>

#include "GException.h"
#include "GOAnnotation.h"
#include "GOContent.h"
#include "GOContentWriter.h"
#include "GODocument.h"
#include "GOForm.h"
#include "GOPage.h"
#include "GOPageSignature.h"
#include "GOVRunScope.h"
#include "GOVSettingsTable.h"
#include "GOVariableAttributes.h"
#include "GStringPool.h"
#include "GrLoggedValues.h"
#include "GrReportCategory.h"
#include "GrReportCustomiser.h"
#include "GrObjectID.h"
#include "GrReportDatabase.h"

GOVisitorBase::GOVisitorBase(long id, long version, long titleStringID, long descriptionStringID)
    : fID(id), fVersion(version), fTitleStringID(titleStringID), fDescriptionStringID(descriptionStringID) {}

GOVisitorBase::GOVisitorBase(long id, long version, long titleStringID, GOVFixFindings)
    : GOVisitorBase(id, version, titleStringID) {
    SetReportCategory(GrReportCategory::eFix);
    SetWarningLevel(GrWarningLevel::eNone);
}

GOVisitorBase::GOVisitorBase(const GOVisitorBase& other)
    : GOVisitorIdentity(other),
      GOVisitorDefaultLogging(other),
      fID(other.fID),
      fVersion(other.fVersion),
      fTitleStringID(other.fTitleStringID),
      fDescriptionStringID(other.fDescriptionStringID),
      fAllowedGrouping(other.fAllowedGrouping),
      fEditingZones(other.fEditingZones),
      fAttributesReady(other.fAttributesReady),
      fAttributes(other.fAttributes),
      fSharedData(other.fSharedData) {
    if (other.fVariableAttributes)
        fVariableAttributes = std::make_unique<GOVariableAttributesDict>(*other.fVariableAttributes);
    // The logging part copied the other's customiser pointer: point it at our own copy.
    if (other.fCustomiser) fCustomiser = std::make_unique<GrReportCustomiser>(*other.fCustomiser);
    SetReportCustomiser(fCustomiser.get());
}

GOVisitorBase::~GOVisitorBase() = default;

void GOVisitorBase::Expand(GTable<GOVisitorBase*>& table) const {
    table.Add(CreateClone());
}

void GOVisitorBase::GetTitle(GString& title) const {
    title = fTitleStringID ? GStringPool::GetInstance().GetString(int32_t(fTitleStringID)) : GString();
}

void GOVisitorBase::GetDescription(GString& description) const {
    description =
        fDescriptionStringID ? GStringPool::GetInstance().GetString(int32_t(fDescriptionStringID)) : GString();
}

// Attributes ---------------------------------------------------------------------------

void GOVisitorBase::EnsureAttributes() const {
    if (fAttributesReady) return;
    fAttributesReady = true;
    const_cast<GOVisitorBase*>(this)->InitializeAttributes();
}

void GOVisitorBase::AddAttribute(const GName& name, const GValue& value) {
    fAttributes.Set(name, value);
}

void GOVisitorBase::PutAttribute(const GName& name, const GValue& value) {
    fAttributes.Set(name, value);
}

bool GOVisitorBase::HasAttribute(const GName& name) const {
    EnsureAttributes();
    return fAttributes.Has(name);
}

GValue GOVisitorBase::GetAttribute(const GName& name) const {
    EnsureAttributes();
    const GValue* v = fAttributes.Get(name);
    return v ? *v : GValue();
}

bool GOVisitorBase::SetAttribute(const GName& name, const GValue& value) {
    EnsureAttributes();
    GValue* current = fAttributes.Get(name);
    if (!current || value.IsNull()) return false;
    const GValue::Type declared = current->GetType();
    if (value.GetType() == declared) {
        *current = value;
        return true;
    }
    // Numbers convert between the two numeric types; nothing else converts.
    if (declared == GValue::kLong && value.GetType() == GValue::kDouble) {
        *current = GValue(long(value.GetDouble()));
        return true;
    }
    if (declared == GValue::kDouble && value.GetType() == GValue::kLong) {
        *current = GValue(double(value.GetLong()));
        return true;
    }
    return false;
}

const GDict<GName, GValue>& GOVisitorBase::GetAttributes() const {
    EnsureAttributes();
    return fAttributes;
}

void GOVisitorBase::InitializeAttributes() {
    if (const GOVSettingsTable* table = GetSettingsTable()) table->InitializeAttributes(*this);
}

void GOVisitorBase::UpdateSelf() {
    if (const GOVSettingsTable* table = GetSettingsTable()) table->UpdateFields(*this);
}

void GOVisitorBase::SaveSelf(GOVisitorSettings& settings) const {
    if (const GOVSettingsTable* table = GetSettingsTable()) table->Save(*this, settings);
}

void GOVisitorBase::LoadSelf(const GOVisitorSettings& settings) {
    if (const GOVSettingsTable* table = GetSettingsTable()) table->Load(*this, settings);
}

void GOVisitorBase::ReinitializeAttributes() {
    fAttributes.Clear();
    fAttributesReady = true;
    InitializeAttributes();
}

// Variable attributes and customiser ----------------------------------------------------

GOVariableAttributesDict* GOVisitorBase::GetOrCreateVariableAttributes() {
    if (!fVariableAttributes) fVariableAttributes = std::make_unique<GOVariableAttributesDict>();
    return fVariableAttributes.get();
}

void GOVisitorBase::SetVariableAttributes(const GOVariableAttributesDict* attributes) {
    if (attributes)
        fVariableAttributes = std::make_unique<GOVariableAttributesDict>(*attributes);
    else
        fVariableAttributes.reset();
}

GrReportCustomiser* GOVisitorBase::GetOrCreateReportCustomiser() {
    if (!fCustomiser) {
        fCustomiser = std::make_unique<GrReportCustomiser>();
        SetReportCustomiser(fCustomiser.get());
    }
    return fCustomiser.get();
}

// Run steps ----------------------------------------------------------------------------

namespace {
// Test hook: with "TARVEX_TEST_VISITOR_CRASH" set to a document's file name (without its
// folder), the first visitor that visits that document crashes the process as a fault in
// a visitor would (SIGSEGV with its default action), so that tests can show that such a
// crash costs only its own input.
void CrashWhenAsked(const GODocument& doc) {
    static const std::string name = [] {
        const char* value = std::getenv("TARVEX_TEST_VISITOR_CRASH");
        return std::string(value ? value : "");
    }();
    if (name.empty() || doc.GetPathName().Path().filename().string() != name) return;
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
}
}  // namespace

void GOVisitorBase::RunDocumentStart(GOVRunScope& scope) {
    GODocument* doc = scope.GetDocument();
    if (doc) CrashWhenAsked(*doc);
    scope.SetCurrentObject(GOVObjectRef::Document());
    if (doc && scope.GetState().IsSelected(GOVObjectRef::Document())) Visit(*doc);
}

void GOVisitorBase::RunPage(GOVRunScope& scope) {
    GOPage* page = scope.GetPage();
    const GOVObjectSet current = scope.GetState().GetCurrent();
    const GOVScopeExtent extent = current.GetExtent();
    const bool pageSelected = current.ContainsScopeObject();
    scope.SetCurrentObject(GOVObjectRef::Page(extent.pageIndex));
    if (pageSelected && page) Visit(*page);
    // Visits the selected objects of one kind: `count` of them, each tested by `selected`,
    // found by `get` and named by `ref`.
    auto visitSelected = [&](long count, auto selected, auto get, auto ref) {
        for (long i = 0; i < count; ++i) {
            if (!selected(i)) continue;
            if (auto* object = get(i)) {
                scope.SetCurrentObject(ref(i));
                Visit(*object);
            }
        }
    };
    auto& objects = scope.GetObjects();
    if (WantsAnnotations())
        visitSelected(
            extent.numAnnotations, [&](long i) { return current.ContainsAnnotation(i); },
            [&](long i) { return objects.GetAnnotation(i); },
            [&](long i) { return GOVObjectRef::Annotation(extent.pageIndex, i); });
    if (WantsContent())
        visitSelected(
            extent.numContents, [&](long i) { return current.ContainsContent(i); },
            [&](long i) { return objects.ContentObjectAt(i); },
            [&](long i) { return GOVObjectRef::Content(extent.pageIndex, i); });
    scope.SetCurrentObject(GOVObjectRef::Page(extent.pageIndex));
    if (pageSelected && page) EndVisit(*page);
}

void GOVisitorBase::RunDocumentEnd(GOVRunScope& scope) {
    scope.SetCurrentObject(GOVObjectRef::Document());
    if (GODocument* doc = scope.GetDocument()) EndVisit(*doc);
}

// Logging ------------------------------------------------------------------------------

namespace {
// Keeps the run's reading of the page with its signature (GrRDBPageReading): the places of
// the signature's entries in full precision and the fingerprint of what the content was read
// from. Only for content as it was read (no visitor changed it), and only when the access
// knows that fingerprint.
void KeepRunReading(GrRDBSliceDoc& slice, GOVRunScope& scope, const GOPageContent& content,
                    const GOPageSignature& signature, int32_t pageIndex) {
    GOVDocumentAccess* access = scope.GetAccess();
    if (!access || scope.IsChanged() || GOContentWriter::HasChanges(content) ||
        GOContentWriter::HasAppearanceChanges(content))
        return;
    bool skipDefaults = false;
    const uint64_t inputs = access->GetContentInputs(scope.GetObjects(), skipDefaults);
    if (inputs == 0) return;
    std::shared_ptr<GrRDBPageReading> reading = GrRDBPageReading::OfSignature(signature);
    reading->inputs = inputs;
    reading->skipDefaults = skipDefaults;
    slice.KeepRunReading(pageIndex, std::move(reading));
}

// Findings name content objects by their position in the page's content, and a later change
// of the page (a fix that removes or inserts objects) moves those positions. So the findings
// keep the signature of the page as it is when its first content object is logged, the
// positions logged are those of that moment (the page's selection state carries later
// renumberings back to it), and the reports match the kept signature against the page as
// it ends up to find each logged object again. Answers the position to log.
long FindingsPosition(GrReportDatabase* database, GOVRunScope& scope, long pageIndex, long index) {
    GOVSelectionState& state = scope.GetState();
    if (!state.HasFindingsNumbering()) {
        state.StartFindingsNumbering();
        GODocument* document = scope.GetDocument();
        GOPage* page = scope.GetPage();
        GOPageContent* content = scope.GetObjects().GetPageContent();
        if (database && document && page && content && pageIndex >= 0) {
            try {
                GrRDBSliceDoc* slice = database->GetRDBSliceDoc(document->GetGADoc());
                const GrRDBSlicePage* kept = slice ? slice->FindSliceForPage(int32_t(pageIndex)) : nullptr;
                if (slice && (!kept || kept->GetLinkedPageSignature().IsEmpty())) {
                    std::vector<GRect> annotations;
                    for (const GOAnnotation& annotation : page->GetAnnotations())
                        annotations.push_back(annotation.GetRect());
                    const GOPageSignature signature(*content, annotations);
                    slice->GetOrCreateSliceForPage(int32_t(pageIndex)).SetLinkedPageSignature(signature.SerializeCompact());
                    KeepRunReading(*slice, scope, *content, signature, int32_t(pageIndex));
                }
            } catch (const GAbortException&) {
                throw;
            } catch (const GException&) {
                // Without a signature the reports do not place the page's content objects.
            }
        }
    }
    return state.ToFindingsIndex(index);
}
}  // namespace

GrLoggedValues* GOVisitorBase::LogCurrentObject(const GrNamedValues& values, GrRecordConfiguration* configuration) {
    if (!GetLogging() || !IsLoggingStarted()) return nullptr;
    GOVObjectRef ref = fRunScope ? fRunScope->GetCurrentObject() : GOVObjectRef::Document();
    GRect box;
    bool hasBox = false;
    if (fRunScope && ref.kind != GOVObjectKind::kDocument) {
        box = fRunScope->GetCurrentBoundingBox();
        hasBox = !box.IsEmpty();
    }
    const GRect* bbox = hasBox ? &box : nullptr;
    const int32_t page = int32_t(ref.pageIndex);
    auto log = [&](const GrObjectID& id) {
        return configuration ? GrLog(configuration, id, page, bbox, values) : GrLog(id, page, bbox, values);
    };
    switch (ref.kind) {
        case GOVObjectKind::kDocument:
            return log(GrDocumentID());
        case GOVObjectKind::kPage:
            return log(GrPageID(page));
        case GOVObjectKind::kAnnotation:
            return log(GrAnnotationID(int32_t(ref.index)));
        case GOVObjectKind::kContent: {
            const long position =
                fRunScope ? FindingsPosition(GetLoggingDatabase(), *fRunScope, ref.pageIndex, ref.index) : ref.index;
            const GrContentObjectID id(static_cast<int32_t>(position));
            // An object drawn by an annotation's appearance says which annotation draws it.
            GOContentObject* object = fRunScope ? fRunScope->GetObjects().GetContentObject(ref.index) : nullptr;
            GOForm* appearance = object ? object->GetEnclosingAppearance() : nullptr;
            if (!appearance) return log(id);
            GrNamedValues withAnnotation = values;
            QPDFObjectHandle subtype = appearance->GetAnnotation().getKey("/Subtype");
            GrSetNamedValue(withAnnotation, "AnnotationIndex", GrValue(long(appearance->GetAnnotationIndex())));
            GrSetNamedValue(withAnnotation, "AnnotationType",
                            GrValue(GString(subtype.isName() ? subtype.getName().substr(1).c_str() : "")));
            return configuration ? GrLog(configuration, id, page, bbox, withAnnotation)
                                 : GrLog(id, page, bbox, withAnnotation);
        }
    }
    return nullptr;
}
