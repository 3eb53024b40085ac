/*
 * These visitors look for interactive features that the archive and exchange standards restrict:
 * annotation flags and appearances, additional actions, XFA forms, page navigation, viewer
 * preferences and name trees. Each Visit reads the qpdf dictionaries of the annotation, page or
 * document it is given and logs a finding with named values, whose names match those its log
 * configuration declares. The check and the fix for additional actions walk the document through
 * the same IAForbiddenEntries, so they work from one list. Where a class has two messages, the
 * order of its configurations matters, because Visit picks them by index. Only
 * GOVChangeAdditionalActions changes the document.
 */
#include "GOVInteractiveStandardChecks.h"
#include "GOVNewConfiguration.h"

#include <set>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "GOAnnotation.h"
#include "GODocument.h"
#include "GOPage.h"
#include "GOPDFXSupport.h"
#include "GOVAnnotationVisitors.h"
#include "GCColorManipulationEnums.h"
#include "GOVInteractiveStandardsIDs.h"
#include "GOVOutputIntentVisitors.h"
#include "GLookupTable.h"
#include "GOVSettingsTable.h"
#include "GODocChange.h"
#include "GOVRunScope.h"
#include "GOVisitorSettings.h"

namespace {

// The names used here must be those listed in the class's log configuration, such as "Object" and
// "Triggers", since the values are found by name.
GrNamedValues IAValues(std::initializer_list<std::pair<const char*, GString>> entries) {
    GrNamedValues values;
    for (const auto& e : entries) GrSetNamedValue(values, e.first, GrValue(e.second));
    return values;
}

// The text passes through c_str(), so anything after an embedded NUL character is dropped.
GString IAText(const std::string& text) {
    return GString(text.c_str());
}

QPDFObjectHandle IACatalog(GODocument& document) {
    return document.GetGADoc().GetQPDF().getRoot();
}

// The number of entries of a name tree; -1 when it cannot be read.
long IANameTreeSize(QPDFObjectHandle tree) {
    // qpdf throws on a name tree it cannot walk. The exception ends here as -1, so a damaged tree
    // still gives a finding instead of stopping the check.
    try {
        if (!tree.isDictionary()) return -1;
        long n = 0;
        QPDFNameTreeObjectHelper helper(tree, *tree.getOwningQPDF());
        // The bound keeps the walk finite for a huge tree: one with more than 1000000 entries is
        // counted as exactly 1000000.
        for (auto it = helper.begin(); it != helper.end() && n < 1000000; ++it) ++n;
        return n;
    } catch (const std::exception&) {
        return -1;
    }
}

GString IAEntryCount(long n) {
    // An empty tree reads "0", which keeps it apart from one that could not be read.
    return n < 0 ? GString("unreadable") : GString(std::to_string(n).c_str());
}

// A key of a form field, inherited through /Parent.
QPDFObjectHandle IAInherited(QPDFObjectHandle dict, const std::string& key) {
    // The dictionary itself is asked first, so the nearest value wins: a widget without /FT whose
    // parent holds /FT /Btn gives /Btn. The limit of 64 levels ends the walk when /Parent entries
    // form a loop. A chain that ends without the key gives null, so callers test the type of the
    // result.
    for (int depth = 0; dict.isDictionary() && depth < 64; ++depth) {
        if (dict.hasKey(key)) return dict.getKey(key);
        dict = dict.getKey("/Parent");
    }
    return QPDFObjectHandle::newNull();
}

}  // namespace

// GOVCheckAnnotFlags ------------------------------------------------------------------------

GOVCheckAnnotFlags::GOVCheckAnnotFlags(long flag, bool mustBeSet, bool popupWithoutFlagsExempt)
    : GOVAnnotationsVisitor(kGOVActionCheckAnnotFlags, kStrTitleCheckAnnotFlags),
      fFlag(flag),
      fMustBeSet(mustBeSet),
      fPopupExempt(popupWithoutFlagsExempt) {}

