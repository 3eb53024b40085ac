/*
 * Writes report items as elements that carry their name in an attribute, and folds objects with
 * identical values into one element. WriteOccurrences first collects the value pointers of each
 * object, then groups the objects by them, and only then writes, since a group's locations are
 * known once all objects have been seen. For colour entries BeginColorSpace opens a context, the
 * row methods add to it, and EndColorSpace adds constants, occurrences and colour pages before
 * closing it.
 */
#include "GrXMLReportGeneratorV2.h"

#include <algorithm>
#include <string>
#include <vector>

#include "GrRecordConfiguration.h"
#include "GrReportItem.h"
#include "GrValueFileInfo.h"
#include "GrValueInkCoverage.h"

namespace {

// Matches on the first nine characters, case-sensitively, so longer names with this beginning
// match too, while a shorter name never does.
bool IsInstancesName(const GName& name) {
    return std::string(name.Str()).compare(0, 9, "Instances") == 0;
}

}  // namespace

// Adds no enclosing element, so EndColorSpace can call it directly and its constants become
// siblings of the rows from AddRow. A null value leaves an element with just the name.
void GrXMLReportGeneratorV2::WriteConstants(const GrReportItem& item) {
    ForEachConstant(item, [this](const GName& name, const GrValue* value) {
        Writer().StartElement("Const");
        Writer().WriteAttribute("name", GBuffer(name.Str()));
        if (value) WriteValueText(*value);
        Writer().EndElement();
    });
}

void GrXMLReportGeneratorV2::WriteVar(const char* name, const GString& text) {
    Writer().StartElement("Var");
    Writer().WriteAttribute("name", GString(name));
    Writer().WriteText(text);
    Writer().EndElement();
}

void GrXMLReportGeneratorV2::WriteOccurrences(const GrReportItem& item) {
    const int32_t n = GetOccurrenceCount(item);
    std::vector<GName> names;
    for (const GName& name : item.GetConfiguration()->GetVariableNames())
        if (!IsInstancesName(name)) names.push_back(name);

    // Objects grouped by the identity of their value objects, in first-seen order.
    std::vector<std::pair<std::vector<const GrValue*>, std::vector<int32_t>>> groups;
    for (int32_t j = 0; j < n; ++j) {
        std::vector<const GrValue*> tuple;
        for (const GName& name : names) {
            int32_t validity = 0;
            tuple.push_back(item.GetValue(name, j, validity));
        }
        // The linear search keeps the groups in first-seen order, at a cost that grows with
        // objects times groups.
        auto found = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == tuple; });
        if (found == groups.end())
            groups.emplace_back(std::move(tuple), std::vector<int32_t>{j});
        else
            found->second.push_back(j);
    }

    for (const auto& group : groups) {
        Writer().StartElement("Instance");
        // k indexes names and the tuple alike, because the tuple was filled in the order of names.
        for (size_t k = 0; k < names.size(); ++k) {
            const GrValue* value = group.first[k];
            Writer().StartElement("Var");
            Writer().WriteAttribute("name", GBuffer(names[k].Str()));
            if (value && value->GetType() == GrValue::eFileInfo && value->GetFileInfo()) {
                for (int32_t f = 0; f < GrValueFileInfo::kNumFields; ++f)
                    WriteVar(GrValueFileInfo::GetFieldName(f), FileInfoFieldText(*value->GetFileInfo(), f));
            } else if (value && value->GetType() == GrValue::eInkCoverage && value->GetInkCoverage()) {
                const GrValueInkCoverage& ink = *value->GetInkCoverage();
                WriteVar("Area", GrValueInkCoverage::FormatAreaWithUnit(ink.GetArea()));
                Writer().StartElement("Var");
                Writer().WriteAttribute("name", GString("Inks"));
                for (const GrValueInkCoverage::Ink& i : ink.GetInks()) {
                    Writer().StartElement("Var");
                    Writer().WriteAttribute("name", i.name);
                    Writer().WriteText(GrValueInkCoverage::FormatAreaWithUnit(i.area));
                    Writer().EndElement();
                }
                Writer().EndElement();
            } else if (value) {
                WriteValueText(*value);
            }
            Writer().EndElement();
        }
        // The values above are written once per group, the location once per object in it.
        for (int32_t j : group.second) WriteAnyLocation(item, j);
        Writer().EndElement();
    }
}

void GrXMLReportGeneratorV2::BeginColorSpace(const GrReportItem& item, int32_t /*objectIndex*/) {
    Writer().StartElement("StringContext");
    Writer().WriteElement("BaseString", item.GetContextString());
}

void GrXMLReportGeneratorV2::AddRow(const GString& label, const GString& value) {
    Writer().StartElement("Const");
    Writer().WriteAttribute("name", label);
    Writer().WriteText(value);
    Writer().EndElement();
}

void GrXMLReportGeneratorV2::AddLabelRow(const GString& label) {
    Writer().StartElement("Const");
    Writer().WriteAttribute("name", label);
    Writer().EndElement();
}

// fColorPages must be filled before this call, as its pages are written here inside the message.
void GrXMLReportGeneratorV2::EndColorSpace(const GrReportItem& item) {
    WriteConstants(item);
    WriteOccurrences(item);
    size_t n = fColorPages.size();
    if (GetMaxNumOccurrences() >= 0) n = std::min(n, static_cast<size_t>(GetMaxNumOccurrences()));
    // This extra element holds only page locations, no variables, and is written even when n is 0.
    // A negative maximum keeps all pages; a maximum of 2 with five pages writes the first two.
    Writer().StartElement("Instance");
    for (size_t k = 0; k < n; ++k) WritePageLocation(fColorPages[k]);
    Writer().EndElement();  // Instance
    Writer().EndElement();  // StringContext
    Writer().EndElement();  // PreflightResultEntryMessage
}
