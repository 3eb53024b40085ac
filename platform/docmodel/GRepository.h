#pragma once
#include <memory>
#include <vector>

#include "GADoc.h"
#include "GBuffer.h"
#include "GGeometry.h"
#include "GNonCopyable.h"
#include "GPathName.h"

class GOContentObject;

// A repository file: named entries of content objects (texts with their fonts, paths,
// forms ...) kept for use in other documents. The file is a PDF document whose catalog
// entry "GORepository" is a dictionary from the entry keys (PDF names of the key's bytes)
// to form XObjects; an entry's objects are the content of its form, with the resources
// they need.
class GRepository : GNonCopyable {
public:
    // Opens the repository file. With create, a missing file is started empty (it is written
    // by Save); otherwise a file that is missing or no repository raises GException
    // (kGErrFileNotFound, or the document layer's error of a file it cannot open). With
    // writable, Put and Save may be used.
    explicit GRepository(const GPathName& path, bool create = false, bool writable = false);
    ~GRepository();

    bool Has(const GBuffer& key) const;
    // The keys of the entries, in the file's order.
    std::vector<GBuffer> GetKeys() const;
    // Appends the entry's objects to the table as objects of the document: their resources
    // (fonts, colour spaces, images) are copied into it, a resource shared by several
    // entries once per document. Raises GException (kGErrBadArgument) when there is no such
    // entry, and the reading errors of the object model for damaged content.
    void Get(const GBuffer& key, std::vector<std::unique_ptr<GOContentObject>>& objects, const GADoc& doc) const;

    // Puts copies of the objects under the key (replacing an entry of that key); the box is
    // the entry's bounding box. Raises GException (kGErrBadArgument) when the repository was
    // not opened writable.
    void Put(const GBuffer& key, const std::vector<const GOContentObject*>& objects, const GRect& box);
    // Writes the repository file.
    void Save();

private:
    GPathName fPath;
    bool fWritable;
    GADoc fDoc;
};
