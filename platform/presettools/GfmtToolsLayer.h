#pragma once
#include <memory>

#include "GFileType.h"
#include "GPathName.h"
#include "GfmFileDatabase.h"

// The file-database tool of one preset file type: the database of that type's files in the
// preset folders.
class GfmtFileDatabaseTool {
public:
    explicit GfmtFileDatabaseTool(const GFileType* type) : fDatabase(type) {}
    GfmFileDatabase& GetDatabase() { return fDatabase; }
    const GfmFileDatabase& GetDatabase() const { return fDatabase; }
    const GFileType* GetFileType() const { return fDatabase.GetFileType(); }

private:
    GfmFileDatabase fDatabase;
};

// Start and stop of the preset tools (counted; starts the preset file manager). The tools
// keep one file-database tool per file type whose folders were registered; the last stop
// deletes them.
class GfmtToolsLayer {
public:
    static void Initialize();
    static void Finalize();
    static bool IsInitialized();

    // The tool of the type, null when no folder was registered for it (or outside a start).
    static GfmtFileDatabaseTool* GetFileDatabaseTool(const GFileType* type);
    // Adds a folder to the type's database, creating the tool on first use; does nothing
    // outside a start. The database is scanned at once.
    static GfmtFileDatabaseTool* AddFileDatabaseFolder(const GFileType* type, const GPathName& folder);
};
