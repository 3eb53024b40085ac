#include "FuzzTargets.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

#include <libxml/parser.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "GADoc.h"
#include "GADocOpenProbe.h"
#include "GADocRecovery.h"
#include "GException.h"
#include "ContentStreamTranscript.h"
#include "GOContentInterpreter.h"
#include "GPreferences.h"
#include "GlxParseSupport.h"
#include "GmActionListFile.h"
#include "GmEditengineLayer.h"
#include "GmProfileFile.h"
#include "GrRDBStorage.h"
#include "GrReportDatabase.h"
#include "GvVariableLayer.h"
#include "GvVariableSet.h"
#include "GvxXmlVariables.h"
#include "GxfXmlPreset.h"
#include "QX_EException.h"
#include "WO_JobOrder.h"

namespace {
std::string Bytes(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Runs f; the system's own exceptions are the expected answer to bad input.
template <typename F>
void Guarded(F&& f) {
    try {
        f();
    } catch (const GException&) {
    } catch (const QX_EException&) {
    }
}

// A file of this process for readers that take paths.
std::string ScratchFile(const char* leaf, const std::string& bytes) {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvex-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return std::filesystem::temp_directory_path().string();
        return pattern;
    }();
    const std::string path = folder + "/" + leaf;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}

void Ticket(const uint8_t* data, size_t size) {
    Guarded([&] { WO_ParseTicket(Bytes(data, size), "/nonexistent-fuzz-base", "fuzz.xml"); });
}

void Prefs(const uint8_t* data, size_t size) {
    std::map<GBuffer, std::map<GBuffer, GBuffer>> values;
    if (GPrefFileModule::Parse(GBuffer(Bytes(data, size)), values)) GPrefFileModule::Format(values);
}

// The bytes as the content stream of a one-page document.
void Content(const uint8_t* data, size_t size) {
    const std::string content = Bytes(data, size);
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    auto object = [&](const std::string& body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> "
        "/XObject << /Fm0 6 0 R >> /ExtGState << /G0 << /CA 0.5 >> >> /ColorSpace << /CS0 [/Indexed /DeviceRGB 1 <000000FFFFFF>] >> >> >>");
    object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    object("<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 14 >>\nstream\n0 0 5 5 re f\n\nendstream");
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t o : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    QPDF q;
    q.setSuppressWarnings(true);
    q.processMemoryFile("fuzz.pdf", pdf.data(), pdf.size());
    GOContentInterpreter interpreter(std::make_shared<GOContentResourceCache>());
    Guarded([&] { interpreter.InterpretPage(QPDFPageDocumentHelper(q).getAllPages().at(0).getObjectHandle()); });
}

// The content-stream reader alone, against the library's content parser: both must read the
// same operators, operands and inline image data and agree on damage; a difference is a
// finding (thrown as a foreign exception).
void ContentStream(const uint8_t* data, size_t size) {
    static GOContentStreamParser parser;
    const std::string content = Bytes(data, size);
    const ContentStreamTranscript::Transcript own = ContentStreamTranscript::OwnRead(content, parser);
    const ContentStreamTranscript::Transcript library = ContentStreamTranscript::LibraryRead(content);
    if (!(own == library))
        throw std::logic_error("content read differently:\n" + own.events + (own.damaged ? "(damaged)" : "") +
                               "\nthe library:\n" + library.events + (library.damaged ? "(damaged)" : ""));
}

// The open of damaged PDF files: the rebuild from the objects found, then the whole open
// (in this process: the probe is for what the library does, this is for what we do).
void PdfOpen(const uint8_t* data, size_t size) {
    std::string rebuilt;
    GADocRecovery::Rebuild(Bytes(data, size), rebuilt);
    Guarded([&] {
        GADoc doc;
        doc.OpenFromMemory(GBuffer(Bytes(data, size)), GString("fuzz.pdf"));
    });
}

void Profile(const uint8_t* data, size_t size) {
    Guarded([&] {
        auto file = GmProfileFile::FromBytes(GBuffer(Bytes(data, size)));
        if (file) (void)file->IsValid();
    });
}

void ActionList(const uint8_t* data, size_t size) {
    Guarded([&] {
        auto file = GmActionListFile::FromBytes(GBuffer(Bytes(data, size)));
        if (file) (void)file->IsValid();
    });
}

// The findings database as kept inside report PDFs.
void Findings(const uint8_t* data, size_t size) {
    Guarded([&] {
        GrReportDatabase database;
        GrRDBStorage::Read(database, GBuffer(Bytes(data, size)));
    });
}

// Variable sets, plain or encrypted (the encrypted form is an element of the same file).
void VariableSet(const uint8_t* data, size_t size) {
    const std::string path = ScratchFile("set.xml", Bytes(data, size));
    Guarded([&] {
        GvVariableSet set;
        ReadXmlPresetFile(GPathName(path), set);
    });
}

// External XML and XMP sources of variables go through the same safe parse.
void XmlSource(const uint8_t* data, size_t size) {
    Guarded([&] {
        xmlDocPtr doc = GlxParseSupport::ParseMemorySafely(reinterpret_cast<const char*>(data), size);
        if (doc) xmlFreeDoc(doc);
    });
}
}  // namespace

void StartFuzzTargets() {
    static const bool started = [] {
        GADocOpenLimits limits = GADocOpenProbe::GetLimits();
        limits.probe = false;
        GADocOpenProbe::SetLimits(limits);
        GmEditengineLayer::Initialize(3, 0);
        InitializeXmlVariableLayer();
        return true;
    }();
    (void)started;
}

const std::vector<FuzzTarget>& FuzzTargets() {
    static const std::vector<FuzzTarget> targets = {
        {"ticket", Ticket},
        {"prefs", Prefs},
        {"content", Content},
        {"content-stream", ContentStream},
        {"pdf-open", PdfOpen},
        {"profile", Profile},
        {"action-list", ActionList},
        {"findings", Findings},
        {"variable-set", VariableSet},
        {"xml-source", XmlSource},
    };
    return targets;
}

const FuzzTarget* FindFuzzTarget(const std::string& name) {
    for (const FuzzTarget& t : FuzzTargets())
        if (name == t.name) return &t;
    return nullptr;
}
