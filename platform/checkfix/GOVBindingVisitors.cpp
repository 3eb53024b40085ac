/*
 * Reports a document whose binding side equals a configured one, and sets the side where it
 * differs. Both visitors keep the side in fBinding, which travels two ways: as the named attribute
 * and as an integer in the stored settings. Visit works on the whole document and reports through
 * LogCurrentObject, with values named as LogConfiguration announced them.
 */
#include "GOVBindingVisitors.h"

#include "GODocument.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVLoggers.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {
// Shared by both visitors for adding and for reading the attribute, so the two sides can't drift
// apart.
const GName kAttrBinding("Binding");

GrValue BindingText(long binding)
{
    // Anything but kBindingRight becomes "left", so a configured code has to pass IsKnown before
    // it is turned into text.
    return GrValue(GString(binding == GODocument::kBindingRight ? "right" : "left"));
}
bool IsKnown(long binding) { return binding == GODocument::kBindingLeft || binding == GODocument::kBindingRight; }
}  // namespace

// GOVCheckBinding ---------------------------------------------------------------------------

GOVCheckBinding::GOVCheckBinding(long binding)
    : GOVDefaultCheck(kGOVActionCheckBinding, 1, kStrTitleCheckBinding), fBinding(binding)
{
    SetReportCategory(GrReportCategory::eCheck);
}

void GOVCheckBinding::LogConfiguration()
{
    // The name must match the one Visit sets, and no configuration may come back, hence the test.
    if (GrRecordConfiguration* c = NewLoggingConfiguration(kStrBinding)) c->AddVariableName("Binding");
}

void GOVCheckBinding::Visit(GODocument& document)
{
    // A match is the finding: configured for right, the check reports right-bound documents and
    // stays silent on left-bound ones. An unknown code reports nothing.
    if (!IsKnown(fBinding) || document.GetBinding() != fBinding) return;
    GrNamedValues values;
    GrSetNamedValue(values, "Binding", BindingText(fBinding));
    LogCurrentObject(values);
}

void GOVCheckBinding::InitializeAttributes() { AddAttribute(kAttrBinding, GValue(fBinding)); }
void GOVCheckBinding::UpdateSelf() { fBinding = long(GetAttribute(kAttrBinding).GetLong()); }
// Key 1 is the stored form of the side; LoadSelf reads the same key, so changing it would lose
// settings already saved.
void GOVCheckBinding::SaveSelf(GOVisitorSettings& s) const { s.GetDict().PutInteger(1, fBinding); }
void GOVCheckBinding::LoadSelf(const GOVisitorSettings& s) { s.GetDict().GetInteger(1, fBinding); }

// GOVChangeBinding --------------------------------------------------------------------------

GOVChangeBinding::GOVChangeBinding(long binding)
    : GOVDefaultChange(kGOVActionChangeBinding, 1, kStrTitleChangeBinding), fBinding(binding)
{
    SetReportCategory(GrReportCategory::eFix);
    SetWarningLevel(GrWarningLevel::eNone);
}

void GOVChangeBinding::LogConfiguration()
{
    if (GrRecordConfiguration* c = NewLoggingConfiguration(kStrBindingChanged)) {
        c->AddVariableName("OldBinding");
        c->AddVariableName("NewBinding");
    }
}

void GOVChangeBinding::Visit(GODocument& document)
{
    if (!IsKnown(fBinding)) return;
    // Read before SetBinding, as the finding names both the old and the new side.
    const long old = document.GetBinding();
    // A document already bound on the wanted side is left untouched, with neither a change nor a
    // finding logged.
    if (old == fBinding) return;
    document.SetBinding(fBinding);
    GOVChangeLogger::GetInstance()->LogChange(*this, GRect(), GRect());
    GrNamedValues values;
    GrSetNamedValue(values, "OldBinding", BindingText(old));
    GrSetNamedValue(values, "NewBinding", BindingText(fBinding));
    LogCurrentObject(values);
}

void GOVChangeBinding::InitializeAttributes() { AddAttribute(kAttrBinding, GValue(fBinding)); }
void GOVChangeBinding::UpdateSelf() { fBinding = long(GetAttribute(kAttrBinding).GetLong()); }
void GOVChangeBinding::SaveSelf(GOVisitorSettings& s) const { s.GetDict().PutInteger(1, fBinding); }
void GOVChangeBinding::LoadSelf(const GOVisitorSettings& s) { s.GetDict().GetInteger(1, fBinding); }
