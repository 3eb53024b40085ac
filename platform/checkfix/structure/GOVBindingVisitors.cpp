/*
 * Matches or sets the side on which a document is bound and logs sides as words. Both visitors
 * ignore a setting that is neither left nor right; the check logs when the document's side equals
 * the setting, while the change acts only when it differs.
 */
#include "GOVBindingVisitors.h"

#include "GODocument.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVLoggers.h"
#include "GOVNewConfiguration.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {

// Everything but kBindingRight reads as "left", including an old value that IsKnown would refuse.
GrValue BindingText(long binding) {
    return GrValue(GString(binding == GODocument::kBindingRight ? "right" : "left"));
}
bool IsKnown(long binding) {
    return binding == GODocument::kBindingLeft || binding == GODocument::kBindingRight;
}
}  // namespace

// GOVCheckBinding ---------------------------------------------------------------------------

GOVCheckBinding::GOVCheckBinding(long binding)
    : GOVSettingVisitor(kGOVActionCheckBinding, kStrTitleCheckBinding, "Binding", binding) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVCheckBinding, kStrBinding, "Binding")

void GOVCheckBinding::Visit(GODocument& document) {
    if (!IsKnown(fSetting) || document.GetBinding() != fSetting) return;
    GrNamedValues values;
    GrSetNamedValue(values, "Binding", BindingText(fSetting));
    LogCurrentObject(values);
}

// GOVChangeBinding --------------------------------------------------------------------------

GOVChangeBinding::GOVChangeBinding(long binding)
    : GOVSettingVisitor(kGOVActionChangeBinding, kStrTitleChangeBinding, "Binding", binding, kGOVFixFindings) {}

GOV_DEFINE_LOG_CONFIGURATION(GOVChangeBinding, kStrBindingChanged, "OldBinding", "NewBinding")

void GOVChangeBinding::Visit(GODocument& document) {
    if (!IsKnown(fSetting)) return;
    // Read before SetBinding, as the finding needs the replaced side: setting 2 on a document with
    // 1 logs OldBinding "left" and NewBinding "right".
    const long old = document.GetBinding();
    // Leaving here keeps an already matching document free of both a change record and a finding.
    if (old == fSetting) return;
    document.SetBinding(fSetting);
    GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    GrNamedValues values;
    GrSetNamedValue(values, "OldBinding", BindingText(old));
    GrSetNamedValue(values, "NewBinding", BindingText(fSetting));
    LogCurrentObject(values);
}
