#pragma once
// What a content-stream reader reads, in words: one line per operator with its operands as the
// PDF library writes them, one line per inline image's data (in hex), and whether the data
// needed repairs. Both the library's own content parser and ours are written this way, so that
// tests and fuzzing can compare them.
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "GOContentStreamParser.h"

namespace ContentStreamTranscript {
struct Transcript {
    std::string events;
    bool damaged = false;
    bool operator==(const Transcript& other) const { return events == other.events && damaged == other.damaged; }
};

inline std::string Hex(std::string_view data) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : data) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// What the library's content parser reads.
inline Transcript LibraryRead(const std::string& content) {
    struct Callbacks : QPDFObjectHandle::ParserCallbacks {
        Transcript t;
        std::vector<std::string> operands;
        void handleObject(QPDFObjectHandle o, size_t, size_t) override {
            if (o.isOperator()) {
                t.events += o.getOperatorValue() + "(";
                for (auto& s : operands) t.events += s + " ";
                t.events += ")\n";
                operands.clear();
            } else if (o.isInlineImage()) {
                t.events += "data " + Hex(o.getInlineImageValue()) + "\n";
            } else {
                operands.push_back(o.unparse());
            }
        }
        void handleEOF() override {}
    } callbacks;
    QPDF q;
    q.setSuppressWarnings(true);
    q.emptyPDF();
    auto stream = QPDFObjectHandle::newStream(&q, content);
    try {
        QPDFObjectHandle::parseContentStream(stream, &callbacks);
    } catch (const std::exception& e) {
        callbacks.t.events += std::string("stopped: ") + e.what() + "\n";
    }
    callbacks.t.damaged = q.numWarnings() > 0;
    return callbacks.t;
}

// What our reader reads in its library-compatible reading (without the inline image length
// hint, which the library lacks).
inline Transcript OwnRead(const std::string& content, GOContentStreamParser& parser) {
    struct Handler : GOContentStreamParser::Handler {
        Transcript t;
        void Operator(std::string_view op, const GOContentStreamParser::Operands& operands) override {
            t.events += std::string(op) + "(";
            for (size_t i = 0; i < operands.size(); ++i) t.events += operands.ToHandle(i).unparse() + " ";
            t.events += ")\n";
        }
        void InlineImageData(std::string_view data) override { t.events += "data " + Hex(data) + "\n"; }
    } handler;
    parser.SetUseLengthHint(false);
    const bool compatible = parser.IsLibraryCompatible();
    parser.SetLibraryCompatible(true);
    try {
        parser.Parse(content, handler);
    } catch (const std::exception& e) {
        handler.t.events += std::string("stopped: ") + e.what() + "\n";
    }
    parser.SetLibraryCompatible(compatible);
    handler.t.damaged = parser.IsDamaged();
    return handler.t;
}
}  // namespace ContentStreamTranscript
