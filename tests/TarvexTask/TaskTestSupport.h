#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "ObjectsPdf.h"
#include "TW_JobHost.h"
#include "TW_TTask.h"

// A fresh folder below /tmp for one test, removed with the object.
class TestFolder {
public:
    TestFolder() {
        char pattern[] = "/tmp/tarvextask_testXXXXXX";
        fPath = mkdtemp(pattern);
    }
    ~TestFolder() {
        std::error_code ec;
        std::filesystem::remove_all(fPath, ec);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& Path() const { return fPath; }
    std::filesystem::path operator/(const std::string& name) const { return fPath / name; }

    std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
        std::filesystem::path p = fPath / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

    static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::filesystem::path fPath;
};

// The sample profile and inputs of examples/: the profile finds an error in the PDF 1.4
// flyer and none in the PDF 1.6 poster.
inline const std::filesystem::path kSampleProfile =
    std::filesystem::path(TARVEX_SOURCE_DIR) / "examples" / "profiles" / "PDF15.kfp";
inline const std::filesystem::path kSampleOldPDF =
    std::filesystem::path(TARVEX_SOURCE_DIR) / "examples" / "input" / "Flyer.pdf";
inline const std::filesystem::path kSampleNewPDF =
    std::filesystem::path(TARVEX_SOURCE_DIR) / "examples" / "input" / "Poster.pdf";

// One job parameter of a ticket; value is its typed element ("<Bool>true</Bool>").
inline std::string TicketParameter(const std::string& key, const std::string& value) {
    return "<Parameter key=\"" + key + "\">" + value + "</Parameter>";
}

// The text of a preflight ticket over the inputs, with the output element and the
// parameters (TicketParameter's).
inline std::string PreflightTicket(const std::vector<std::string>& inputs, const std::string& output,
                                   const std::string& parameters) {
    std::string list;
    for (const std::string& input : inputs) list += "<Input>" + input + "</Input>";
    return "<Ticket taskType=\"TARVEXTASK\"><Routing text=\"Preflight\"/><Inputs>" + list + "</Inputs>" + output +
           "<Parameters>" + parameters + "</Parameters></Ticket>";
}

// The ticket of a job of the sample profile over one input, <job>/in/x.pdf (a copy of the
// sample PDF 1.6 poster, the name the test pause points take), its outputs in <job>/out;
// the path of the ticket written into the job's folder.
inline std::string SampleXJobTicket(const TestFolder& job) {
    std::filesystem::create_directories(job / "in");
    std::filesystem::copy_file(kSampleNewPDF, job / "in" / "x.pdf");
    return job
        .Write("job.xml",
               PreflightTicket({(job / "in" / "x.pdf").string()}, "<Output folder=\"" + (job / "out").string() + "\"/>",
                               TicketParameter("TarvexTask.Profile", "<URL>" + kSampleProfile.string() + "</URL>")))
        .string();
}

// A small but complete PDF: one empty page, with a valid cross-reference table.
inline std::string MinimalPDF() {
    return PDFOfObjects({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
    });
}

// A task whose run operation does nothing, for binding to a job host.
class IdleTask : public TW_TTask {
public:
    uint32_t Run(const AT_TTicket&) override { return 0; }
};

// A job host over a ticket without inputs, writing its lines into a string, with an idle
// task bound to it.
struct BoundTask {
    explicit BoundTask(const TestFolder& folder, const std::string& extra = std::string())
        : host(WO_ParseTicket("<Ticket taskType=\"TARVEXTASK\"><Output folder=\"out\"/>" + extra + "</Ticket>",
                              folder.Path().string(), "ticket.xml"),
               TW_THostOptions(), lines) {
        host.Bind(task);
    }
    std::ostringstream lines;
    TW_TJobHost host;
    IdleTask task;
};
