/*
 * Gathers the filter names of page content streams and images as the run goes from page to page,
 * and logs one finding for each image visited and one for the whole document. StartProcessing
 * resets the totals, RunPage and Visit both feed NoteStream, which folds each stream into them,
 * and RunDocumentEnd logs the result. The totals live in the visitor, so they hold for one run
 * only.
 */
#include "GOVInformFilterFormatCompr.h"

#include <qpdf/QPDFObjectHandle.hh>

#include "GOContent.h"
#include "GOImage.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVImageVisitors.h"
#include "GOVNewConfiguration.h"
#include "GOVRunScope.h"
#include "GrRecordConfiguration.h"
#include "GOContentAs.h"

namespace {
// The filter names of a stream, outermost first, without the slash.
std::vector<std::string> FiltersOf(QPDFObjectHandle dict) {
    // A missing /Filter gives an empty list, and array items that are not names are skipped.
    // [/ASCII85Decode /FlateDecode] gives ASCII85Decode, then FlateDecode; the order matters,
    // since NoteStream looks at the front one.
    std::vector<std::string> out;
    if (!dict.isDictionary()) return out;
    QPDFObjectHandle f = dict.getKey("/Filter");
    if (f.isName()) {
        out.push_back(f.getName().substr(1));
    } else if (f.isArray()) {
        for (int i = 0; i < f.getArrayNItems(); ++i)
            if (f.getArrayItem(i).isName()) out.push_back(f.getArrayItem(i).getName().substr(1));
    }
    return out;
}

GrValue FilterList(const std::vector<std::string>& filters) {
    std::vector<GrValue> names;
    for (const std::string& f : filters) names.emplace_back(GName(f));
    return GrValue(names);
}
}  // namespace

GOVInformFilterFormatCompr::GOVInformFilterFormatCompr()
    : GOVContentVisitor(kGOVActionInformFilterFormatCompr, 1, kStrTitleInformFilters) {
    SetReportCategory(GrReportCategory::eImageInfo);
    SetWarningLevel(GrWarningLevel::eNone);
}

bool GOVInformFilterFormatCompr::IsASCII(const std::string& f) {
    // AHx and A85 are the short names PDF allows in inline images.
    return f == "ASCIIHexDecode" || f == "ASCII85Decode" || f == "AHx" || f == "A85";
}

bool GOVInformFilterFormatCompr::IsCompressing(const std::string& f) {
    // Crypt only encrypts, so it does not count; a name unknown here does count as compressing.
    return !IsASCII(f) && f != "Crypt";
}

void GOVInformFilterFormatCompr::StartProcessing() {
    fFilters.clear();
    // Both flags start true because NoteStream can only turn them off.
    fAllCompressed = true;
    fAllASCII = true;
    fStreams = 0;
}

void GOVInformFilterFormatCompr::NoteStream(const std::vector<std::string>& filters) {
    ++fStreams;
    bool compressed = false;
    for (const std::string& f : filters) {
        fFilters.insert(f);
        compressed = compressed || IsCompressing(f);
    }
    fAllCompressed = fAllCompressed && compressed;
    // The empty test must precede front(), which is undefined on an empty vector. ASCII85Decode
    // with FlateDecode leaves both flags as they were, FlateDecode alone clears the ASCII one, and
    // a stream without filters clears both.
    fAllASCII = fAllASCII && !filters.empty() && IsASCII(filters.front());
}

// The images' findings are image information; the document's finding is part of the
// general information on the document (its compression), a configuration of its own.
void GOVInformFilterFormatCompr::LogConfiguration() {
    GOVNewConfiguration(*this, kStrFilterFormatCompr, {"FilterTypes", "IsCompressed", "ImageType"});
    // This must stay the second configuration, as RunDocumentEnd fetches it by index 1.
    if (GrRecordConfiguration* c = NewLoggingConfiguration(kStrFilterFormatCompr, GrReportCategory::eGeneralDocInfo))
        for (const char* name : {"FilterTypes", "IsCompressed", "DataFormat"}) c->AddVariableName(name);
}

void GOVInformFilterFormatCompr::RunPage(GOVRunScope& scope) {
    // The page's content streams count when the page itself is selected.
    if (scope.GetState().GetCurrent().ContainsScopeObject())
        if (GOPageContent* content = scope.GetObjects().GetPageContent()) {
            QPDFObjectHandle contents = content->GetPage().getKey("/Contents");
            if (contents.isStream()) {
                NoteStream(FiltersOf(contents.getDict()));
            } else if (contents.isArray()) {
                // Each part of a split page content counts as a stream of its own.
                for (int i = 0; i < contents.getArrayNItems(); ++i)
                    if (contents.getArrayItem(i).isStream()) NoteStream(FiltersOf(contents.getArrayItem(i).getDict()));
            }
        }
    GOVDefaultInform::RunPage(scope);
}

void GOVInformFilterFormatCompr::Visit(GOContentObject& object) {
    auto* image = GOContentAs<GOImageInterface>(&object);
    if (!image) return;
    std::vector<std::string> filters = image->GetFilters();
    NoteStream(filters);
    bool compressed = false;
    for (const std::string& f : filters) compressed = compressed || IsCompressing(f);
    GrNamedValues values;
    GrSetNamedValue(values, "FilterTypes", FilterList(filters));
    GrSetNamedValue(values, "IsCompressed", GrValue(compressed));
    GrSetNamedValue(values, "ImageType", GrValue(long(GOVSelectImageType::ImageTypeOf(*image))));
    LogCurrentObject(values);
}

void GOVInformFilterFormatCompr::RunDocumentEnd(GOVRunScope& scope) {
    scope.SetCurrentObject(GOVObjectRef::Document());
    // Without streams both flags would still be true and claim compressed ASCII data, so nothing
    // is logged.
    if (fStreams > 0) {
        GrNamedValues values;
        GrSetNamedValue(values, "FilterTypes", FilterList(std::vector<std::string>(fFilters.begin(), fFilters.end())));
        GrSetNamedValue(values, "IsCompressed", GrValue(fAllCompressed));
        GrSetNamedValue(values, "DataFormat", GrValue(GString(fAllASCII ? "ASCII" : "Binary")));
        LogCurrentObject(values, GetLoggingConfiguration(1));
    }
    GOVDefaultInform::RunDocumentEnd(scope);
}
