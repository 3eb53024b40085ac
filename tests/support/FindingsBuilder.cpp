#include "FindingsBuilder.h"

#include "GrReportCategory.h"

GrRecordConfiguration* FindingsBuilder::Config(int32_t category, GrWarningLevel::Type level, const char* message,
                                               int64_t actionID, bool allowSignOff)
{
    GrRecordConfiguration* c = fDB.GetConfigMgr().GetNewConfiguration(level, allowSignOff);
    c->GetContext().SetOverrideString(GString(message));
    c->LogConstant(GrRecordConstants::cCategory, GrValue(GrReportCategory::CategoryTypeToName(category)));
    c->LogConstant(GrRecordConstants::cActionID, GrValue(static_cast<long long>(actionID)));
    return c;
}

GrLoggedValues& FindingsBuilder::Content(GrRecordConfiguration* config, int32_t page, int32_t objectIndex, const GRect* box)
{
    return fDB.AddLog(*config, GrContentObjectID(objectIndex), page, box);
}

GrLoggedValues& FindingsBuilder::DocObject(GrRecordConfiguration* config, int32_t objectNumber)
{
    return fDB.AddLog(*config, GrIndirectObjectID(objectNumber, 0), -1);
}

void FindingsBuilder::FillSample(GrReportDatabase& database)
{
    FindingsBuilder b(database);
    GRect box(10, 20, 110, 70);
    auto* error = b.Config(GrReportCategory::eCheck, GrWarningLevel::eError, "Font not embedded", 2001, true);
    b.Content(error, 0, 3, &box).SetValue(GName("FontName"), GrValue("Helvetica"));
    b.Content(error, 2, 7, &box).SetValue(GName("FontName"), GrValue("Times-Roman"));
    auto* warning = b.Config(GrReportCategory::eCheck, GrWarningLevel::eWarning, "Image resolution below %1 ppi", 2002);
    warning->LogConstant(GName("Threshold"), GrValue(150L));
    b.Content(warning, 1, 0, &box).SetValue(GName("EffectiveResolution"), GrValue(72.0));
    auto* fix = b.Config(GrReportCategory::eFix, GrWarningLevel::eInfo, "Converted to CMYK", 2003);
    b.Content(fix, 1, 2);
    auto* fonts = b.Config(GrReportCategory::eFontInfo, GrWarningLevel::eInfo, "Font %FontName%", 2004);
    fonts->AddGroupingName(GName("FontName"));
    b.DocObject(fonts, 12).SetValue(GName("FontName"), GrValue("Helvetica"));
    b.DocObject(fonts, 15).SetValue(GName("FontName"), GrValue("Times-Roman"));
    auto* failure = b.Config(GrReportCategory::eAnticipatedFailure, GrWarningLevel::eError, "Processing failed", -1);
    database.AddLog(*failure, GrDocumentID(), -1).SetValue(GName("Instances"), GrValue(0L));
    database.FinishLogging(GRange());
}