// A value the table does not hold, such as a combination of several flags, is shown by its decimal
// number, in the form "flag 4096".
GString GOVCheckAnnotFlags::FlagName(long flag) {
    static const std::pair<long, const char*> kFlagNames[] = {
        {GOAnnotation::kInvisible, "Invisible"},
        {GOAnnotation::kHidden, "Hidden"},
        {GOAnnotation::kPrint, "Print"},
        {GOAnnotation::kNoZoom, "NoZoom"},
        {GOAnnotation::kNoRotate, "NoRotate"},
        {GOAnnotation::kNoView, "NoView"},
        {GOAnnotation::kReadOnly, "ReadOnly"},
        {GOAnnotation::kLocked, "Locked"},
        {GOAnnotation::kToggleNoView, "ToggleNoView"},
        {GOAnnotation::kLockedContents, "LockedContents"},
    };
    if (const char* name = GLookup(kFlagNames, flag, nullptr)) return name;
    return IAText("flag " + std::to_string(flag));
}

// The order is fixed by Visit: index 0 is the message for a required flag that is missing, index 1
// the one for a forbidden flag that is set.
GOV_DEFINE_LOG_CONFIGURATIONS(GOVCheckAnnotFlags, {kStrAnnotFlagMissing, {"AnnotationType", "Flag"}},
                              {kStrAnnotFlagSet, {"AnnotationType", "Flag"}})

void GOVCheckAnnotFlags::Visit(GOAnnotation& annotation) {
    // A mask of 0 would count as set on every annotation, since (flags & 0) == 0, and a check for
    // a forbidden flag would then report them all.
    if (fFlag == 0) return;
    QPDFObjectHandle dict = annotation.GetDict().GetHandle();
    if (!dict.isDictionary()) return;
    // The exemption covers only a popup with no /F entry. A popup that has one is judged like any
    // other annotation.
    if (fPopupExempt && annotation.GetSubType().Str() == "Popup" && !dict.hasKey("/F")) return;
    // Every bit of the mask has to be set: with mask 6 and flags 4 the result is 4, so the flag
    // counts as not set. A check that forbids mask 6 therefore stays silent on flags 4.
    const bool set = (annotation.GetFlags() & fFlag) == fFlag;
    if (set == fMustBeSet) return;
    const size_t index = fMustBeSet ? 0 : 1;
    LogFinding(IAValues({{"AnnotationType", GOVAnnotationTypeName(annotation)}, {"Flag", FlagName(fFlag)}}),
               index < GetNumLoggingConfigurations() ? GetLoggingConfiguration(index) : nullptr);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckAnnotFlags, GOVField<&GOVCheckAnnotFlags::fFlag>(1, "Flag"),
                          GOVField<&GOVCheckAnnotFlags::fMustBeSet>(2, "MustBeSet"),
                          GOVField<&GOVCheckAnnotFlags::fPopupExempt>(3, "PopupExempt"))

// GOVCheckAppearances -----------------------------------------------------------------------

GOVCheckAppearances::GOVCheckAppearances(long pdfaVersion)
    : GOVAnnotationsVisitor(kGOVActionCheckAppearances, kStrTitleCheckAppearances), fPDFAVersion(pdfaVersion) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckAppearances, kStrAppearanceMissing, "AnnotationType", "Problem")

GOV_DEFINE_SETTINGS_TABLE(GOVCheckAppearances, GOVField<&GOVCheckAppearances::fPDFAVersion>(1, "PDFAVersion"))

