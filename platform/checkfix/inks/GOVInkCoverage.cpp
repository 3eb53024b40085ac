#include "GOVInkCoverage.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "GComparatorBase.h"
#include "GException.h"
#include "GFileSystemBase.h"
#include "GLookupTable.h"
#include "GODocument.h"
#include "GOPage.h"
#include "GOPath.h"
#include "GOText.h"
#include "GOVCheckfixActionIDs.h"
#include "GOVCheckfixStrings.h"
#include "GOVColorRangeVisitors.h"
#include "GOVNewConfiguration.h"
#include "GOVSettingsTable.h"
#include "GOVisitorSettings.h"
#include "GrRecordConfiguration.h"

extern char** environ;

namespace {
const char* const kCoverageName = "Coverage";
const char* const kReasonName = "Reason";
constexpr double kResolution = 72;
enum InkCoverageSettingsKey : long { kKeyLimit = 1, kKeyOperator = 2, kKeyMeasurement = 3, kKeyBox = 4, kKeyUse = 5 };

// A folder of its own for one rendering, removed with everything in it when the object goes.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string base = GFileSystemBase::GetSpecialPath(GFileSystemBase::kLibraryTempFolder).GetNativePath();
        if (base.empty() || access(base.c_str(), W_OK) != 0) {
            const char* tmp = std::getenv("TMPDIR");
            base = tmp && *tmp ? tmp : "/tmp";
        }
        std::string pattern = base + "/InkCoverage_XXXXXX";
        if (mkdtemp(pattern.data())) fPath = pattern;
    }
    ~ScratchFolder() {
        for (const std::string& f : fFiles) std::remove(f.c_str());
        if (!fPath.empty()) rmdir(fPath.c_str());
    }
    bool IsValid() const { return !fPath.empty(); }
    std::string File(const std::string& leaf) {
        fFiles.push_back(fPath + "/" + leaf);
        return fFiles.back();
    }

private:
    std::string fPath;
    std::vector<std::string> fFiles;
};

// Runs a program with arguments (no shell), its output discarded; its exit status or -1.
int RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads a PAM file of depth 4 and maxval 255.
bool ReadPam(const std::string& path, GOVInkRaster& raster) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line != "P7") return false;
    long width = 0, height = 0, depth = 0, maxval = 0;
    while (std::getline(in, line) && line != "ENDHDR") {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "WIDTH") words >> width;
        if (key == "HEIGHT") words >> height;
        if (key == "DEPTH") words >> depth;
        if (key == "MAXVAL") words >> maxval;
    }
    if (line != "ENDHDR" || width <= 0 || height <= 0 || depth != 4 || maxval != 255) return false;
    if (width > 100000 || height > 100000) return false;
    raster.width = width;
    raster.height = height;
    raster.cmyk.resize(size_t(width) * size_t(height) * 4);
    in.read(reinterpret_cast<char*>(raster.cmyk.data()), std::streamsize(raster.cmyk.size()));
    return size_t(in.gcount()) == raster.cmyk.size();
}

const char* BoxOption(long pageBoxType) {
    static const std::pair<long, const char*> kBoxOptions[] = {{GOPage::kCropBox, "-dUseCropBox"},
                                                               {GOPage::kBleedBox, "-dUseBleedBox"},
                                                               {GOPage::kTrimBox, "-dUseTrimBox"},
                                                               {GOPage::kArtBox, "-dUseArtBox"}};
    return GLookup(kBoxOptions, pageBoxType, nullptr);
}
// The finding of a coverage check: "Coverage", percent to one decimal.
void InkLogCoverage(GOVisitorBase& visitor, double coverage) {
    GrNamedValues values;
    GrSetNamedValue(values, kCoverageName, GrValue(double(long(coverage * 10 + 0.5)) / 10));
    visitor.LogCurrentObject(values);
}
}  // namespace

double GOVInkRaster::CoverageAt(long x, long y) const {
    const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
    return (cmyk[at] + cmyk[at + 1] + cmyk[at + 2] + cmyk[at + 3]) * 100.0 / 255.0;
}

double GOVInkRaster::MaxCoverage(long side) const {
    if (width <= 0 || height <= 0) return 0;
    side = std::clamp(side, 1L, std::min(width, height));
    // Sums over rectangles from a summed-area table of the per-pixel ink totals (0..1020).
    std::vector<int64_t> sums(size_t(width + 1) * size_t(height + 1), 0);
    auto at = [&](long x, long y) -> int64_t& { return sums[size_t(y) * size_t(width + 1) + size_t(x)]; };
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) {
            const size_t p = (size_t(y) * size_t(width) + size_t(x)) * 4;
            const int64_t total = int64_t(cmyk[p]) + cmyk[p + 1] + cmyk[p + 2] + cmyk[p + 3];
            at(x + 1, y + 1) = total + at(x, y + 1) + at(x + 1, y) - at(x, y);
        }
    int64_t best = 0;
    for (long y = side; y <= height; ++y)
        for (long x = side; x <= width; ++x)
            best = std::max(best, at(x, y) - at(x - side, y) - at(x, y - side) + at(x - side, y - side));
    return double(best) * 100.0 / 255.0 / double(side * side);
}

