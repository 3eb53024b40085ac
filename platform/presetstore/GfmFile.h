#pragma once
#include <memory>

#include "GFileType.h"
#include "GNonCopyable.h"
#include "GPathName.h"
#include "GfmFileProperties.h"

// One preset file of the store: a path and the preset read from it. Kinds of presets
// derive from it (directly or through a template such as GxfXmlPresetFile<T>).
class GfmFile : GNonCopyable {
public:
    explicit GfmFile(const GPathName& path) : fPath(path) {}
    virtual ~GfmFile() = default;

    virtual GfmFileProperties* GetFileProperties() = 0;
    virtual const GfmFileProperties* GetFileProperties() const = 0;
    virtual bool IsValid() const = 0;
    // Writes the preset to the file's path; false when it could not (nothing is raised).
    virtual bool Save() = 0;

    const GPathName& GetPath() const { return fPath; }
    void SetPath(const GPathName& path) { fPath = path; }

    // The store's record of which kind of preset a file on disk holds (set when the store
    // saves a file; the platform keeps no such metadata itself). Null when unknown.
    static void SetFileTypeOfPath(const GPathName& path, const GFileType* type);
    static const GFileType* GetFileTypeOfPath(const GPathName& path);

private:
    GPathName fPath;
};

// A preset file opened for editing: it owns its file and writes it back on Commit.
class GfmAcquiredFile : GNonCopyable {
public:
    virtual ~GfmAcquiredFile() = default;
    virtual bool IsValid() const = 0;
    virtual GfmFile& GetFile() = 0;
    virtual const GfmFile& GetFile() const = 0;
    // Saves the file to its path.
    virtual bool Commit() { return GetFile().Save(); }
    // Saves the file to its path, or, when a file exists there already, to the first free
    // path made by adding " 2", " 3", ... to the file name before its extension.
    virtual bool CommitUnique();
};

// The acquired form of a file class FileT (a GfmFile with a constructor (path, read)).
template <class FileT>
class GfmAcquiredFileT : public GfmAcquiredFile {
public:
    // Reads the file at the path at once (an empty path gives a new, empty preset).
    explicit GfmAcquiredFileT(const GPathName& path, bool read = true)
        : fFile(std::make_unique<FileT>(path, read && !path.IsEmpty())) {}
    explicit GfmAcquiredFileT(std::unique_ptr<FileT> file) : fFile(std::move(file)) {}

    bool IsValid() const override { return fFile && fFile->IsValid(); }
    GfmFile& GetFile() override { return *fFile; }
    const GfmFile& GetFile() const override { return *fFile; }
    FileT& GetTypedFile() { return *fFile; }
    const FileT& GetTypedFile() const { return *fFile; }

private:
    std::unique_ptr<FileT> fFile;
};
