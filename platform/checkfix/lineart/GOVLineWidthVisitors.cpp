#include "GOVLineWidthVisitors.h"

#include <cmath>

#include "GComparatorBase.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVColorRangeVisitors.h"
#include "GOVRunScope.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

namespace {
const GName kAttrLineWidth("Width");
const GName kAttrOperator("Operator");
const GName kAttrSize("Size");
const char* const kLineWidthName = "LineWidth";
const char* const kPointSizeName = "PointSize";
enum LineWidthSettingsKey : long { kKeyWidthA = 1, kKeyWidthB = 2, kKeyWidthC = 3 };

// How much the content an object is drawn in is scaled on the page.
double ContentScale(const GOContentObject& object) {
    return object.GetContentToPageMatrix().TransformLength(1.0);
}

bool IsStrokedPath(GOContentObject& object) {
    auto* path = dynamic_cast<GOPath*>(&object);
    return path && path->IsStroked();
}
}  // namespace

double GOVEffectiveLineWidth(const GOPathBase& path) {
    const double width = std::fabs(path.GetGraphicState().GetLineWidth());
    return path.GetMatrix().TransformLength(width) * ContentScale(path);
}

// GOVSelectLineWidth ------------------------------------------------------------------------

GOVSelectLineWidth::GOVSelectLineWidth(long op, double width)
    : GOVDefaultSelect(kGOVActionSelectLineWidth, 1, kStrTitleSelectLineWidth), fOperator(op), fWidth(width) {}

bool GOVSelectLineWidth::Select(GOContentObject& object) {
    if (!IsStrokedPath(object)) return false;
    return GComparatorBase::Compare(GOVEffectiveLineWidth(static_cast<GOPath&>(object)), fOperator, fWidth);
}

void GOVSelectLineWidth::InitializeAttributes() {
    AddAttribute(kAttrOperator, GValue(fOperator));
    AddAttribute(kAttrLineWidth, GValue(fWidth));
}

void GOVSelectLineWidth::UpdateSelf() {
    fOperator = long(GetAttribute(kAttrOperator).GetLong());
    fWidth = GetAttribute(kAttrLineWidth).GetDouble();
}

void GOVSelectLineWidth::SaveSelf(GOVisitorSettings& s) const {
    s.GetDict().PutInteger(kKeyWidthA, fOperator);
    s.GetDict().PutReal(kKeyWidthB, fWidth);
}

void GOVSelectLineWidth::LoadSelf(const GOVisitorSettings& s) {
    s.GetDict().GetInteger(kKeyWidthA, fOperator);
    s.GetDict().GetReal(kKeyWidthB, fWidth);
}

// GOVCheckLineWidth -------------------------------------------------------------------------

GOVCheckLineWidth::GOVCheckLineWidth(double width, long op)
    : GOVDefaultCheck(kGOVActionCheckLineWidth, 1, kStrTitleCheckLineWidth), fWidth(width), fOperator(op) {}

void GOVCheckLineWidth::LogConfiguration() {
    if (GrRecordConfiguration* c = NewLoggingConfiguration(kStrLineTooThin)) c->AddVariableName(kLineWidthName);
}

void GOVCheckLineWidth::Visit(GOPath& path) {
    if (!path.IsStroked()) return;
    const double width = GOVEffectiveLineWidth(path);
    if (!GComparatorBase::Compare(width, fOperator, fWidth)) return;
    GrNamedValues values;
    GrSetNamedValue(values, kLineWidthName, GrValue(width));
    LogCurrentObject(values);
}

void GOVCheckLineWidth::InitializeAttributes() {
    AddAttribute(kAttrLineWidth, GValue(fWidth));
    AddAttribute(kAttrOperator, GValue(fOperator));
}

void GOVCheckLineWidth::UpdateSelf() {
    fWidth = GetAttribute(kAttrLineWidth).GetDouble();
    fOperator = long(GetAttribute(kAttrOperator).GetLong());
}

void GOVCheckLineWidth::SaveSelf(GOVisitorSettings& s) const {
    s.GetDict().PutReal(kKeyWidthA, fWidth);
    s.GetDict().PutInteger(kKeyWidthB, fOperator);
}

void GOVCheckLineWidth::LoadSelf(const GOVisitorSettings& s) {
    s.GetDict().GetReal(kKeyWidthA, fWidth);
    s.GetDict().GetInteger(kKeyWidthB, fOperator);
}

// GOVChangeLineWidth ------------------------------------------------------------------------

GOVChangeLineWidth::GOVChangeLineWidth(double width)
    : GOVDefaultChange(kGOVActionChangeLineWidth, 1, kStrTitleChangeLineWidth), fWidth(width) {
    SetReportCategory(GrReportCategory::eFix);
    SetWarningLevel(GrWarningLevel::eNone);
}