bool GOVRenderPageInks(GOPage& page, long pageBoxType, double resolution, GOVInkRaster& raster, std::string& reason) {
    ScratchFolder folder;
    if (!folder.IsValid()) {
        reason = "no temporary folder";
        return false;
    }
    const std::string pdfPath = folder.File("page.pdf");
    const std::string pamPath = folder.File("page.pam");
    try {
        // The page alone, as a document of its own (inherited attributes made the page's).
        GODocument single(true);
        single.InsertPageCopy(-1, page);
        QPDFWriter writer(single.GetGADoc().GetQPDF(), pdfPath.c_str());
        writer.setStaticID(true);
        writer.write();
    } catch (const GException& e) {
        reason = "the page could not be written: " + e.GetDescription().GetUTF8();
        return false;
    } catch (const std::exception& e) {
        reason = std::string("the page could not be written: ") + e.what();
        return false;
    }
    std::vector<std::string> args = {"gs",
                                     "-dSAFER",
                                     "-dBATCH",
                                     "-dNOPAUSE",
                                     "-dQUIET",
                                     "-sDEVICE=pamcmyk32",
                                     "-r" + std::to_string(int(resolution)),
                                     "-o",
                                     pamPath};
    if (const char* box = BoxOption(pageBoxType)) args.push_back(box);
    args.push_back(pdfPath);
    const int status = RunProgram(args);
    if (status != 0) {
        reason = status < 0 ? "ghostscript could not be started" : "ghostscript failed to render the page";
        return false;
    }
    if (!ReadPam(pamPath, raster)) {
        reason = "the rendered page could not be read";
        return false;
    }
    raster.resolution = resolution;
    return true;
}

// GOVCheckInkCoverage -----------------------------------------------------------------------

GOVCheckInkCoverage::GOVCheckInkCoverage(long limit, long op, double measurement, long pageBoxType)
    : GOVInkCoverageCheck(kGOVActionCheckInkCoverage, kStrTitleCheckInkCoverage, limit, op, measurement),
      fPageBoxType(pageBoxType) {}

void GOVCheckInkCoverage::LogConfiguration() {
    GOVNewConfiguration(*this, kStrInkCoverageExceeded, {kCoverageName});
    GOVNewConfiguration(*this, kStrInkCoverageNotMeasured, {kReasonName});
}

void GOVCheckInkCoverage::Visit(GOPage& page) {
    GOVInkRaster raster;
    std::string reason;
    if (!GOVRenderPageInks(page, fPageBoxType, kResolution, raster, reason)) {
        GrNamedValues values;
        GrSetNamedValue(values, kReasonName, GrValue(GString(reason)));
        LogCurrentObject(values, GetLoggingConfiguration(1));
        return;
    }
    const long side = fMeasurement > 0 ? long(fMeasurement * raster.resolution / 72.0 + 0.5) : 1;
    const double coverage = raster.MaxCoverage(side);
    if (!GComparatorBase::Compare(coverage, fOperator, double(fLimit))) return;
    InkLogCoverage(*this, coverage);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckInkCoverage, GOVField<&GOVCheckInkCoverage::fLimit>(kKeyLimit, "Limit"),
                          GOVField<&GOVCheckInkCoverage::fOperator>(kKeyOperator, "Operator"),
                          GOVField<&GOVCheckInkCoverage::fMeasurement>(kKeyMeasurement, "Measurement"),
                          GOVField<&GOVCheckInkCoverage::fPageBoxType>(kKeyBox, "PageBox"))

// GOVCheckCMYKInkCoverage -------------------------------------------------------------------

GOVCheckCMYKInkCoverage::GOVCheckCMYKInkCoverage(long limit, long op, bool useMeasurement, double measurement)
    : GOVInkCoverageCheck(kGOVActionCheckCMYKInkCoverage, kStrTitleCheckCMYKInkCoverage, limit, op, measurement),
      fUseMeasurement(useMeasurement) {}

void GOVCheckCMYKInkCoverage::LogConfiguration() {
    GOVNewConfiguration(*this, kStrInkCoverageExceeded, {kCoverageName});
}

void GOVCheckCMYKInkCoverage::Visit(GOContentObject& object) {
    auto* element = dynamic_cast<GOElement*>(&object);
    if (!element || !(dynamic_cast<GOPath*>(element) || dynamic_cast<GOText*>(element))) return;
    if (fUseMeasurement) {
        const GRect box = object.GetBoundingBox(1);
        if (box.Width() < fMeasurement || box.Height() < fMeasurement) return;
    }
    double highest = -1;
    for (const GOColorSpec* color : GOVPaintedColorsOfKind(*element, 0)) {
        double cmyk[4] = {};
        if (!GOVColorToCMYK(*color, cmyk)) continue;
        highest = std::max(highest, (cmyk[0] + cmyk[1] + cmyk[2] + cmyk[3]) * 100.0);
    }
    if (highest < 0 || GComparatorBase::Compare(highest, fOperator, double(fLimit))) return;
    InkLogCoverage(*this, highest);
}

GOV_DEFINE_SETTINGS_TABLE(GOVCheckCMYKInkCoverage, GOVField<&GOVCheckCMYKInkCoverage::fLimit>(kKeyLimit, "Limit"),
                          GOVField<&GOVCheckCMYKInkCoverage::fOperator>(kKeyOperator, nullptr),
                          GOVField<&GOVCheckCMYKInkCoverage::fUseMeasurement>(kKeyUse, nullptr),
                          GOVField<&GOVCheckCMYKInkCoverage::fMeasurement>(kKeyMeasurement, "Measurement"))