std::string GOVCheckAppearances::AppearanceProblem(QPDFObjectHandle annotation, bool requireAppearance) {
    // The tests run from the outside in and the first problem found is returned, so an annotation
    // gives at most one. An empty string means no problem. requireAppearance matters only while
    // /AP is missing.
    if (!annotation.isDictionary()) return std::string();
    QPDFObjectHandle subtype = annotation.getKey("/Subtype");
    const std::string type = subtype.isName() ? subtype.getName() : std::string();
    QPDFObjectHandle ap = annotation.getKey("/AP");
    if (ap.isNull()) {
        // Only the duty to have an appearance knows exceptions: popups, links and
        // annotations whose rectangle has neither width nor height. What an appearance
        // dictionary may hold is judged for every annotation that has one.
        if (!requireAppearance || type == "/Popup" || type == "/Link") return std::string();
        QPDFObjectHandle rect = annotation.getKey("/Rect");
        if (rect.isArray() && rect.getArrayNItems() == 4) {
            // Elements are filled only for numeric items. The test below asks for numbers first,
            // so it never reads an element that was left unset.
            double v[4];
            bool numbers = true;
            for (int i = 0; i < 4; ++i) {
                QPDFObjectHandle item = rect.getArrayItem(i);
                if (!item.isNumber())
                    numbers = false;
                else
                    v[i] = item.getNumericValue();
            }
            // Both sides have to be zero: [100 200 100 200] is exempt, while [100 200 100 250] has
            // a height of 50 and still needs an appearance.
            if (numbers && v[0] == v[2] && v[1] == v[3]) return std::string();
        }
        return "no appearance dictionary";
    }
    if (!ap.isDictionary()) return "appearance entry is not a dictionary";
    if (!ap.hasKey("/N")) return "no normal appearance";
    // Rollover (/R) and down (/D) appearances are reported here. The keys come sorted, so with
    // both present the message names /D.
    for (const std::string& key : ap.getKeys())
        if (key != "/N") return "appearance dictionary holds " + key + " besides the normal appearance";
    QPDFObjectHandle normal = ap.getKey("/N");
    // The field type is often held by the parent field and not by the widget, so reading only the
    // widget's own /FT would miss such buttons.
    QPDFObjectHandle ft = IAInherited(annotation, "/FT");
    const bool button = type == "/Widget" && ft.isName() && ft.getName() == "/Btn";
    // A button needs one stream for each state, such as /Off and /Yes, under /N; every other
    // annotation needs a single stream there.
    if (button) {
        if (!normal.isDictionary() || normal.isStream())
            return "normal appearance of a button is not a dictionary of states";
        // The loop below finds nothing wrong in an empty dictionary, so that case needs its own
        // test.
        if (normal.getKeys().empty()) return "normal appearance of a button holds no state";
        for (const std::string& state : normal.getKeys())
            if (!normal.getKey(state).isStream()) return "appearance state " + state + " is not a stream";
    } else if (!normal.isStream()) {
        return "normal appearance is not a stream";
    }
    return std::string();
}

// Under part 1 an annotation can give up to three findings: one for its appearance, one for its
// opacity and one for its colours. Under the other parts only the appearance is judged.
void GOVCheckAppearances::Visit(GOAnnotation& annotation) {
    const bool part1 = GOPDFXSupport::GetPDFAParentVersion(fPDFAVersion) == GOPDFXSupport::kPDFAPart1Rules;
    QPDFObjectHandle dict = annotation.GetDict().GetHandle();
    auto log = [&](const std::string& problem) {
        LogFinding(IAValues({{"AnnotationType", GOVAnnotationTypeName(annotation)}, {"Problem", IAText(problem)}}));
    };
    // ISO 19005-1 6.9: every form field has an appearance dictionary that gives its look;
    // other annotations need none under part 1.
    QPDFObjectHandle subtype = dict.isDictionary() ? dict.getKey("/Subtype") : QPDFObjectHandle();
    const bool widget = subtype.isName() && subtype.getName() == "/Widget";
    // Under part 1 a widget without /AP is reported even when its rectangle is empty, as the
    // exceptions in AppearanceProblem are not asked. Other annotations pass without /AP there,
    // because !part1 lifts the duty, but an /AP they do have is still judged.
    const std::string problem = part1 && widget && dict.getKey("/AP").isNull()
                                    ? std::string("no appearance dictionary for the form field")
                                    : AppearanceProblem(dict, !part1);
    if (!problem.empty()) log(problem);
    if (!part1 || !dict.isDictionary()) return;
    // ISO 19005-1 6.5.3: an annotation is drawn opaque, and in colours of its own only where
    // the output intent is RGB (the colour arrays are DeviceRGB, DeviceGray or DeviceCMYK
    // values a viewer paints as they are).
    QPDFObjectHandle opacity = dict.getKey("/CA");
    // A missing /CA is not a number and passes, its default being 1.0. A value of 0.5 is logged as
    // it stands in the file.
    if (opacity.isNumber() && opacity.getNumericValue() != 1.0)
        log("constant opacity CA is " + opacity.unparse() + ", not 1.0");
    // Collects the colour entries in use into one text, "C", "IC" or "C and IC", so that both
    // together give a single finding. An empty array means no colour and is left out.
    std::string colours;
    for (const char* key : {"/C", "/IC"}) {
        QPDFObjectHandle array = dict.getKey(key);
        if (array.isArray() && array.getArrayNItems() > 0)
            colours += (colours.empty() ? "" : " and ") + std::string(key + 1);
    }
    if (colours.empty()) return;
    // A dictionary with no owning document has no output intent to ask, so it is treated as having
    // no RGB intent.
    QPDF* pdf = dict.getOwningQPDF();
    const bool rgbIntent = pdf && GOVOutputIntentSupport::GetIntentColorType(*pdf, GOPDFXSupport::kPDFAPart1Rules) ==
                                      GCColorManipulationEnums::kColorRGB;
    if (!rgbIntent) log("colour array " + colours + " without an RGB output intent");
}

