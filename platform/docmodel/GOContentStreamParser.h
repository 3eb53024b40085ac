#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

// Reads decoded content-stream bytes in one pass into operators with their operands, without
// making library objects or heap allocations per operand: numbers are kept as values, names and
// strings as decoded text in a buffer reused for every operator, arrays and dictionaries as
// ranges of the flat operand list. Inline image data (BI … ID … EI) are handed over as views
// into the stream bytes.
//
// Tokens are read by the rules of the PDF library's own content parser: a token that cannot be
// read, an unexpected closing bracket, a structure nested too deep or with too many bad tokens in
// a row are repaired into nulls, and a word inside an array is an operator object. Every repair
// marks the content as damaged (IsDamaged). The reading then goes on as viewers read on: an
// operator whose operands needed a repair is dropped (GetDroppedCount), the reader goes on with
// the next token, and an integer beyond 64 bits is read as a real. What cannot be read at all is
// a string, array, dictionary or inline image left open at the end of the data: it swallows
// everything after it (IsIncomplete).
//
// SetLibraryCompatible reads exactly as the library's parser instead: operators keep their
// repaired operands, and an integer beyond 64 bits stops the reading with an exception.
class GOContentStreamParser {
public:
    enum Type : uint8_t { kNull, kBool, kInteger, kReal, kName, kString, kArray, kDictionary, kOperator };

    // One operand, or one element of an array or dictionary. An array or dictionary is followed
    // by its elements (keys and values in turn for dictionaries) in the flat list; `span` is the
    // number of list entries it covers, its elements at any depth included.
    struct Item {
        Type type = kNull;
        bool boolean = false;
        uint32_t span = 0;
        uint32_t textBegin = 0;  // names (decoded, without the slash), strings (decoded), reals
        uint32_t textSize = 0;   // (as written), operators inside arrays: text in the text pool
        int64_t integer = 0;
        double number = 0;  // integers and reals
    };

    // The operands of one operator.
    class Operands {
    public:
        size_t size() const { return fTop ? fTop->size() : 0; }
        bool empty() const { return size() == 0; }
        const Item& operator[](size_t i) const { return (*fItems)[(*fTop)[i]]; }
        const Item& back() const { return (*this)[size() - 1]; }
        // Decoded text of names and strings, written text of reals and operators.
        std::string_view Text(const Item& item) const {
            return std::string_view(fText->data() + item.textBegin, item.textSize);
        }
        bool IsNumber(size_t i) const {
            return i < size() && ((*this)[i].type == kInteger || (*this)[i].type == kReal);
        }
        double Number(size_t i) const { return IsNumber(i) ? (*this)[i].number : 0; }
        // The elements of an array (one index per element, into Element).
        size_t ElementCount(const Item& array) const;
        // The n-th direct element of an array or dictionary (linear walk).
        const Item* Element(const Item& container, size_t n) const;
        // The item as a library object (for what the content model keeps as such).
        QPDFObjectHandle ToHandle(const Item& item) const;
        QPDFObjectHandle ToHandle(size_t i) const { return ToHandle((*this)[i]); }

    private:
        friend class GOContentStreamParser;
        QPDFObjectHandle ToHandle(size_t index, size_t& next) const;
        const std::vector<Item>* fItems = nullptr;
        const std::vector<uint32_t>* fTop = nullptr;
        const std::string* fText = nullptr;
    };

    class Handler {
    public:
        virtual ~Handler() = default;
        // An operator with its operands (at most kMaxOperands of them are kept).
        virtual void Operator(std::string_view op, const Operands& operands) = 0;
        // The data of an inline image, after its ID operator.
        virtual void InlineImageData(std::string_view data) = 0;
        // Operands left at the end of the data with no operator after them (none by default).
        virtual void TrailingOperands(const Operands& operands) {}
    };

    static constexpr size_t kMaxOperands = 10000;

    GOContentStreamParser();
    // Reads the data, calling the handler for every operator. Buffers are kept for the next call.
    void Parse(std::string_view data, Handler& handler);
    // Whether the data length an inline image's dictionary gives (/L or /Length) is used to find
    // its end (on by default; the library's own parser does not use it).
    void SetUseLengthHint(bool use) { fUseLengthHint = use; }
    // Reading exactly as the PDF library's parser reads (off by default; see above).
    void SetLibraryCompatible(bool on) { fLibraryCompatible = on; }
    bool IsLibraryCompatible() const { return fLibraryCompatible; }
    // Whether the data needed repairs (tokens that could not be read, unbalanced brackets …).
    bool IsDamaged() const { return fDamaged; }
    // The first repair made, in words, or "".
    const std::string& GetDamage() const { return fDamage; }
    // Operators dropped because their operands could not be read, and the first of them.
    size_t GetDroppedCount() const { return fDropped; }
    const std::string& GetFirstDropped() const { return fFirstDropped; }
    // Whether the data end inside a string, array, dictionary or inline image: what follows
    // its start could not be read. GetIncompleteness tells what was left open.
    bool IsIncomplete() const { return !fIncomplete.empty(); }
    const std::string& GetIncompleteness() const { return fIncomplete; }

private:
    enum Token : uint8_t {
        tEOF,
        tBad,
        tArrayOpen,
        tArrayClose,
        tDictOpen,
        tDictClose,
        tBrace,
        tBool,
        tNull,
        tInteger,
        tReal,
        tName,
        tString,
        tWord,
    };
    Token Next();
    // Notes a repair. One that spoils an operand makes its operator unusable; one that leaves
    // the data unread from here to their end makes the reading incomplete.
    enum Repair { kSpoilsOperand, kKeepsOperand, kLeavesRestUnread };
    void Warn(const char* what, Repair repair = kSpoilsOperand);
    // Reads one object from the current token on (a composite up to its end) into the list;
    // false at the end of the data (nothing added).
    bool ReadObject(Token first);
    void CheckDictionary(size_t start);
    size_t FindInlineImageEnd(size_t start, size_t lengthHint);
    // Whether the tokens from pos on read as content; `stop` gets where the reading stopped.
    bool TokensAfterLookValid(size_t pos, size_t& stop) const;
    // The data length an inline image's dictionary gives (/L or /Length), or npos.
    size_t InlineLengthHint() const;

    std::string_view fData;
    size_t fPos = 0;
    // The current token: position and text (names and strings decoded into the pool).
    size_t fTokenStart = 0;
    std::string_view fWord;
    uint32_t fTextBegin = 0;
    bool fBool = false;

    std::vector<Item> fItems;
    std::vector<uint32_t> fTop;
    std::vector<std::pair<uint32_t, bool>> fStack;  // open structures: item index, dictionary
    std::vector<std::string_view> fKeys;            // keys of the dictionary being checked
    std::string fText;
    bool fUseLengthHint = true;
    bool fLibraryCompatible = false;
    bool fDamaged = false;
    std::string fDamage;
    size_t fSpoiled = 0;  // repairs of operands so far
    size_t fDropped = 0;
    std::string fFirstDropped;
    std::string fIncomplete;
};
