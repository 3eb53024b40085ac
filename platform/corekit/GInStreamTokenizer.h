#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "GBuffer.h"

class GInStream;

// Splits the bytes of an input stream into tokens: every separator character is a token of
// its own; a run of other characters is an integer (an optional sign and decimal digits), one
// of the keywords, or else a word. Reads the stream forward only, byte by byte from a buffer,
// so that the read position always says how many bytes the tokens so far took.
class GInStreamTokenizer {
public:
    enum TokenType { kEnd = 0, kSeparator = 1, kInteger = 2, kKeyword = 3, kWord = 4 };

    // White space: space, tab, carriage return, line feed, form feed and the null byte.
    static const char* const kDefaultSeparators;

    // extraSeparators are added to the default set.
    explicit GInStreamTokenizer(GInStream& stream, const std::string& extraSeparators = std::string(),
                                const std::vector<std::string>& keywords = {});

    // Reads the next token; kEnd at the end of the stream.
    TokenType Next();
    TokenType GetType() const { return fType; }
    // The token's bytes.
    const std::string& GetText() const { return fText; }
    // The value of an integer token (saturated at the 64-bit range).
    int64_t GetInteger() const { return fInteger; }
    // Bytes taken from the stream by the tokens read so far.
    int64_t GetReadPosition() const { return fPosition; }

private:
    bool Peek(char& c);
    bool IsSeparator(char c) const { return fSeparators[static_cast<unsigned char>(c)]; }

    GInStream& fStream;
    bool fSeparators[256] = {};
    std::vector<std::string> fKeywords;
    char fBuffer[4096];
    size_t fBufferSize = 0;
    size_t fBufferPos = 0;
    bool fAtEnd = false;
    int64_t fPosition = 0;
    TokenType fType = kEnd;
    std::string fText;
    int64_t fInteger = 0;
};