// GOVCheckAdditionalActions -----------------------------------------------------------------

GOVCheckAdditionalActions::GOVCheckAdditionalActions(long pdfaVersion)
    : GOVOneSettingVisitor(pdfaVersion, kGOVActionCheckAdditionalActions, kStrTitleCheckAdditionalActions) {}

// Index 1 is kept for NeedAppearances and index 0 takes every other entry; Visit relies on this
// order.
GOV_DEFINE_LOG_CONFIGURATIONS(GOVCheckAdditionalActions, {kStrAdditionalActions, {"Object", "Triggers"}},
                              {kStrNeedAppearancesSet, {"Object", "Triggers"}})

namespace {

// An entry of the document that the archive standards forbid: additional actions (/AA), a
// widget's action (/A) or a true /NeedAppearances, with where it is and what it triggers.
struct IAForbiddenEntry {
    // The handle shares the object with the document, so the fix can remove the key through it.
    QPDFObjectHandle dict;
    std::string key;
    std::string where;
    // The keys of /AA separated by spaces, for example "/E /X", or "A" for a widget's action. It
    // is empty when /AA is not a dictionary.
    std::string triggers;
};

bool IAIsWidget(QPDFObjectHandle dict) {
    QPDFObjectHandle subtype = dict.isDictionary() ? dict.getKey("/Subtype") : QPDFObjectHandle();
    return subtype.isName() && subtype.getName() == "/Widget";
}

// The forbidden entries in the order of the document: the catalog's /AA, each page's /AA
// (ISO 19005-2 only), the /AA and /A of the widgets on the pages, a true NeedAppearances,
// then the /AA of the form fields (and the /A of fields merged with their widget). Each entry
// of an indirect object once. What was found before an object that cannot be read is kept.
std::vector<IAForbiddenEntry> IAForbiddenEntries(QPDF& q, bool part1) {
    std::vector<IAForbiddenEntry> out;
    // The key is part of the pair because one object can hold both /AA and /A, and each has to be
    // listed. A field merged with its widget is met first on its page, so it is listed as a widget
    // annotation there and skipped in the field walk.
    std::set<std::pair<QPDFObjGen, std::string>> seen;
    auto add = [&](QPDFObjectHandle dict, const std::string& key, const std::string& where,
                   const std::string& triggers) {
        // A direct object has no number of its own to be recognised by, so it is added each time
        // it is met.
        if (dict.isIndirect() && !seen.insert({dict.getObjGen(), key}).second) return;
        out.push_back({dict, key, where, triggers});
    };
    auto additional = [&](QPDFObjectHandle dict, const std::string& where) {
        if (!dict.isDictionary()) return;
        QPDFObjectHandle aa = dict.getKey("/AA");
        if (aa.isNull()) return;
        std::string triggers;
        // An /AA of another type is forbidden as well and is still added, but with no triggers to
        // name.
        if (aa.isDictionary())
            for (const std::string& key : aa.getKeys()) triggers += (triggers.empty() ? "" : " ") + key;
        add(dict, "/AA", where, triggers);
    };
    try {
        QPDFObjectHandle catalog = q.getRoot();
        additional(catalog, "catalog");
        std::vector<QPDFObjectHandle> pages = q.getAllPages();
        for (size_t i = 0; i < pages.size(); ++i) {
            const std::string page = "page " + std::to_string(i + 1);
            if (!part1) additional(pages[i], page);
            QPDFObjectHandle annots = pages[i].getKey("/Annots");
            if (!annots.isArray()) continue;
            for (int a = 0; a < annots.getArrayNItems(); ++a) {
                QPDFObjectHandle annot = annots.getArrayItem(a);
                if (!IAIsWidget(annot)) continue;
                additional(annot, "Widget annotation on " + page);
                if (!annot.getKey("/A").isNull()) add(annot, "/A", "Widget annotation on " + page, "A");
            }
        }
        // Form fields (the non-terminal ones hold /AA too).
        QPDFObjectHandle acroform = catalog.getKey("/AcroForm");
        // The form is read after the pages, which lets the widgets keep their page as the place
        // shown in the log.
        if (acroform.isDictionary()) {
            QPDFObjectHandle need = acroform.getKey("/NeedAppearances");
            if (need.isBool() && need.getBoolValue())
                add(acroform, "/NeedAppearances", "interactive form", "NeedAppearances");
        }
        std::vector<std::pair<QPDFObjectHandle, std::string>> stack;
        QPDFObjectHandle fields = acroform.isDictionary() ? acroform.getKey("/Fields") : QPDFObjectHandle();
        // Pushed from last to first, since the stack gives back the last one pushed: for [a b], a
        // is taken first. The kids below are pushed the same way, so a field's kids come before
        // its next sibling.
        if (fields.isArray())
            for (int i = fields.getArrayNItems() - 1; i >= 0; --i) stack.push_back({fields.getArrayItem(i), ""});
        // Remembers the indirect fields already visited, so /Kids that lead back to an ancestor
        // cannot keep the walk going. It also limits the walk to 100000 such fields.
        std::set<QPDFObjGen> walked;
        while (!stack.empty() && walked.size() < 100000) {
            auto [field, parent] = stack.back();
            stack.pop_back();
            if (!field.isDictionary()) continue;
            if (field.isIndirect() && !walked.insert(field.getObjGen()).second) continue;
            QPDFObjectHandle t = field.getKey("/T");
            // Builds the full field name from the partial ones: parent "address" with /T "city"
            // gives "address.city". The name is handed down to the kids on the stack.
            const std::string name = parent + (parent.empty() ? "" : ".") + (t.isString() ? t.getUTF8Value() : "");
            const std::string where = "form field " + (name.empty() ? std::string("(unnamed)") : name);
            additional(field, where);
            // A field merged with its widget performs the widget's action.
            if (IAIsWidget(field) && !field.getKey("/A").isNull()) add(field, "/A", where, "A");
            QPDFObjectHandle kids = field.getKey("/Kids");
            if (kids.isArray())
                for (int i = kids.getArrayNItems() - 1; i >= 0; --i) stack.push_back({kids.getArrayItem(i), name});
        }
    } catch (const std::exception&) {
        // A document whose objects cannot be read gives what was found before.
    }
    return out;
}

}  // namespace

