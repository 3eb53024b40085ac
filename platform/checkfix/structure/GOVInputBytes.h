#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class GODocument;

// The bytes of the file a document was read from, for checks of the file's own syntax
// (header, trailer, keywords, offsets). A document read from memory gives the bytes it holds;
// one read from a file gives the file mapped read-only (nothing is copied). New documents
// have no bytes (IsValid false). The bytes are those of the input, not of later saves.
class GOVInputBytes {
public:
    explicit GOVInputBytes(const GODocument& document);
    ~GOVInputBytes();
    GOVInputBytes(const GOVInputBytes&) = delete;
    GOVInputBytes& operator=(const GOVInputBytes&) = delete;

    bool IsValid() const { return fValid; }
    std::string_view View() const { return fView; }

private:
    std::shared_ptr<const std::string> fMemory;
    void* fMap = nullptr;
    size_t fMapSize = 0;
    std::string_view fView;
    bool fValid = false;
};
