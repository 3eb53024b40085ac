#pragma once
#include <cstdint>
#include <memory>
#include <utility>

#include "GException.h"
#include "GFileSupportBase.h"
#include "GFileType.h"
#include "GfmFileBaseFactory.h"

// What the preset store's clients share when they hand out a stored file: the file of type
// Acquired made from the arguments (a path, or none for a new file) and then prepared by the
// caller's step; nothing when it cannot be read, is not valid, or the step fails.
template <typename Acquired, typename Prepare, typename... Args>
std::unique_ptr<Acquired> AcquireValidStoreFile(Prepare prepare, Args&&... args) {
    try {
        auto acquired = std::make_unique<Acquired>(std::forward<Args>(args)...);
        if (!acquired->IsValid()) return nullptr;
        prepare(*acquired);
        return acquired;
    } catch (const GException&) {
        return nullptr;
    }
}

// The preparing step of a file handed out as it was read.
struct GpetKeepStoreFile {
    template <typename Acquired>
    void operator()(Acquired&) const {}
};

// The base of a preset store client for one stored file type (the type's user id): File is the
// class that reads such a file, Acquired the one that hands it out for use. It opens and
// acquires files of its own type only (a PDF at the path, read and valid); a client adds the
// making of a new file and may look at each opened file (Inspect) before it is handed out.
template <typename File, typename Acquired, int32_t UserTypeId>
class GpetStoreClient : public GfmFileBaseFactoryClient {
public:
    // The file at the path into outFile; the type when it is a valid file of the client's type.
    const GFileType* OpenFile(const GPathName& path, const GFileType* type,
                              std::unique_ptr<GfmFile>& outFile) override {
        if (!IsOwnType(type) || !GFileSupportBase::FileIsOfType(path, GTypeEnums::kPDF)) return nullptr;
        try {
            auto file = std::make_unique<File>(path, false);
            const bool valid = file->IsValid();
            if (valid) Inspect(*file);
            outFile = std::move(file);
            return valid ? type : nullptr;
        } catch (const GException&) {
            outFile.reset();
            return nullptr;
        }
    }

    std::unique_ptr<GfmAcquiredFile> AcquireFile(const GPathName& path, const GFileType* type) override {
        if (!IsOwnType(type)) return nullptr;
        return AcquireValidStoreFile<Acquired>(GpetKeepStoreFile(), path);
    }

protected:
    static bool IsOwnType(const GFileType* type) { return type && type == GFileType::GetFromUserID(UserTypeId); }
    // Looks at a valid file just opened, before it is handed out.
    virtual void Inspect(File&) {}
};
