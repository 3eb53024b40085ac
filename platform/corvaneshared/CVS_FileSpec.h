#pragma once
#include <string>

#include "QX_TString.h"

// A file specification: the native path of a local file as the server components use it.
class CVS_TFileSpec {
public:
    CVS_TFileSpec() = default;
    explicit CVS_TFileSpec(std::string nativePath) : fPath(std::move(nativePath)) {}
    const std::string& GetNativePath() const { return fPath; }
    bool IsEmpty() const { return fPath.empty(); }

private:
    std::string fPath;
};

// The file specification of a file URL; a URL of another scheme (or an empty one) raises
// QX_EException.
CVS_TFileSpec CVS_FileSpecFromURL(const QX_TURL& url);
// The file URL of a file specification.
QX_TURL CVS_URLFromFileSpec(const CVS_TFileSpec& spec);