void GOVChangeLineWidth::LogConfiguration() {
    NewLoggingConfiguration(kStrLineWidthChanged);
}

void GOVChangeLineWidth::Visit(GOPath& path) {
    if (!path.IsStroked() || !(fWidth >= 0)) return;
    const double scale = path.GetMatrix().TransformLength(1.0) * ContentScale(path);
    if (!(scale > 0) || std::fabs(GOVEffectiveLineWidth(path) - fWidth) <= 1e-9) return;
    path.SetLineWidth(fWidth / scale);
    if (GOVRunScope* scope = GetRunScope()) scope->MarkChanged();
    LogCurrentObject();
}

void GOVChangeLineWidth::InitializeAttributes() {
    AddAttribute(kAttrLineWidth, GValue(fWidth));
}

void GOVChangeLineWidth::UpdateSelf() {
    fWidth = GetAttribute(kAttrLineWidth).GetDouble();
}

void GOVChangeLineWidth::SaveSelf(GOVisitorSettings& s) const {
    s.GetDict().PutReal(kKeyWidthA, fWidth);
}

void GOVChangeLineWidth::LoadSelf(const GOVisitorSettings& s) {
    s.GetDict().GetReal(kKeyWidthA, fWidth);
}

// Text point size -----------------------------------------------------------------------------

double GOVEffectivePointSize(const GOTextBase& text) {
    return text.GetRealPointSize() * ContentScale(text);
}

GOVSelectTextPointSize::GOVSelectTextPointSize(long op, double size)
    : GOVDefaultSelect(kGOVActionSelectTextPointSize, 1, kStrTitleSelectTextPointSize), fOperator(op), fSize(size) {}

bool GOVSelectTextPointSize::Select(GOTextBase& text) {
    return GComparatorBase::Compare(GOVEffectivePointSize(text), fOperator, fSize);
}

void GOVSelectTextPointSize::InitializeAttributes() {
    AddAttribute(kAttrOperator, GValue(fOperator));
    AddAttribute(kAttrSize, GValue(fSize));
}

void GOVSelectTextPointSize::UpdateSelf() {
    fOperator = long(GetAttribute(kAttrOperator).GetLong());
    fSize = GetAttribute(kAttrSize).GetDouble();
}

void GOVSelectTextPointSize::SaveSelf(GOVisitorSettings& s) const {
    s.GetDict().PutInteger(kKeyWidthA, fOperator);
    s.GetDict().PutReal(kKeyWidthB, fSize);
}

void GOVSelectTextPointSize::LoadSelf(const GOVisitorSettings& s) {
    s.GetDict().GetInteger(kKeyWidthA, fOperator);
    s.GetDict().GetReal(kKeyWidthB, fSize);
}

GOVCheckTextPointSize::GOVCheckTextPointSize(double size, long mode, long plates)
    : GOVDefaultCheck(kGOVActionCheckTextPointSize, 1, kStrTitleCheckTextPointSize),
      fSize(size),
      fMode(mode),
      fPlates(plates) {}

void GOVCheckTextPointSize::LogConfiguration() {
    if (GrRecordConfiguration* c = NewLoggingConfiguration(kStrTextTooSmall)) c->AddVariableName(kPointSizeName);
}

void GOVCheckTextPointSize::Visit(GOText& text) {
    const double size = GOVEffectivePointSize(text);
    if (!(size < fSize)) return;
    if (fMode == kTextOnPlates && GOVSelectNumOfColorPlates(5, fPlates, true, true).CountPlates(text) < fPlates) return;
    GrNamedValues values;
    GrSetNamedValue(values, kPointSizeName, GrValue(size));
    LogCurrentObject(values);
}

void GOVCheckTextPointSize::InitializeAttributes() {
    AddAttribute(kAttrSize, GValue(fSize));
    AddAttribute(GName("Mode"), GValue(fMode));
    AddAttribute(GName("Plates"), GValue(fPlates));
}

void GOVCheckTextPointSize::UpdateSelf() {
    fSize = GetAttribute(kAttrSize).GetDouble();
    fMode = long(GetAttribute(GName("Mode")).GetLong());
    fPlates = long(GetAttribute(GName("Plates")).GetLong());
}

void GOVCheckTextPointSize::SaveSelf(GOVisitorSettings& s) const {
    s.GetDict().PutReal(kKeyWidthA, fSize);
    s.GetDict().PutInteger(kKeyWidthB, fMode);
    s.GetDict().PutInteger(kKeyWidthC, fPlates);
}

void GOVCheckTextPointSize::LoadSelf(const GOVisitorSettings& s) {
    s.GetDict().GetReal(kKeyWidthA, fSize);
    s.GetDict().GetInteger(kKeyWidthB, fMode);
    s.GetDict().GetInteger(kKeyWidthC, fPlates);
}
