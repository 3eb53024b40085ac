// The merge-into-text-lines action of action lists: on every page it visits, the selected
// text is recognised as lines, and each line's text objects are split into characters and
// joined again into as few text objects as the line allows (neighbouring characters of the
// same appearance on one baseline become one text).
#pragma once

#include <cstdint>

#include "GOVFamilies.h"

class GOActionRegistrar;
class GOVRunScope;

enum GtxMergeIntoTextLinesIDs : int32_t {
    kGtxActionMergeIntoTextLines = 4768,
    kGtxStrTitleMergeIntoTextLines = 400067,
    kGtxStrTextMergedIntoLines = 4309592,
};

class GtxMergeIntoTextLinesVisitor : public GOVDefaultChange {
public:
    GtxMergeIntoTextLinesVisitor();
    GtxMergeIntoTextLinesVisitor(const GtxMergeIntoTextLinesVisitor& other);
    ~GtxMergeIntoTextLinesVisitor() override;
    GOV_DECLARE_CLONE(GtxMergeIntoTextLinesVisitor)

    // Adds the action's texts to the string pool; the registrar adds its prototype to the
    // action registry.
    static GOActionRegistrar* MakeRegistrar();

    // The whole work of a page, whatever the page's own selection: the selected texts of the
    // page are what the action works on.
    void RunPage(GOVRunScope& scope) override;
    // Merges the selected text of the page the run is working on.
    virtual void MergePage(GOVRunScope& scope);

    using GOVDefaultChange::Visit;
    long Change(GOTextBase& text) override;
    void LogConfiguration() override;

protected:
    void SaveSelf(GOVisitorSettings&) const override {}
    void LoadSelf(const GOVisitorSettings&) override {}
    void InitializeAttributes() override {}

public:
    void ReinitializeAttributes() override {}
    void UpdateSelf() override {}
};
