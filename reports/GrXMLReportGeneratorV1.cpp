/*
 * Turns report items into nested name and value elements, all sent through the one Writer(), so
 * each element opened must be closed in matching order. WriteOccurrences leaves the page of each
 * object in fOccurrencePages, and WriteLocations turns that list into locations and empties it, so
 * it has to run afterwards. A colour message is spread over several calls: BeginColorSpace opens
 * it, AddRow and AddLabelRow fill it, EndColorSpace closes it. EndObject queues colour pages in
 * fPendingColorLocations instead of writing them at once.
 */
#include "GrXMLReportGeneratorV1.h"

#include <algorithm>
#include <string>
#include <vector>

#include "GrRecordConfiguration.h"
#include "GrReportItem.h"
#include "GrReportNumbers.h"
#include "GrValueFileInfo.h"
#include "GrValueInkCoverage.h"

// Writes the bare pairs without an enclosing ConstantPairs, so that EndColorSpace can add them to
// the list BeginColorSpace left open. A null value still gets an empty ConstantValue.
void GrXMLReportGeneratorV1::WriteConstantPairs(const GrReportItem& item) {
    ForEachConstant(item, [this](const GName& name, const GrValue* value) {
        Writer().StartElement("ConstantPair");
        Writer().WriteElement("ConstantName", GBuffer(name.Str()));
        if (value)
            WriteValueElement("ConstantValue", *value);
        else
            Writer().WriteElement("ConstantValue", GString());
        Writer().EndElement();
    });
}

void GrXMLReportGeneratorV1::WriteConstants(const GrReportItem& item) {
    Writer().StartElement("ConstantPairs");
    WriteConstantPairs(item);
    Writer().EndElement();
}

void GrXMLReportGeneratorV1::WriteVarPair(const char* name, const GString& value) {
    Writer().StartElement("VarPair");
    Writer().WriteElement("VarName", GString(name));
    Writer().WriteElement("VarValue", value);
    Writer().EndElement();
}

// Expects an open VarPair whose VarName is already written, and adds its second half: a VarValue,
// or a nested VarPairs for file info and ink coverage. A value of one of those two types whose
// detail pointer is null takes the last branch.
void GrXMLReportGeneratorV1::WriteValue(const GrValue* value) {
    if (!value) {
        // A variable this object has no value for: an empty value keeps the pair valid.
        Writer().WriteElement("VarValue", GString());
        return;
    }
    if (value->GetType() == GrValue::eFileInfo && value->GetFileInfo()) {
        const GrValueFileInfo& info = *value->GetFileInfo();
        Writer().StartElement("VarPairs");
        for (int32_t f = 0; f < GrValueFileInfo::kNumFields; ++f)
            WriteVarPair(GrValueFileInfo::GetFieldName(f), FileInfoFieldText(info, f));
        Writer().EndElement();
    } else if (value->GetType() == GrValue::eInkCoverage && value->GetInkCoverage()) {
        const GrValueInkCoverage& ink = *value->GetInkCoverage();
        Writer().StartElement("VarPairs");
        WriteVarPair("Area", GrValueInkCoverage::FormatAreaWithUnit(ink.GetArea()));
        // The value of this pair is itself a list with one pair per ink, which keeps ink names one
        // level below "Area".
        Writer().StartElement("VarPair");
        Writer().WriteElement("VarName", GString("Inks"));
        Writer().StartElement("VarPairs");
        for (const GrValueInkCoverage::Ink& i : ink.GetInks()) {
            Writer().StartElement("VarPair");
            Writer().WriteElement("VarName", i.name);
            Writer().WriteElement("VarValue", GrValueInkCoverage::FormatAreaWithUnit(i.area));
            Writer().EndElement();
        }
        Writer().EndElement();
        Writer().EndElement();
        Writer().EndElement();
    } else {
        WriteValueElement("VarValue", *value);
    }
}

void GrXMLReportGeneratorV1::WriteOccurrences(const GrReportItem& item) {
    const int32_t n = GetOccurrenceCount(item);
    fOccurrencePages.clear();
    // A negative count cast to size_t would be huge and make reserve throw; as 0 it is harmless,
    // and the loop below does not run.
    fOccurrencePages.reserve(size_t(std::max(n, 0)));
    const GTable<GName> names = item.GetConfiguration()->GetVariableNames();
    // The names as written, made once for all occurrences.
    std::vector<GBuffer> nameTexts;
    nameTexts.reserve(names.GetSize());
    for (const GName& name : names) nameTexts.emplace_back(name.Str());
    Writer().StartElement("Occurences");
    for (int32_t i = 0; i < n; ++i) {
        Writer().StartElement("Occurence");
        Writer().StartElement("VarPairs");
        size_t at = 0;
        for (const GName& name : names) {
            int32_t validity = 0;
            const GrValue* value = item.GetValue(name, i, validity);
            Writer().StartElement("VarPair");
            Writer().WriteElement("VarName", nameTexts[at++]);
            WriteValue(value);
            Writer().EndElement();
        }
        Writer().EndElement();
        WriteAnyLocation(item, i);
        Writer().EndElement();
        // Pushed for every object, with -1 and repeats included; WriteLocations filters them.
        fOccurrencePages.push_back(item.GetObjectPageIdx(i));
    }
    Writer().EndElement();
}

void GrXMLReportGeneratorV1::WriteLocations(const GrReportItem& /*item*/) {
    // The pages of the occurrences just written, each once in order (the list serves no more).
    std::vector<int32_t>& pages = fOccurrencePages;
    // unique drops only adjacent repeats, hence the sort: 4, -1, 2, 4 becomes -1, 2, 4, and
    // locations are written for 2 and 4.
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    for (int32_t page : pages)
        if (page != -1) WritePageLocation(page);
    pages.clear();
}

void GrXMLReportGeneratorV1::BeginColorSpace(const GrReportItem& item, int32_t /*objectIndex*/) {
    Writer().StartElement("StringContext");
    Writer().WriteElement("BaseString", item.GetContextString());
    Writer().StartElement("ConstantPairs");
}

void GrXMLReportGeneratorV1::AddRow(const GString& label, const GString& value) {
    Writer().StartElement("ConstantPair");
    Writer().WriteElement("ConstantName", label);
    Writer().WriteElement("ConstantValue", value);
    Writer().EndElement();
}

void GrXMLReportGeneratorV1::AddLabelRow(const GString& label) {
    AddRow(label, GString());
}

// The element closed last is not opened by BeginColorSpace, so it must already be open when the
// colour space begins.
void GrXMLReportGeneratorV1::EndColorSpace(const GrReportItem& item) {
    WriteConstantPairs(item);
    Writer().EndElement();  // ConstantPairs
    WriteOccurrences(item);
    Writer().EndElement();  // StringContext
    Writer().EndElement();  // PreflightResultEntryMessage
}

// A negative maximum means no limit. With five colour pages, a maximum of 3 queues the first
// three, 0 queues none and -1 queues all five. Pages are appended, so those queued for earlier
// objects stay.
void GrXMLReportGeneratorV1::EndObject(const GrReportItem& /*item*/) {
    size_t n = fColorPages.size();
    if (GetMaxNumOccurrences() >= 0) n = std::min(n, static_cast<size_t>(GetMaxNumOccurrences()));
    fPendingColorLocations.insert(fPendingColorLocations.end(), fColorPages.begin(),
                                  fColorPages.begin() + static_cast<long>(n));
}
