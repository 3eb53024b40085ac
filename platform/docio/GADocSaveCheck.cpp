#include "GADocSaveCheck.h"

#include <qpdf/QPDF.hh>

#include <algorithm>

#include "GADocioErrors.h"
#include "GAFileInputSource.h"
#include "GAStreamLimits.h"

namespace {
// True when the stream's data decode at the general level (Flate, LZW, ASCII layers);
// also true when the data pass the stream limits, which are not this check's to judge.
bool Decodes(QPDFObjectHandle stream) {
    try {
        return GADecodeStreamCounted(stream, qpdf_dl_generalized);
    } catch (const GAStreamLimitExceeded&) {
        return true;
    } catch (...) {
        return false;
    }
}

[[noreturn]] void Refuse(const std::string& target, const std::string& reason) {
    throw GException(kGAErrSave,
                     {GString(target), GString("the written file does not read back as the document does: " + reason)});
}
}  // namespace

void GAReadFile(QPDF& reader, const std::string& file, const std::string& password) {
    const char* pw = password.empty() ? nullptr : password.c_str();
    auto input = GAFileInputSource::Open(file, file);
    if (!input) {
        // The library's own open gives the error its usual text.
        reader.processFile(file.c_str(), pw);
        return;
    }
    reader.processInputSource(input, pw);
}

size_t GAReadBackBatch(size_t objects) {
    return std::max<size_t>(1024, (objects + 15) / 16);
}

std::unique_ptr<QPDF> GAOpenReadBack(const std::string& file, const std::string& password, std::string* error) {
    auto reader = std::make_unique<QPDF>();
    reader->setSuppressWarnings(true);
    try {
        GAReadFile(*reader, file, password);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
    return reader;
}

void GACheckSavedFile(QPDF& document, const std::string& file, const std::string& password,
                      const std::map<QPDFObjGen, QPDFObjGen>& written, const std::string& targetName,
                      const std::set<QPDFObjGen>* dataAsTheyAre) {
    std::string error;
    std::unique_ptr<QPDF> saved = GAOpenReadBack(file, password, &error);
    if (!saved) Refuse(targetName, error);
    // Every object of the file, each read by the reader of its batch.
    std::vector<QPDFObjGen> objects;
    try {
        for (const auto& [og, entry] : saved->getXRefTable()) objects.push_back(og);
    } catch (const std::exception& e) {
        Refuse(targetName, e.what());
    }
    // The file's object numbers back to the document's.
    std::map<QPDFObjGen, QPDFObjGen> source;
    for (const auto& [ours, theirs] : written)
        if (theirs.getObj() != 0) source.emplace(theirs, ours);
    const size_t batch = GAReadBackBatch(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        if (i > 0 && i % batch == 0) {
            saved.reset();
            saved = GAOpenReadBack(file, password, &error);
            if (!saved) Refuse(targetName, error);
        }
        const QPDFObjGen og = objects[i];
        QPDFObjectHandle object;
        try {
            object = saved->getObjectByObjGen(og);
            (void)object.getTypeCode();
        } catch (const std::exception& e) {
            Refuse(targetName, e.what());
        }
        if (!object.isStream()) continue;
        auto it = source.find(og);
        const QPDFObjGen ours = it == source.end() ? og : it->second;
        // Data written as they are, under the same filters, decode as the document's do.
        if (dataAsTheyAre && dataAsTheyAre->count(ours)) continue;
        if (Decodes(object)) continue;
        QPDFObjectHandle original = document.getObjectByObjGen(ours);
        if (original.isStream() && Decodes(original))
            Refuse(targetName, "the data of object " + std::to_string(og.getObj()) + " no longer decode");
    }
}

void GACheckAppendedFile(QPDF& document, const std::string& file, const std::vector<QPDFObjGen>& appended,
                         const std::string& targetName) {
    QPDF saved;
    saved.setSuppressWarnings(true);
    try {
        GAReadFile(saved, file, std::string());
        if (!saved.getRoot().isDictionary()) Refuse(targetName, "the document catalog is missing");
        for (const QPDFObjGen& og : appended) {
            QPDFObjectHandle object = saved.getObjectByObjGen(og);
            if (object.getTypeCode() != document.getObjectByObjGen(og).getTypeCode())
                Refuse(targetName, "object " + std::to_string(og.getObj()) + " does not read back");
            if (object.isStream() && !Decodes(object) && Decodes(document.getObjectByObjGen(og)))
                Refuse(targetName, "the data of object " + std::to_string(og.getObj()) + " no longer decode");
        }
    } catch (const GException&) {
        throw;
    } catch (const std::exception& e) {
        Refuse(targetName, e.what());
    }
}
