#include "PDFNormalize.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFMatrix.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

namespace fs = std::filesystem;

namespace {
// A reference that cannot be embedded; the message says why.
struct EmbedError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The file a file specification names (a string, or a dictionary with /UF or /F), which
// must lie in the base folder or below it.
fs::path ReferencedFile(QPDFObjectHandle spec, const fs::path& base)
{
    std::string name;
    if (spec.isString()) {
        name = spec.getUTF8Value();
    } else if (spec.isDictionary()) {
        if (spec.getKey("/UF").isString()) name = spec.getKey("/UF").getUTF8Value();
        else if (spec.getKey("/F").isString()) name = spec.getKey("/F").getUTF8Value();
    }
    if (name.empty()) throw EmbedError("a file specification names no file");
    fs::path p(name);
    if (p.is_relative()) p = base / p;
    std::error_code ec;
    fs::path real = fs::weakly_canonical(p, ec);
    fs::path root = fs::weakly_canonical(base, ec);
    auto rel = real.lexically_relative(root);
    if (ec || rel.empty() || *rel.begin() == "..")
        throw EmbedError("the referenced file \"" + name + "\" lies outside the document's folder");
    if (!fs::is_regular_file(real, ec)) throw EmbedError("the referenced file \"" + name + "\" does not exist");
    return real;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EmbedError("the referenced file \"" + path.string() + "\" cannot be read");
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

// Moves a stream's external data into the stream.
void EmbedExternalStream(QPDFObjectHandle stream, const fs::path& base)
{
    QPDFObjectHandle dict = stream.getDict();
    const std::string data = ReadAll(ReferencedFile(dict.getKey("/F"), base));
    QPDFObjectHandle filter = dict.getKey("/FFilter");
    QPDFObjectHandle parms = dict.getKey("/FDecodeParms");
    stream.replaceStreamData(data, filter.isNull() ? QPDFObjectHandle::newNull() : filter,
                             parms.isNull() ? QPDFObjectHandle::newNull() : parms);
    dict.removeKey("/F");
    dict.removeKey("/FFilter");
    dict.removeKey("/FDecodeParms");
    dict.removeKey("/DL");
}

// Replaces a reference XObject's proxy content by the referenced page, fitted into the
// form's bounding box.
void EmbedReferencedPage(QPDF& pdf, QPDFObjectHandle form, const fs::path& base,
                         std::map<std::string, std::shared_ptr<QPDF>>& opened)
{
    QPDFObjectHandle ref = form.getDict().getKey("/Ref");
    const fs::path file = ReferencedFile(ref.getKey("/F"), base);
    std::shared_ptr<QPDF>& other = opened[file.string()];
    if (!other) {
        other = std::make_shared<QPDF>();
        other->setSuppressWarnings(true);
        other->processFile(file.string().c_str());
    }
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*other).getAllPages();
    QPDFObjectHandle pageKey = ref.getKey("/Page");
    if (!pageKey.isInteger()) throw EmbedError("a reference XObject names its page by label, which is not supported");
    long long index = pageKey.getIntValue();
    if (index < 0 || index >= static_cast<long long>(pages.size()))
        throw EmbedError("the referenced page " + std::to_string(index) + " does not exist in \"" + file.string() + "\"");
    QPDFObjectHandle imported = pdf.copyForeignObject(pages[static_cast<size_t>(index)].getFormXObjectForPage());

    QPDFObjectHandle bbox = form.getDict().getKey("/BBox");
    if (!bbox.isRectangle()) throw EmbedError("a reference XObject has no bounding box");
    std::vector<QPDFPageObjectHelper> own = QPDFPageDocumentHelper(pdf).getAllPages();
    if (own.empty()) throw EmbedError("the document has no pages");
    QPDFMatrix fit = own.front().getMatrixForFormXObjectPlacement(imported, bbox.getArrayAsRectangle(), false, true, true);

    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Fx0", imported);
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    form.getDict().replaceKey("/Resources", resources);
    form.getDict().removeKey("/Ref");
    form.replaceStreamData("q " + fit.unparse() + " cm /Fx0 Do Q\n", QPDFObjectHandle::newNull(),
                           QPDFObjectHandle::newNull());
}
}

void PDFNormalize::Prepare::Error(const std::string& text)
{
    if (fErrors) fErrors->ReportError(text);
}

void PDFNormalize::Prepare::Status(const std::string& text, int percent)
{
    if (fStatus) fStatus->ReportStatus(text, percent);
}

bool PDFNormalize::Prepare::Execute(const CVS_TFileSpec& source, const CVS_TFileSpec& target)
{
    fEmbedded = 0;
    const fs::path src = source.GetNativePath();
    const fs::path base = src.parent_path().empty() ? fs::path(".") : src.parent_path();
    std::error_code ec;
    if (fs::weakly_canonical(src, ec) == fs::weakly_canonical(target.GetNativePath(), ec)) {
        Error("the prepared copy must not replace its source");
        return false;
    }
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(src.string().c_str());
        Status("Preparing " + src.filename().string(), 0);
        std::map<std::string, std::shared_ptr<QPDF>> opened;
        bool ok = true;
        for (QPDFObjectHandle obj : pdf.getAllObjects()) {
            if (!obj.isStream()) continue;
            QPDFObjectHandle dict = obj.getDict();
            const bool isImage = dict.getKey("/Subtype").isNameAndEquals("/Image");
            try {
                if (dict.hasKey("/F") && (isImage ? fEmbedImages : fEmbedGraphics)) {
                    EmbedExternalStream(obj, base);
                    ++fEmbedded;
                }
                if (fEmbedGraphics && dict.getKey("/Subtype").isNameAndEquals("/Form") && dict.getKey("/Ref").isDictionary()) {
                    EmbedReferencedPage(pdf, obj, base, opened);
                    ++fEmbedded;
                }
            } catch (const EmbedError& e) {
                Error("Object " + std::to_string(obj.getObjectID()) + ": " + e.what());
                ok = false;
            }
        }
        if (!ok) return false;
        Status("Writing the prepared copy", 90);
        QPDFWriter writer(pdf, target.GetNativePath().c_str());
        writer.setStaticID(false);
        writer.write();
        Status("Prepared " + src.filename().string(), 100);
        return true;
    } catch (const std::exception& e) {
        Error(e.what());
    } catch (...) {
        Error("unknown error while preparing the document");
    }
    fs::remove(target.GetNativePath(), ec);
    return false;
}
