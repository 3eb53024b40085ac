#pragma once
#include <map>
#include <memory>

#include "GException.h"
#include "GFileType.h"
#include "GNonCopyable.h"
#include "GPathName.h"
#include "GfmFile.h"

// A client of the preset store: it knows how to open, create and acquire the files of the
// types it is registered for. Each kind of preset registers one at its layer's start.
class GfmFileBaseFactoryClient : GNonCopyable {
public:
    virtual ~GfmFileBaseFactoryClient() = default;

    // Opens the file at the path as the given type. The file (possibly not valid) is handed
    // out through outFile; the answer is the type when the file is valid and of that type,
    // else null. Raises nothing for unreadable files.
    virtual const GFileType* OpenFile(const GPathName& path, const GFileType* type,
                                      std::unique_ptr<GfmFile>& outFile) = 0;
    // A new, empty preset of the type for editing (not read from disk); empty when none can be made.
    virtual std::unique_ptr<GfmAcquiredFile> CreateNewFile(const GFileType* type) = 0;
    // The file at the path, read for editing; empty when it is not a valid file of the type.
    virtual std::unique_ptr<GfmAcquiredFile> AcquireFile(const GPathName& path, const GFileType* type) = 0;
    // Whether the files' names and descriptions depend on the user's language.
    virtual bool IsLanguageDependant() const { return false; }
    // Opens a file and keeps it only when it is valid and of the type.
    virtual std::unique_ptr<GfmFile> CreateFileImp(const GPathName& path, const GFileType* type);
    // Acquires the file at the path, or creates a new one for an empty path.
    virtual std::unique_ptr<GfmAcquiredFile> CreateFileImp(const GFileType* type, const GPathName& path);

    // Another name of CreateNewFile, used by callers that speak of acquired files.
    std::unique_ptr<GfmAcquiredFile> CreateAcquiredFile(const GFileType* type) { return CreateNewFile(type); }
};

// A client for presets of class FileT (a GfmFile with a constructor (path, read) whose
// GetFileProperties()->GetType() names its type) and their acquired form AcquiredT
// (a GfmAcquiredFileT<FileT>). Every failure gives a null or empty answer.
template <class FileT, class AcquiredT>
class GfmFileBaseFactoryClientT : public GfmFileBaseFactoryClient {
public:
    explicit GfmFileBaseFactoryClientT(bool languageDependant = false) : fLanguageDependant(languageDependant) {}

    const GFileType* OpenFile(const GPathName& path, const GFileType* type,
                              std::unique_ptr<GfmFile>& outFile) override {
        try {
            auto file = std::make_unique<FileT>(path, true);
            const bool matches = file->IsValid() && file->GetFileProperties()->GetType() == type;
            outFile = std::move(file);
            return matches ? type : nullptr;
        } catch (const GException&) {
            outFile.reset();
            return nullptr;
        }
    }

    std::unique_ptr<GfmAcquiredFile> CreateNewFile(const GFileType* type) override {
        auto acquired = std::make_unique<AcquiredT>(GPathName(), false);
        if (!Accept(*acquired, type)) return nullptr;
        return acquired;
    }

    std::unique_ptr<GfmAcquiredFile> AcquireFile(const GPathName& path, const GFileType* type) override {
        auto acquired = std::make_unique<AcquiredT>(path, true);
        if (!Accept(*acquired, type)) return nullptr;
        return acquired;
    }

    bool IsLanguageDependant() const override { return fLanguageDependant; }

private:
    static bool Accept(const AcquiredT& acquired, const GFileType* type) {
        return acquired.IsValid() && acquired.GetTypedFile().GetFileProperties()->GetType() == type;
    }
    bool fLanguageDependant;
};

// The preset store's table of clients by file type. Process-wide; registrations stay
// until they are replaced or removed (layer stops leave them in place).
class GfmFileBaseFactory : GNonCopyable {
public:
    static GfmFileBaseFactory* GetInstance();

    // Registers the client for the type, replacing an earlier one; with owns the factory
    // deletes it when it is replaced or removed. A null client removes the registration.
    void SetClient(const GFileType* type, GfmFileBaseFactoryClient* client, bool owns);
    void RemoveClient(const GFileType* type) { SetClient(type, nullptr, false); }
    GfmFileBaseFactoryClient* GetClient(const GFileType* type) const;

    // The client's answers; null or empty without a client.
    std::unique_ptr<GfmFile> OpenFile(const GPathName& path, const GFileType* type) const;
    std::unique_ptr<GfmAcquiredFile> CreateNewFile(const GFileType* type) const;
    std::unique_ptr<GfmAcquiredFile> AcquireFile(const GPathName& path, const GFileType* type) const;
    bool IsLanguageDependant(const GFileType* type) const;

private:
    GfmFileBaseFactory() = default;
    struct Registration {
        GfmFileBaseFactoryClient* client = nullptr;
        bool owns = false;
    };
    std::map<const GFileType*, Registration> fClients;
};
