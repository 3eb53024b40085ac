#pragma once
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "GOVStandardCheck.h"

class GODocument;
class GOVRunScope;

// What the optional content (layers) of a document looks like to the standards: which groups
// exist, which are listed, how its configurations are made, and which groups a view shows.
class GOVOptionalContentSupport {
public:
    // Requirements on the optional content (bits), as GOVCheckOptionalContent checks them.
    enum Requirement : long {
        kNoProperties = 1,   // no /OCProperties in the catalog
        kNoGroupsUsed = 2,   // no optional content groups or membership dictionaries in use
        kGroupsListed = 8,   // every group in use is in /OCGs and in each configuration's /Order
        kDefaultNamed = 16,  // the default configuration /D exists and has a /Name
        kConfigsNamed = 32,  // every configuration of /Configs has a /Name, and no two share one
        kNoAutoState = 64,   // no configuration has /AS
    };
    // Repairs of the configuration (bits), as GOVChangeOptionalContent makes them.
    enum Repair : long {
        kListGroups = 1,      // adds the groups in use to /OCGs and to each configuration's /Order
        kNameDefault = 2,     // gives the default configuration a /Name (and makes one if missing)
        kNameConfigs = 4,     // gives every configuration of /Configs a /Name, each its own
        kRemoveAutoState = 8  // removes /AS from every configuration
    };
    // The views a flattening keeps (GOVChangeOCFlatten).
    enum View : long { kAllVisible = 0, kPrintView = 1, kDefaultView = 2 };

    // One requirement not met: the rule's bit and what was found.
    struct Problem {
        long rule;
        std::string details;
    };
    // The requirements of the bits that the document does not meet, in the order of the bits.
    static std::vector<Problem> FindProblems(QPDF& q, long requirements);
    // Makes the repairs of the bits; the repairs made, one text each.
    static std::vector<std::string> Repair(QPDF& q, long repairs);

    // The groups and membership dictionaries the document reaches from its trailer, leaving out
    // the catalog's /OCProperties: the optional content its pages and objects use.
    static std::vector<QPDFObjectHandle> UsedOptionalContent(QPDF& q);
    // The name of a group (its /Name) for findings.
    static std::string GroupName(QPDFObjectHandle group);

    // The visibility of optional content in one view of the document.
    class Visibility {
    public:
        Visibility() = default;
        Visibility(QPDF& q, long view);
        // Whether a group or membership dictionary (or anything else: visible) is shown.
        bool IsVisible(QPDFObjectHandle oc) const;
        // Whether all of a list of memberships are shown.
        bool AllVisible(const std::vector<QPDFObjectHandle>& ocs) const;

    private:
        bool Evaluate(QPDFObjectHandle expression, int depth) const;
        std::set<QPDFObjGen> fOff;
    };
};

// Repairs the configuration of the document's optional content by the bits given
// (GOVOptionalContentSupport::Repair): lists every group in use, names the default and the
// other configurations, removes automatic state changes. Logs "Repair" per change made.
class GOVChangeOptionalContent : public GOVStandardFix {
public:
    explicit GOVChangeOptionalContent(int repairs = 15);
    GOV_DECLARE_LOGGING_VISITOR(GOVChangeOptionalContent)
    RunKind GetRunKind() const override { return kWholeDocument; }
    void Visit(GODocument& document) override;
    // Nothing to repair: the catalog has no optional content properties, and no group is in
    // use (or the repairs asked for would not add the properties).
    bool ChangesNothingIn(GODocument& document) const override;

private:
    long fRepairs;
};

// Flattens the optional content so that the document shows, without layers, what the view
// given (GOVOptionalContentSupport::View) showed: content objects, forms, images and
// annotations of hidden groups are removed; shown content loses its group markings and its
// /OC entries; at the end /OCProperties and the group entries of the /Properties resources go.
// With removeEmptyForms, a form left without content by the removal goes as well. Logs per page
// "Removed" (the number of objects and annotations taken away).
class GOVChangeOCFlatten : public GOVStandardFix {
public:
    explicit GOVChangeOCFlatten(long view = GOVOptionalContentSupport::kDefaultView, bool removeEmptyForms = false);
    GOV_DECLARE_LOGGING_VISITOR(GOVChangeOCFlatten)
    bool WantsContent() const override { return true; }
    bool WantsAnnotations() const override { return true; }
    void StartProcessing() override;
    void RunPage(GOVRunScope& scope) override;
    void EndVisit(GODocument& document) override;

private:
    long fView;
    bool fRemoveEmptyForms;
    bool fReady = false;
    bool fHasOptionalContent = false;
    GOVOptionalContentSupport::Visibility fVisibility;
};
