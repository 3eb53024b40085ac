#pragma once
#include <map>
#include <vector>

#include "GDateTime.h"
#include "GFileType.h"
#include "GPathName.h"
#include "GSubject.h"

// The preset store's catalogue of the files of one type: the folders it watches and the
// files found in them. Observers learn of changes to those files through message 10
// (kMessageFilesChanged), sent by Refresh when a file was added, removed or modified, or
// by NotifyFilesChanged when the store itself wrote a file.
class GfmFileDatabase : public GSubject {
public:
    static constexpr int32_t kMessageFilesChanged = 10;

    explicit GfmFileDatabase(const GFileType* type) : fType(type) {}

    const GFileType* GetFileType() const { return fType; }
    void AddFolder(const GPathName& folder);
    const std::vector<GPathName>& GetFolders() const { return fFolders; }

    // Whether the path lies in one of the database's folders (at any depth).
    bool DoesInclude(const GPathName& path) const;
    // The files found by the last Refresh, in path order.
    std::vector<GPathName> GetFiles() const;
    // Scans the folders; sends message 10 when anything differs from the last scan.
    // Answers whether it did.
    bool Refresh();
    void NotifyFilesChanged() { Notify(kMessageFilesChanged); }

private:
    const GFileType* fType;
    std::vector<GPathName> fFolders;
    std::map<GPathName, int64_t> fFiles;  // path -> modification time (seconds)
};
