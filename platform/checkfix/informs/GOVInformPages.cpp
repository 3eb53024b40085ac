/*
 * Logs one finding per selected page with the page's five boxes, its rotation and its user unit.
 * The constructor and the configuration macro declare the category and the value names, and
 * RunPage fills in the values. The names set in RunPage repeat those in the macro, so a renamed or
 * added value has to change in both.
 */
#include "GOPage.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVInformFilterFormatCompr.h"
#include "GOVNewConfiguration.h"
#include "GOVRunScope.h"
#include "GrRecordConfiguration.h"

GOVInformPages::GOVInformPages() : GOVDefaultInform(kGOVActionInformPages, 1, kStrTitleInformPages) {
    SetReportCategory(GrReportCategory::ePageBoxInfo);
    SetWarningLevel(GrWarningLevel::eNone);
}

GOV_DEFINE_LOG_CONFIGURATION(GOVInformPages, kStrPageInfo, "MediaBox", "CropBox", "TrimBox", "BleedBox", "ArtBox",
                             "Rotate", "PageScalingFactor")

void GOVInformPages::RunPage(GOVRunScope& scope) {
    GOPage* page = scope.GetPage();
    if (!page || !scope.GetState().GetCurrent().ContainsScopeObject()) return;
    scope.SetCurrentObject(GOVObjectRef::Page(scope.GetPageIndex()));
    static const std::pair<const char*, long> kBoxes[] = {{"MediaBox", GOPage::kMediaBox},
                                                          {"CropBox", GOPage::kCropBox},
                                                          {"TrimBox", GOPage::kTrimBox},
                                                          {"BleedBox", GOPage::kBleedBox},
                                                          {"ArtBox", GOPage::kArtBox}};
    GRect boxes[5];
    page->GetPageBoxes(boxes);
    GrNamedValues values;
    // The offset from kMediaBox picks the rectangle, not the row in kBoxes: a constant two above
    // kMediaBox reads boxes[2]. The five constants must therefore stay within kMediaBox to
    // kMediaBox + 4.
    for (const auto& box : kBoxes) GrSetNamedValue(values, box.first, GrValue(boxes[box.second - GOPage::kMediaBox]));
    GrSetNamedValue(values, "Rotate", GrValue(long(page->GetRotation())));
    GrSetNamedValue(values, "PageScalingFactor", GrValue(page->GetUserUnit()));
    LogCurrentObject(values);
}
