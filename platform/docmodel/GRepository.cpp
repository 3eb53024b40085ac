/*
 * Keeps named groups of content objects in a PDF document, each group stored as a form stream in
 * one dictionary hanging off the catalog. Put turns objects into a content stream plus resources
 * and files it under a key; Get goes the other way, cloning the form into the target document and
 * interpreting it back into objects. Both reach the dictionary through the same two helpers, so
 * names and lookup agree. Changes stay in the open document until Save writes them.
 */
#include "GRepository.h"

#include <qpdf/QPDF.hh>

#include "GADocSaveParams.h"
#include "GException.h"
#include "GFileSystemBase.h"
#include "GOCloneStrategy.h"
#include "GOContent.h"
#include "GOContentInterpreter.h"
#include "GOContentWriter.h"
#include "GOForm.h"
#include "GODocChange.h"
#include "GOGraphicState.h"

namespace {
const char* const kRepositoryKey = "/GORepository";

std::string RepositoryEntryName(const GBuffer& key) {
    // qpdf names carry a leading slash, so the key "logo" becomes "/logo"; GetKeys takes that one
    // character off again.
    return "/" + std::string(key.GetData(), key.GetSize());
}

// The entries dictionary of the catalog (made when create is true).
QPDFObjectHandle RepositoryEntries(const GADoc& doc, bool create) {
    QPDFObjectHandle root = doc.GetQPDF().getRoot();
    QPDFObjectHandle entries = root.getKey(kRepositoryKey);
    // A catalog value of another type is replaced when create is true; without create it is
    // returned as it is, so readers must test isDictionary first.
    if (!entries.isDictionary() && create) {
        entries = doc.GetQPDF().makeIndirectObject(QPDFObjectHandle::newDictionary());
        root.replaceKey(kRepositoryKey, entries);
    }
    return entries;
}
}  // namespace

GRepository::GRepository(const GPathName& path, bool create, bool writable) : fPath(path), fWritable(writable) {
    // Only a missing file starts an empty document; with create and an existing file, control
    // falls through and opens it, keeping its entries.
    if (create && !GFileSystemBase::TryFileExists(path)) {
        fDoc.Open();
        return;
    }
    if (!GFileSystemBase::TryFileExists(path))
        throw GException(kGErrFileNotFound, GString("no repository file " + path.GetNativePath()));
    fDoc.Open(path);
}

GRepository::~GRepository() {
    // Does not call Save, so a caller that wants its Puts on disk must save first.
    fDoc.Close();
}

bool GRepository::Has(const GBuffer& key) const {
    if (key.GetSize() == 0) return false;
    QPDFObjectHandle entries = RepositoryEntries(fDoc, false);
    return entries.isDictionary() && entries.getKey(RepositoryEntryName(key)).isStream();
}

std::vector<GBuffer> GRepository::GetKeys() const {
    std::vector<GBuffer> keys;
    QPDFObjectHandle entries = RepositoryEntries(fDoc, false);
    if (!entries.isDictionary()) return keys;
    // qpdf returns the keys as a std::set, so they come out sorted by name; values that are not
    // streams are skipped, as in Has.
    for (const std::string& k : entries.getKeys())
        if (entries.getKey(k).isStream()) keys.push_back(GBuffer(k.data() + 1, k.size() - 1));
    return keys;
}

void GRepository::Get(const GBuffer& key, std::vector<std::unique_ptr<GOContentObject>>& objects,
                      const GADoc& doc) const {
    if (!Has(key))
        throw GException(kGErrBadArgument, GString("no repository entry " + std::string(key.GetData(), key.GetSize())));
    QPDFObjectHandle form = RepositoryEntries(fDoc, false).getKey(RepositoryEntryName(key));
    // The entry's form in the target document; the merging strategy copies resources
    // that the form shares with earlier copies only once.
    GOCloneStrategyMergeRes strategy(doc);
    QPDFObjectHandle copy = strategy.Clone(GAObject(form)).GetHandle();
    // Objects are collected here first, so if interpreting throws, the caller's table is still
    // unchanged.
    GOFormContent content;
    GOContentInterpreter interpreter;
    interpreter.Interpret(copy, copy.getDict().getKey("/Resources"), content, GOGraphicState());
    while (content.GetCount() > 0) objects.push_back(content.DetachFirst());
}

void GRepository::Put(const GBuffer& key, const std::vector<const GOContentObject*>& objects, const GRect& box) {
    if (!fWritable)
        throw GException(kGErrBadArgument, GString("repository " + fPath.GetNativePath() + " is read-only"));
    if (key.GetSize() == 0) throw GException(kGErrBadArgument, GString("empty repository key"));
    QPDF& qpdf = fDoc.GetQPDF();
    GOFormContent content;
    for (const GOContentObject* o : objects)
        if (o) content.Append(o->Clone());
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    const std::string data = GOContentWriter(qpdf, resources).Write(content);
    QPDFObjectHandle form = QPDFObjectHandle::newStream(&qpdf, data);
    QPDFObjectHandle dict = form.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    // PDF order is left, bottom, right, top; four decimals are kept, so 0.12346 is stored as
    // 0.1235.
    dict.replaceKey("/BBox", QPDFObjectHandle::newArray(
                                 {QPDFObjectHandle::newReal(box.left, 4), QPDFObjectHandle::newReal(box.bottom, 4),
                                  QPDFObjectHandle::newReal(box.right, 4), QPDFObjectHandle::newReal(box.top, 4)}));
    dict.replaceKey("/Resources", resources);
    RepositoryEntries(fDoc, true).replaceKey(RepositoryEntryName(key), form);
    fDoc.SetDirty();
}

void GRepository::Save() {
    if (!fWritable)
        throw GException(kGErrBadArgument, GString("repository " + fPath.GetNativePath() + " is read-only"));
    fDoc.Save(GADocSaveParams(GADocSaveParams::kSaveFull, fPath));
}