void GOVCheckAdditionalActions::Visit(GODocument& document) {
    const bool part1 = GOPDFXSupport::GetPDFAParentVersion(fSetting) == GOPDFXSupport::kPDFAPart1Rules;
    for (const IAForbiddenEntry& entry : IAForbiddenEntries(document.GetGADoc().GetQPDF(), part1)) {
        // A form that asks the viewer to make its appearances is no action: it has a message
        // of its own.
        const size_t index = entry.key == "/NeedAppearances" ? 1 : 0;
        LogFinding(IAValues({{"Object", IAText(entry.where)}, {"Triggers", IAText(entry.triggers)}}),
                   index < GetNumLoggingConfigurations() ? GetLoggingConfiguration(index) : nullptr);
    }
}

// GOVChangeAdditionalActions ----------------------------------------------------------------

GOVChangeAdditionalActions::GOVChangeAdditionalActions(long pdfaVersion)
    : GOVOneSettingVisitor(pdfaVersion, kGOVActionChangeAdditionalActions, kStrTitleChangeAdditionalActions) {}

GOV_DEFINE_LOG_CONFIGURATIONS(GOVChangeAdditionalActions, {kStrArchiveActionRemoved, {"Object", "Triggers"}},
                              {kStrXFARemoved, {"Key"}})

