#pragma once
#include <map>
#include <memory>
#include <vector>

#include "GFFontIterator.h"
#include "GNonCopyable.h"
#include "GPathName.h"

// A set of font folders and font iterators whose faces are indexed in a cache file. Faces
// are read with FreeType the first time a file is seen; the index (path, size, time, face
// names) is written to the cache file so that the next process finds the faces without
// opening every font again. A missing or broken cache file is simply rebuilt.
class GFFileManager : GNonCopyable {
public:
    explicit GFFileManager(const GPathName& cacheFile);
    ~GFFileManager();

    // Adds a folder (with its sub-folders); adding it again changes nothing.
    void Add(const GPathName& folder);
    void Remove(const GPathName& folder);
    void RemoveAll();
    // Adds an iterator; the manager owns it.
    void AddIterator(GFFontIterator* iterator);
    void RemoveIterators();

    const std::vector<GPathName>& GetFolders() const { return fFolders; }
    size_t GetIteratorCount() const { return fIterators.size(); }
    const GPathName& GetCacheFile() const { return fCacheFile; }

    // Every face of the folders, then of the iterators.
    std::vector<GFFontInfo> GetFonts();
    // The face whose PostScript name (or else family and style "Family,Style") matches; false when none.
    bool FindFont(const GString& name, GFFontInfo& out);
    // Writes the cache file when the index changed; failures to write are ignored (the
    // cache is only an accelerator).
    void Flush();

private:
    struct CachedFile {
        int64_t size = -1;
        int64_t modified = 0;
        std::vector<GFFontInfo> faces;
    };
    const CachedFile& Index(const GPathName& file);
    void ReadCache();

    GPathName fCacheFile;
    std::vector<GPathName> fFolders;
    std::vector<std::unique_ptr<GFFontIterator>> fIterators;
    std::map<GPathName, CachedFile> fCache;
    bool fDirty = false;
};

// The process-wide stack of font file managers that the PDF object model searches, top
// first. Pushed managers are owned by the stack unless pushed with shared = true.
class GOFontFileManager : GNonCopyable {
public:
    static GOFontFileManager& GetInstance();

    uint32_t GetCount() const { return static_cast<uint32_t>(fManagers.size()); }
    void Push(GFFileManager* manager, bool shared);
    // Removes the top manager (deleted unless it was shared); nothing when empty.
    void Pop();
    // The manager at an index (0 = first pushed); null when out of range.
    GFFileManager* Get(uint32_t index) const;
    // Searches the managers from the top down.
    bool FindFont(const GString& name, GFFontInfo& out);

private:
    GOFontFileManager() = default;
    struct Entry {
        GFFileManager* manager;
        bool shared;
    };
    std::vector<Entry> fManagers;
};
