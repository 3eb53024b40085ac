/*
 * Evaluates a PDF function object at a vector of inputs and gives a vector of outputs. Evaluate
 * clips the inputs to the domain, branches on the function type and clips the results to the
 * range; arrays and stitching functions call it again for their parts, one depth level down.
 * Calculator programs take two steps: ParseBlock turns the text into nested PSItem blocks, then
 * Run executes them on a stack of doubles that starts as the inputs and ends as the outputs.
 * Failure at any stage comes back as false with the output emptied, exceptions included.
 */
#include "GOColorFunction.h"
#include "GAStreamLimits.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>

#include "GOContentPDF.h"

using namespace GOContentPDF;

namespace {
// Depth starts at 0 and 8 still passes, so nine levels may nest. This ends the recursion for a
// function that contains itself.
constexpr int kMaxFunctionDepth = 8;
// Tested before each program item, not at each push, so a single copy can go past it for a moment:
// with 1000 values, "999 copy" style operands nearly double the stack before the next item fails.
constexpr size_t kMaxStack = 1000;

// The lower bound wins when the bounds are reversed: Clip(5, 3, 1) takes min(1, 5) = 1, then
// max(3, 1) = 3.
double Clip(double x, double lo, double hi) {
    return std::max(lo, std::min(hi, x));
}
// Does not clamp, so an x outside x0..x1 extrapolates. An interval of zero width gives y0 instead
// of dividing by zero.
double Interpolate(double x, double x0, double x1, double y0, double y1) {
    return x1 == x0 ? y0 : y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

// A PostScript calculator program, parsed into nested blocks.
struct PSItem {
    // The kind tells which one of the fields below is in use; the others keep their defaults.
    enum Kind { kNumber, kOperator, kBlock } kind;
    explicit PSItem(Kind k) : kind(k) {}
    double number = 0;
    std::string op;
    std::vector<PSItem> block;
};

// Reads up to the brace that closes the current block; the caller must already have consumed the
// opening one. On false, out may hold part of the block and is not to be run.
bool ParseBlock(QPDFTokenizer& tok, std::shared_ptr<InputSource> in, std::vector<PSItem>& out, int depth) {
    if (depth > 50) return false;
    // Counts the tokens of this block alone; a nested block counts as one here and has its own
    // limit inside.
    for (int guard = 0; guard < 100000; ++guard) {
        // The last argument lets malformed tokens come back as a token type instead of an
        // exception; they then fall to the default case.
        auto t = tok.readToken(in, "function", true);
        switch (t.getType()) {
            // The data ended before the closing brace, so the program is incomplete.
            case QPDFTokenizer::tt_eof:
                return false;
            case QPDFTokenizer::tt_brace_close:
                return true;
            case QPDFTokenizer::tt_brace_open: {
                PSItem b(PSItem::kBlock);
                if (!ParseBlock(tok, in, b.block, depth + 1)) return false;
                out.push_back(std::move(b));
                break;
            }
            case QPDFTokenizer::tt_integer:
            case QPDFTokenizer::tt_real: {
                PSItem n(PSItem::kNumber);
                n.number = std::atof(t.getValue().c_str());
                out.push_back(n);
                break;
            }
            // Booleans live on the same stack of doubles as numbers, as 1 and 0, which is why Run
            // tests conditions against zero.
            case QPDFTokenizer::tt_bool: {
                PSItem n(PSItem::kNumber);
                n.number = t.getValue() == "true" ? 1 : 0;
                out.push_back(n);
                break;
            }
            case QPDFTokenizer::tt_word: {
                PSItem o(PSItem::kOperator);
                o.op = t.getValue();
                out.push_back(o);
                break;
            }
            // Tokens with no meaning in a calculator program, such as names or strings, are
            // dropped without failing the parse.
            default:
                break;
        }
    }
    return false;
}

// Works in place on a stack shared with nested blocks, so a conditional's branch sees and changes
// the values of its surroundings. False means underflow, a bad operand, an unknown operator or a
// limit reached; the stack is then half processed and must be discarded.
bool Run(const std::vector<PSItem>& prog, std::vector<double>& st, int depth) {
    if (depth > 50) return false;
    auto pop = [&st](double& v) {
        if (st.empty()) return false;
        v = st.back();
        st.pop_back();
        return true;
    };
    for (size_t i = 0; i < prog.size(); ++i) {
        const PSItem& it = prog[i];
        if (st.size() > kMaxStack) return false;
        if (it.kind == PSItem::kNumber) {
            st.push_back(it.number);
            continue;
        }
        // Blocks are never pushed. The condition is already on the stack when a block is met, so
        // the operator is found by looking ahead, and a block with no if or ifelse after it fails
        // the program.
        if (it.kind == PSItem::kBlock) {
            // "bool {a} if" and "bool {a} {b} ifelse"
            if (i + 1 < prog.size() && prog[i + 1].kind == PSItem::kOperator && prog[i + 1].op == "if") {
                double c;
                if (!pop(c)) return false;
                if (c != 0 && !Run(it.block, st, depth + 1)) return false;
                // Steps over the "if" word; the loop's own increment then reaches the item behind
                // it.
                ++i;
                continue;
            }
            if (i + 2 < prog.size() && prog[i + 1].kind == PSItem::kBlock && prog[i + 2].kind == PSItem::kOperator &&
                prog[i + 2].op == "ifelse") {
                double c;
                if (!pop(c)) return false;
                if (!Run(c != 0 ? it.block : prog[i + 1].block, st, depth + 1)) return false;
                // Steps over the second block and the "ifelse" word, so neither is executed as an
                // item of its own.
                i += 2;
                continue;
            }
            return false;
        }
        const std::string& op = it.op;
        double a = 0, b = 0;
        if (op == "add" || op == "sub" || op == "mul" || op == "div" || op == "idiv" || op == "mod" || op == "exp" ||
            op == "atan" || op == "eq" || op == "ne" || op == "gt" || op == "ge" || op == "lt" || op == "le" ||
            op == "and" || op == "or" || op == "xor" || op == "bitshift") {
            // The top of the stack is the second operand: "7 2 sub" pops b = 2, then a = 7, and
            // gives 5.
            if (!pop(b) || !pop(a)) return false;
            double r = 0;
            // A zero divisor gives 0 instead of failing the program. For idiv and mod the operands
            // are truncated first, so a divisor of 0.5 counts as zero too. A negative bitshift
            // count shifts right: "8 -2 bitshift" gives 2.
            if (op == "add")
                r = a + b;
            else if (op == "sub")
                r = a - b;
            else if (op == "mul")
                r = a * b;
            else if (op == "div")
                r = b == 0 ? 0 : a / b;
            else if (op == "idiv")
                r = long(b) == 0 ? 0 : double(long(a) / long(b));
            else if (op == "mod")
                r = long(b) == 0 ? 0 : double(long(a) % long(b));
            else if (op == "exp")
                r = std::pow(a, b);
            else if (op == "atan") {
                r = std::atan2(a, b) * 180 / 3.14159265358979323846;
                // atan2 gives -180 to 180 degrees, while the operator's result runs from 0 to 360:
                // "-1 0 atan" yields -90 and becomes 270.
                if (r < 0) r += 360;
            } else if (op == "eq")
                r = a == b;
            else if (op == "ne")
                r = a != b;
            else if (op == "gt")
                r = a > b;
            else if (op == "ge")
                r = a >= b;
            else if (op == "lt")
                r = a < b;
            else if (op == "le")
                r = a <= b;
            else if (op == "and")
                r = double(long(a) & long(b));
            else if (op == "or")
                r = double(long(a) | long(b));
            else if (op == "xor")
                r = double(long(a) ^ long(b));
            else if (op == "bitshift")
                r = b >= 0 ? double(long(a) << std::min(long(b), 62L)) : double(long(a) >> std::min(-long(b), 62L));
            st.push_back(r);
        } else if (op == "abs" || op == "neg" || op == "ceiling" || op == "floor" || op == "round" ||
                   op == "truncate" || op == "sqrt" || op == "sin" || op == "cos" || op == "ln" || op == "log" ||
                   op == "cvi" || op == "cvr" || op == "not") {
            if (!pop(a)) return false;
            // Starting from the operand makes cvr a no-op, as all values are doubles already.
            double r = a;
            // Halves round upwards, so 2.5 gives 3 and -2.5 gives -2. Angles are in degrees. Roots
            // of negative numbers and logarithms of numbers not above zero give 0, which keeps NaN
            // and infinity off the stack.
            if (op == "abs")
                r = std::fabs(a);
            else if (op == "neg")
                r = -a;
            else if (op == "ceiling")
                r = std::ceil(a);
            else if (op == "floor")
                r = std::floor(a);
            else if (op == "round")
                r = std::floor(a + 0.5);
            else if (op == "truncate" || op == "cvi")
                r = std::trunc(a);
            else if (op == "sqrt")
                r = a < 0 ? 0 : std::sqrt(a);
            else if (op == "sin")
                r = std::sin(a * 3.14159265358979323846 / 180);
            else if (op == "cos")
                r = std::cos(a * 3.14159265358979323846 / 180);
            else if (op == "ln")
                r = a > 0 ? std::log(a) : 0;
            else if (op == "log")
                r = a > 0 ? std::log10(a) : 0;
            else if (op == "not")
                r = a == 0 ? 1 : 0;
            st.push_back(r);
        } else if (op == "true")
            st.push_back(1);
        else if (op == "false")
            st.push_back(0);
        else if (op == "pop") {
            if (!pop(a)) return false;
        } else if (op == "dup") {
            if (st.empty()) return false;
            st.push_back(st.back());
        } else if (op == "exch") {
            if (st.size() < 2) return false;
            std::swap(st[st.size() - 1], st[st.size() - 2]);
        } else if (op == "copy") {
            // The count is popped before the size is compared, so it does not count itself among
            // the values to copy.
            if (!pop(a) || a < 0 || size_t(a) > st.size()) return false;
            // The base is fixed before anything is pushed: with 1 2 on the stack, "2 copy" has
            // base 0 and leaves 1 2 1 2.
            const size_t n = size_t(a), base = st.size() - n;
            for (size_t k = 0; k < n; ++k) st.push_back(st[base + k]);
        } else if (op == "index") {
            // Index 0 means the top value, hence >= here where copy has >. With 5 6 7 on the
            // stack, "2 index" pushes st[3 - 1 - 2], the 5.
            if (!pop(a) || a < 0 || size_t(a) >= st.size()) return false;
            st.push_back(st[st.size() - 1 - size_t(a)]);
        } else if (op == "roll") {
            // b is the number of steps and a the number of values that take part.
            if (!pop(b) || !pop(a) || a < 0 || size_t(a) > st.size()) return false;
            const long n = long(a);
            // Rolling no values is allowed and does nothing; the test also keeps the modulo below
            // from dividing by zero.
            if (n > 0) {
                long j = long(b) % n;
                // The remainder of a negative number is negative, so it is brought into 0..n-1.
                // With 1 2 3 on the stack, "3 1 roll" gives 3 1 2, while "3 -1 roll" turns j into
                // 2 and gives 2 3 1.
                if (j < 0) j += n;
                std::rotate(st.end() - n, st.end() - j, st.end());
            }
        } else
            return false;
    }
    return true;
}
}  // namespace

// The output vector must not be the input vector, as it is cleared before the input is read.
bool GOColorFunction::Evaluate(QPDFObjectHandle fn, const std::vector<double>& inRaw, std::vector<double>& out,
                               int depth) {
    out.clear();
    if (depth > kMaxFunctionDepth) return false;
    try {
        if (fn.isArray()) {
            // An array of functions of one output each.
            for (int i = 0; i < fn.getArrayNItems(); ++i) {
                // A separate vector per element is needed because the nested call clears its
                // output. Every element gets the same full input.
                std::vector<double> one;
                if (!Evaluate(fn.getArrayItem(i), inRaw, one, depth + 1) || one.empty()) {
                    out.clear();
                    return false;
                }
                out.push_back(one[0]);
            }
            return !out.empty();
        }
        // Exponential and stitching functions may be plain dictionaries; the sampled and
        // calculator branches insist on a stream further down.
        QPDFObjectHandle dict = fn.isStream() ? fn.getDict() : fn;
        if (!dict.isDictionary()) return false;
        auto typeObj = dict.getKey("/FunctionType");
        if (!typeObj.isInteger()) return false;
        const long type = typeObj.getIntValue();
        const std::vector<double> domain = Numbers(dict.getKey("/Domain"));
        const std::vector<double> range = Numbers(dict.getKey("/Range"));
        std::vector<double> in = inRaw;
        // Inputs without a complete pair in the domain pass unclipped.
        for (size_t i = 0; i < in.size() && 2 * i + 1 < domain.size(); ++i)
            in[i] = Clip(in[i], domain[2 * i], domain[2 * i + 1]);
        if (type == 2) {
            if (in.empty()) return false;
            std::vector<double> c0 = Numbers(dict.getKey("/C0")), c1 = Numbers(dict.getKey("/C1"));
            if (c0.empty()) c0 = {0};
            if (c1.empty()) c1 = {1};
            const double n = dict.getKey("/N").isNumber() ? dict.getKey("/N").getNumericValue() : 1;
            const double xn = std::pow(in[0], n);
            // The shorter of the two arrays sets the number of outputs. With C0 0.2, C1 1, N 1 and
            // input 0.5 the output is 0.2 + 0.5 * 0.8 = 0.6.
            for (size_t i = 0; i < c0.size() && i < c1.size(); ++i) out.push_back(c0[i] + xn * (c1[i] - c0[i]));
        } else if (type == 3) {
            if (in.empty() || domain.size() < 2) return false;
            auto fns = dict.getKey("/Functions");
            const std::vector<double> bounds = Numbers(dict.getKey("/Bounds")),
                                      encode = Numbers(dict.getKey("/Encode"));
            if (!fns.isArray() || fns.getArrayNItems() == 0) return false;
            const int k = fns.getArrayNItems();
            // Finds the subfunction whose interval holds the input; a value equal to a bound
            // belongs to the interval above it. With bounds 0.3 and 0.7 and three functions, input
            // 0.3 selects i = 1, with lo 0.3 and hi 0.7. Stopping at k - 1 leaves the upper end of
            // the domain to the last function.
            int i = 0;
            while (i < k - 1 && i < int(bounds.size()) && in[0] >= bounds[i]) ++i;
            const double lo = i == 0 ? domain[0] : bounds[i - 1];
            const double hi = i >= int(bounds.size()) ? domain[1] : bounds[i];
            double x = in[0];
            // Maps the interval onto the subfunction's own input range, which may run backwards:
            // the pair 1 0 sends the lower end to 1.
            if (2 * i + 1 < int(encode.size())) x = Interpolate(x, lo, hi, encode[2 * i], encode[2 * i + 1]);
            if (!Evaluate(fns.getArrayItem(i), {x}, out, depth + 1)) return false;
        } else if (type == 0) {
            if (!fn.isStream()) return false;
            const std::vector<double> size = Numbers(dict.getKey("/Size"));
            const int bps =
                dict.getKey("/BitsPerSample").isInteger() ? int(dict.getKey("/BitsPerSample").getIntValue()) : 8;
            // The range is mandatory here because its pairs give the number of outputs per sample.
            // Inputs beyond the number of dimensions are ignored.
            if (size.empty() || range.size() < 2 || in.size() < size.size() ||
                (bps != 1 && bps != 2 && bps != 4 && bps != 8 && bps != 16 && bps != 24 && bps != 32))
                return false;
            std::vector<double> encode = Numbers(dict.getKey("/Encode")), decode = Numbers(dict.getKey("/Decode"));
            const size_t m = size.size(), n = range.size() / 2;
            std::string data;
            GADecodeStreamBounded(fn, qpdf_dl_generalized, data);
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data.data());
            const size_t nbytes = data.size();
            // Nearest sample for every input; linear between the two nearest along the first input.
            size_t index = 0, stride = 1, next = 0;
            double frac = 0;
            for (size_t i = 0; i < m; ++i) {
                // Without an encode pair the domain spans the whole sample row, from 0 to the last
                // index.
                const double e0 = 2 * i + 1 < encode.size() ? encode[2 * i] : 0,
                             e1 = 2 * i + 1 < encode.size() ? encode[2 * i + 1] : size[i] - 1;
                double e = Interpolate(in[i], domain.size() > 2 * i + 1 ? domain[2 * i] : 0,
                                       domain.size() > 2 * i + 1 ? domain[2 * i + 1] : 1, e0, e1);
                // Keeps the position inside the table: with size 5, domain 0 to 1 and input 0.6 it
                // is 2.4, so idx is 2 and frac 0.4.
                e = Clip(e, 0, size[i] - 1);
                const size_t idx = size_t(std::floor(e));
                if (i == 0) {
                    frac = e - double(idx);
                    // On the last sample there is no upper neighbour; a step of 0 makes both
                    // samples the same one instead of reaching into the next row.
                    next = idx + 1 < size_t(size[0]) ? 1 : 0;
                }
                // The first input varies fastest in the data: with sizes 4 and 3, indices 2 and 1
                // give 2 + 1 * 4 = 6.
                index += idx * stride;
                stride *= size_t(std::max(1.0, size[i]));
            }
            const size_t index1 = index + next;
            const double maxv = std::pow(2.0, bps) - 1;
            auto sample = [&](size_t sampleIndex, size_t comp, bool& ok) {
                // Samples are packed without padding. With 4 bits and 3 components, component 1 of
                // sample 1 starts at bit (3 + 1) * 4 = 16.
                const size_t bit = (sampleIndex * n + comp) * size_t(bps);
                // Rounds the end of the value up to whole bytes, so data that stop short are
                // reported before any byte is read.
                if ((bit + bps + 7) / 8 > nbytes) {
                    ok = false;
                    return 0.0;
                }
                unsigned long v = 0;
                for (int b = 0; b < bps; ++b) {
                    const size_t pos = bit + b;
                    // Bits are taken from the highest of each byte downwards, which lets one loop
                    // serve every sample width.
                    v = (v << 1) | ((bytes[pos / 8] >> (7 - pos % 8)) & 1);
                }
                return double(v);
            };
            for (size_t j = 0; j < n; ++j) {
                bool ok = true;
                const double s0 = sample(index, j, ok), s1 = sample(index1, j, ok);
                // Missing data for either neighbour fails the whole function, so no partial colour
                // is returned.
                if (!ok) {
                    out.clear();
                    return false;
                }
                const double s = s0 + frac * (s1 - s0);
                // Without a decode pair the raw values 0..maxv map straight onto the output's
                // range.
                const double d0 = 2 * j + 1 < decode.size() ? decode[2 * j] : range[2 * j];
                const double d1 = 2 * j + 1 < decode.size() ? decode[2 * j + 1] : range[2 * j + 1];
                out.push_back(Interpolate(s, 0, maxv, d0, d1));
            }
        } else if (type == 4) {
            if (!fn.isStream()) return false;
            std::string text;
            GADecodeStreamBounded(fn, qpdf_dl_generalized, text);
            auto src = std::make_shared<BufferInputSource>("function", text);
            QPDFTokenizer tok;
            // Makes the end of the data arrive as tt_eof, the token on which ParseBlock gives up.
            tok.allowEOF();
            auto first = tok.readToken(src, "function", true);
            // Consumes the outer opening brace, as ParseBlock expects.
            if (first.getType() != QPDFTokenizer::tt_brace_open) return false;
            std::vector<PSItem> prog;
            if (!ParseBlock(tok, src, prog, 0)) return false;
            // The inputs go on in order, so the last one is on top when the program starts.
            std::vector<double> st = in;
            if (!Run(prog, st, 0)) return false;
            out = st;
        } else {
            return false;
        }
        // Also applies to what a stitched subfunction returned, after that one's own range.
        // Outputs without a range pair stay as they are.
        for (size_t i = 0; i < out.size() && 2 * i + 1 < range.size(); ++i)
            out[i] = Clip(out[i], range[2 * i], range[2 * i + 1]);
        return !out.empty();
    } catch (...) {
        // Reading damaged objects can throw midway, with some outputs already added.
        out.clear();
        return false;
    }
}