void GOVChangeAdditionalActions::Visit(GODocument& document) {
    QPDF& q = document.GetGADoc().GetQPDF();
    const long parent = GOPDFXSupport::GetPDFAParentVersion(fSetting);
    const bool part1 = parent == GOPDFXSupport::kPDFAPart1Rules;
    // The log values are gathered during the changes and logged at the end, after the document is
    // marked as changed.
    std::vector<GrNamedValues> removed, xfa;
    // XFA is removed only under the part 2 rules. The removal of actions further down runs for
    // every version.
    if (parent == GOPDFXSupport::kPDFAPart2Rules) {
        try {
            QPDFObjectHandle catalog = q.getRoot();
            QPDFObjectHandle acroform = catalog.getKey("/AcroForm");
            const bool hasXFA = acroform.isDictionary() && acroform.hasKey("/XFA") && !acroform.getKey("/XFA").isNull();
            const bool hasRendering = catalog.hasKey("/NeedsRendering") && !catalog.getKey("/NeedsRendering").isNull();
            QPDFObjectHandle rendering = catalog.getKey("/NeedsRendering");
            if (rendering.isBool() && rendering.getBoolValue()) {
                // A document that asks for rendering depends on its XFA data for what it shows, so
                // both keys stay and a failure is logged. The forbidden actions are still removed
                // afterwards.
                LogFixFailure(kStrXFAKept, IAValues({{"Key", "NeedsRendering"}}));
            } else {
                if (hasXFA) {
                    acroform.removeKey("/XFA");
                    xfa.push_back(IAValues({{"Key", "XFA"}}));
                }
                // Here the value is known not to be true, so no rendering is asked for and
                // removing the key loses nothing.
                if (hasRendering) {
                    catalog.removeKey("/NeedsRendering");
                    xfa.push_back(IAValues({{"Key", "NeedsRendering"}}));
                }
            }
        } catch (const std::exception& e) {
            // The exception text takes the place of the key in the log. Keys removed before the
            // exception are already in xfa and are still logged as fixed.
            LogFixFailure(kStrXFAKept, IAValues({{"Key", IAText(e.what())}}));
        }
    }
    // A true NeedAppearances is the field appearance fix's (GOVChangeFieldAppearances): it
    // can only go once the appearances show the fields' values.
    for (IAForbiddenEntry& entry : IAForbiddenEntries(q, part1)) {
        if (entry.key == "/NeedAppearances") continue;
        // The list was complete before the loop began, so removing keys cannot disturb the walk
        // that found them.
        entry.dict.removeKey(entry.key);
        removed.push_back(IAValues({{"Object", IAText(entry.where)}, {"Triggers", IAText(entry.triggers)}}));
    }
    // With nothing removed the document must not be marked as changed. Failures have been logged
    // by now, so they are not lost.
    if (removed.empty() && xfa.empty()) return;
    GOMarkChanged(&q);
    if (GOVRunScope* scope = GetRunScope()) scope->MarkChanged();
    // An index beyond the configurations present gives null, so GetLoggingConfiguration is never
    // asked for one that does not exist.
    auto configuration = [&](size_t i) {
        return i < GetNumLoggingConfigurations() ? GetLoggingConfiguration(i) : nullptr;
    };
    for (const GrNamedValues& values : removed) LogFix(values, configuration(0));
    for (const GrNamedValues& values : xfa) LogFix(values, configuration(1));
}

// GOVCheckAltPresentations ------------------------------------------------------------------

GOVCheckAltPresentations::GOVCheckAltPresentations()
    : GOVStandardCheck(kGOVActionCheckAltPresentations, kStrTitleCheckAltPresentations) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckAltPresentations, kStrAltPresentations, "Entries")

void GOVCheckAltPresentations::Visit(GODocument& document) {
    QPDFObjectHandle names = IACatalog(document).getKey("/Names");
    if (!names.isDictionary() || !names.hasKey("/AlternatePresentations")) return;
    // The presence of the entry is the finding, so a tree with no entries, or one that cannot be
    // read, is logged too.
    LogFinding(IAValues({{"Entries", IAEntryCount(IANameTreeSize(names.getKey("/AlternatePresentations")))}}));
}

// GOVCheckXFAForm ---------------------------------------------------------------------------

GOVCheckXFAForm::GOVCheckXFAForm(bool checkNeedsRendering)
    : GOVOneSettingVisitor(checkNeedsRendering, kGOVActionCheckXFAForm, kStrTitleCheckXFAForm) {}

GOV_DEFINE_LOG_CONFIGURATIONS(GOVCheckXFAForm, {kStrXFAForm, {"Key"}}, {kStrXFANeedsRendering, {"Key"}})

