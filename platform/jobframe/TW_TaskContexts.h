#pragma once
#include <utility>
#include <vector>

#include "QX_TString.h"

// One input of a job.
class TW_TTaskInput {
public:
    TW_TTaskInput() = default;
    explicit TW_TTaskInput(const QX_TURL& file) : fFile(file) {}
    const QX_TURL& InputFile() const { return fFile; }

private:
    QX_TURL fFile;
};

// One output of a job: a name (may be empty) and the files routed to it, each with its
// file type.
class TW_TTaskOutput {
public:
    TW_TTaskOutput() = default;
    explicit TW_TTaskOutput(const QX_TString& name) : fName(name) {}
    void AddOutputFile(const QX_TURL& file, const QX_TString& fileType) { fFiles.emplace_back(file, fileType); }
    const QX_TString& GetName() const { return fName; }
    const std::vector<std::pair<QX_TURL, QX_TString>>& GetFiles() const { return fFiles; }

private:
    QX_TString fName;
    std::vector<std::pair<QX_TURL, QX_TString>> fFiles;
};

// A report file announced to the host under a message key.
class TW_TTaskReport {
public:
    TW_TTaskReport(const QX_TString& key, const QX_TURL& file) : fKey(key), fFile(file) {}
    const QX_TString& GetKey() const { return fKey; }
    const QX_TURL& GetFile() const { return fFile; }

private:
    QX_TString fKey;
    QX_TURL fFile;
};
