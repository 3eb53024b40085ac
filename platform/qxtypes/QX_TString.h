#pragma once
#include <string>

#include "QX_TObject.h"

// The framework's text: 16-bit Unicode with 8-bit (UTF-8) access.
class QX_TString : public QX_TObject {
    QX_DECLARE_CLASS(QX_TString)
public:
    QX_TString() = default;
    QX_TString(const char* utf8);
    QX_TString(const std::string& utf8);
    QX_TString(std::u16string text) : fText(std::move(text)) {}

    // The text as UTF-8 bytes (the 8-bit characters) and as 16-bit characters.
    std::string Get8Bit() const;
    const std::u16string& Get16Bit() const { return fText; }
    bool IsEmpty() const { return fText.empty(); }
    size_t GetLength() const { return fText.size(); }

    // 0 when equal, below 0 when this text sorts first, above 0 otherwise. With ignoreCase
    // set, letters compare without regard to case.
    int CompareWith(const QX_TString& other, bool ignoreCase) const;

    bool operator==(const QX_TString& o) const { return fText == o.fText; }
    bool operator!=(const QX_TString& o) const { return fText != o.fText; }
    bool operator==(const char* utf8) const { return *this == QX_TString(utf8); }
    bool operator!=(const char* utf8) const { return !(*this == utf8); }
    bool operator<(const QX_TString& o) const { return fText < o.fText; }
    QX_TString& operator+=(const QX_TString& o) {
        fText += o.fText;
        return *this;
    }
    friend QX_TString operator+(QX_TString a, const QX_TString& b) {
        a += b;
        return a;
    }

    std::string Print() const override { return Get8Bit(); }
    void Pack(QX_TPacker& packer) const override;
    void Unpack(QX_TUnpacker& unpacker) override;

private:
    std::u16string fText;
};

// A framework URL. Files are "file://" URLs of absolute paths; the path, file name and
// extension are read from the URL text.
class QX_TURL : public QX_TObject {
    QX_DECLARE_CLASS(QX_TURL)
public:
    QX_TURL() = default;
    // A URL text ("file:///a/b.pdf", "http://…"); a text without a scheme is taken as a
    // file path (made absolute against the current folder).
    explicit QX_TURL(const QX_TString& text);
    static QX_TURL FromPath(const std::string& nativePath);
    // Whether a text is taken as a URL (it starts with a scheme) rather than as a path.
    static bool IsURLText(const QX_TString& text);
    // A text percent-encoded for the path of a URL ('/' is kept).
    static std::string EncodePathText(const std::string& text);

    const QX_TString& GetText() const { return fText; }
    bool IsEmpty() const { return fText.IsEmpty(); }
    bool IsFile() const;
    // A file of this machine: a file URL without a host, or with the host "localhost".
    bool IsLocalFile() const;
    // The path part, percent-decoded (for a file URL its native path).
    QX_TString GetPath() const;
    // The last component of the path, and its extension with the dot ("" when none).
    QX_TString GetFileName() const;
    QX_TString GetExtension() const;
    // Replaces (or adds) the extension; an extension is given with its dot.
    void SetExtension(const QX_TString& extension);
    // The URL of an entry of the folder this URL names.
    QX_TURL Child(const QX_TString& name) const;
    QX_TURL GetParent() const;

    bool operator==(const QX_TURL& o) const { return fText == o.fText; }
    bool operator!=(const QX_TURL& o) const { return fText != o.fText; }

    std::string Print() const override { return fText.Get8Bit(); }
    void Pack(QX_TPacker& packer) const override;
    void Unpack(QX_TUnpacker& unpacker) override;

private:
    void SetPath(const std::string& path);
    QX_TString fText;
};