void GOVCheckXFAForm::Visit(GODocument& document) {
    QPDFObjectHandle catalog = IACatalog(document);
    QPDFObjectHandle acroform = catalog.getKey("/AcroForm");
    auto configuration = [&](size_t i) {
        return i < GetNumLoggingConfigurations() ? GetLoggingConfiguration(i) : nullptr;
    };
    if (acroform.isDictionary() && acroform.hasKey("/XFA") && !acroform.getKey("/XFA").isNull())
        LogFinding(IAValues({{"Key", "XFA"}}), configuration(0));
    // Any value other than null is reported, so /NeedsRendering false counts as well. The setting
    // switches this second test off without touching the one for /XFA.
    if (fSetting && catalog.hasKey("/NeedsRendering") && !catalog.getKey("/NeedsRendering").isNull())
        LogFinding(IAValues({{"Key", "NeedsRendering"}}), configuration(1));
}

// GOVCheckSubPageNavigation -----------------------------------------------------------------

GOVCheckSubPageNavigation::GOVCheckSubPageNavigation()
    : GOVStandardCheck(kGOVActionCheckSubPageNavigation, kStrTitleCheckSubPageNavigation) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckSubPageNavigation, kStrSubPageNavigation, "Page")

void GOVCheckSubPageNavigation::Visit(GOPage& page) {
    QPDFObjectHandle dict = page.GetPageDict().GetHandle();
    // A /PresSteps entry that is null counts as absent, as PDF treats a null value like a missing
    // key.
    if (!dict.isDictionary() || !dict.hasKey("/PresSteps") || dict.getKey("/PresSteps").isNull()) return;
    // The page index starts at 0, so 1 is added for the page number shown.
    LogFinding(IAValues({{"Page", IAText(std::to_string(page.GetPageIndex() + 1))}}));
}

// GOVCheckViewerPreferences -----------------------------------------------------------------

GOVCheckViewerPreferences::GOVCheckViewerPreferences()
    : GOVStandardCheck(kGOVActionCheckViewerPreferences, kStrTitleCheckViewerPreferences) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckViewerPreferences, kStrViewerPreferenceBox, "Preference", "Box")

void GOVCheckViewerPreferences::Visit(GODocument& document) {
    QPDFObjectHandle prefs = IACatalog(document).getKey("/ViewerPreferences");
    if (!prefs.isDictionary()) return;
    for (const char* key : {"/ViewArea", "/ViewClip", "/PrintArea", "/PrintClip"}) {
        // A preference that is not given defaults to the crop box, which is allowed, so only
        // entries present are judged.
        if (!prefs.hasKey(key)) continue;
        QPDFObjectHandle value = prefs.getKey(key);
        if (value.isNull()) continue;
        const std::string box = value.isName() ? value.getName() : std::string("(not a name)");
        if (box == "/MediaBox" || box == "/CropBox") continue;
        // The slash is cut from a name, so /TrimBox is shown as "TrimBox". The text for a value
        // that is not a name starts with a parenthesis and is kept whole. Each offending
        // preference gives its own finding.
        LogFinding(IAValues(
            {{"Preference", IAText(std::string(key + 1))}, {"Box", IAText(box[0] == '/' ? box.substr(1) : box)}}));
    }
}

// GOVCheckNameTree --------------------------------------------------------------------------

GOVCheckNameTree::GOVCheckNameTree(const GName& name)
    : GOVStandardCheck(kGOVActionCheckNameTree, kStrTitleCheckNameTree), fName(name.GetString()) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckNameTree, kStrNameTree, "NameTree", "Entries")

void GOVCheckNameTree::Visit(GODocument& document) {
    const std::string key = "/" + fName.GetUTF8();
    // The setting holds the name without its slash, so "JavaScript" becomes "/JavaScript". An
    // empty setting leaves only "/", and there is then no tree to look for.
    if (key.size() < 2) return;
    QPDFObjectHandle names = IACatalog(document).getKey("/Names");
    if (!names.isDictionary() || !names.hasKey(key) || names.getKey(key).isNull()) return;
    LogFinding(IAValues({{"NameTree", fName}, {"Entries", IAEntryCount(IANameTreeSize(names.getKey(key)))}}));
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckNameTree, GOVField<&GOVCheckNameTree::fName>(1, "NameTree"))
