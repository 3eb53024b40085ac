/*
 * Defines the built-in variable operators, partly as JavaScript sources and partly as C++ classes,
 * and registers them under their ids. RegisterBuiltInOperators wraps each script in a
 * GvOperatorJavascript, adds the native classes, and then registers a second set of ids for many
 * of the same operators. The Create functions fetch an operator by id, so they depend on that
 * registration having run. During evaluation an operator reads its arguments by index and writes
 * its result to out; several stop early, so later arguments may not be read at all.
 */
#include "GvOperatorLibrary.h"

#include <map>

#include "GMathLib.h"
#include "GRange.h"
#include "GvEnvironment.h"
#include "GvException.h"
#include "GvOperatorConstant.h"
#include "GvQtBridge.h"
#include "GvVariableLayer.h"

namespace GvOperatorIds {
// These ids are the keys for registration and for the Create functions, and the alias table points
// at these objects. Changing a string changes the id under which the operator can be found.
const GName kBeginsWith("com.brenmoor.operator.beginswith");
const GName kContains("com.brenmoor.operator.contains");
const GName kEndsWith("com.brenmoor.operator.endswith");
const GName kEquals("com.brenmoor.operator.equals");
const GName kGreaterThan("com.brenmoor.operator.greaterthan");
const GName kLessThan("com.brenmoor.operator.lessthan");
const GName kMatchRegExp("com.brenmoor.operator.matchregexp");
const GName kMultipleOf("com.brenmoor.operator.multipleof");
const GName kAnd("com.brenmoor.operator.and");
const GName kOr("com.brenmoor.operator.or");
const GName kNot("com.brenmoor.operator.not");
const GName kIf("com.brenmoor.operator.if");
const GName kFirst("com.brenmoor.operator.first");
const GName kToLowerCase("com.brenmoor.operator.tolowercase");
const GName kToUpperCase("com.brenmoor.operator.touppercase");
const GName kTrimLeading("com.brenmoor.operator.whitespace.trimleading");
const GName kTrimTrailing("com.brenmoor.operator.whitespace.trimtrailing");
const GName kTrim("com.brenmoor.operator.whitespace.trim");
const GName kSimplify("com.brenmoor.operator.whitespace.simplify");
const GName kNormalize("com.brenmoor.operator.whitespace.normalize");
const GName kSubstring("com.brenmoor.operator.substring");
const GName kSubstringAfter("com.brenmoor.operator.substring.after");
const GName kSubstringBefore("com.brenmoor.operator.substring.before");
const GName kSearchRegExp("com.brenmoor.operator.searchregexp");
const GName kMultiply("com.brenmoor.operator.multiply");
}  // namespace GvOperatorIds

using namespace GvOperatorIds;

namespace {
// The script operators' sources. Each defines one global function that reads its
// arguments through a.count() and a.at(i) only, left to right, stopping once the result is known.
const std::map<std::string, const char*>& ScriptSources() {
    // The key must equal the name of the function defined in its source, because
    // MakeScriptOperator uses one name both to find the source and to call the function. Where
    // texts are compared without regard to case, both sides are lowered first; the regular
    // expression scripts keep case.
    static const std::map<std::string, const char*> sources{
        {"BeginsWith", R"JS(function BeginsWith(a) {
    var n = a.count();
    if (n < 2) return false;
    var s = String(a.at(0)).toLowerCase();
    for (var i = 1; i < n; ++i) {
        var c = String(a.at(i)).toLowerCase();
        if (c.length <= s.length && s.substr(0, c.length) == c) return true;
    }
    return false;
})JS"},
        {"Contains", R"JS(function Contains(a) {
    var n = a.count();
    if (n < 2) return false;
    var s = String(a.at(0)).toLowerCase();
    for (var i = 1; i < n; ++i) {
        if (s.indexOf(String(a.at(i)).toLowerCase()) >= 0) return true;
    }
    return false;
})JS"},
        {"EndsWith", R"JS(function EndsWith(a) {
    var n = a.count();
    if (n < 2) return false;
    var s = String(a.at(0)).toLowerCase();
    for (var i = 1; i < n; ++i) {
        var c = String(a.at(i)).toLowerCase();
        if (c.length <= s.length && s.substr(s.length - c.length) == c) return true;
    }
    return false;
})JS"},
        {"MatchRegExp", R"JS(function MatchRegExp(a) {
    var n = a.count();
    if (n < 2) return false;
    var s = String(a.at(0));
    for (var i = 1; i < n; ++i) {
        if (new RegExp(String(a.at(i))).test(s)) return true;
    }
    return false;
})JS"},
        {"MultipleOf", R"JS(function MultipleOf(a) {
    var n = a.count();
    if (n < 2) return false;
    var x = Number(a.at(0));
    for (var i = 1; i < n; ++i) {
        if (x % Number(a.at(i)) == 0) return true;
    }
    return false;
})JS"},
        {"AND", R"JS(function AND(a) {
    var n = a.count();
    for (var i = 0; i < n; ++i) {
        if (!a.at(i)) return false;
    }
    return true;
})JS"},
        {"OR", R"JS(function OR(a) {
    var n = a.count();
    for (var i = 0; i < n; ++i) {
        if (a.at(i)) return true;
    }
    return false;
})JS"},
        {"Invert", R"JS(function Invert(a) {
    if (a.count() == 0) return true;
    return !a.at(0);
})JS"},
        {"IF", R"JS(function IF(a) {
    var n = a.count();
    for (var i = 0; i + 1 < n; i += 2) {
        if (a.at(i)) return a.at(i + 1);
    }
    if (n % 2 == 1) return a.at(n - 1);
    return "";
})JS"},
        {"First", R"JS(function First(a) {
    if (a.count() == 0) return false;
    return a.at(0);
})JS"},
        {"ToLowerCase", R"JS(function ToLowerCase(a) {
    var parts = [];
    var n = a.count();
    for (var i = 0; i < n; ++i) parts.push(String(a.at(i)).toLowerCase());
    return parts.join(" ");
})JS"},
        {"ToUpperCase", R"JS(function ToUpperCase(a) {
    var parts = [];
    var n = a.count();
    for (var i = 0; i < n; ++i) parts.push(String(a.at(i)).toUpperCase());
    return parts.join(" ");
})JS"},
        {"SubstringAfter", R"JS(function SubstringAfter(a) {
    var n = a.count();
    if (n < 2) return "";
    var q = String(a.at(0)).toLowerCase();
    for (var i = 1; i < n; ++i) {
        var t = String(a.at(i));
        var p = t.toLowerCase().indexOf(q);
        if (p >= 0) return t.substr(p + q.length);
    }
    return "";
})JS"},
        {"SubstringBefore", R"JS(function SubstringBefore(a) {
    var n = a.count();
    if (n < 2) return "";
    var q = String(a.at(0)).toLowerCase();
    for (var i = 1; i < n; ++i) {
        var t = String(a.at(i));
        var p = t.toLowerCase().lastIndexOf(q);
        if (p >= 0) return t.substr(0, p);
    }
    return "";
})JS"},
        {"SearchRegExp", R"JS(function SearchRegExp(a) {
    var n = a.count();
    if (n < 2) return "";
    var re = new RegExp(String(a.at(0)));
    for (var i = 1; i < n; ++i) {
        var m = re.exec(String(a.at(i)));
        if (m) {
            if (m.length == 1) return m[0];
            var parts = [];
            for (var k = 1; k < m.length; ++k) parts.push(m[k] === undefined ? "" : m[k]);
            return parts.join(" ");
        }
    }
    return "";
})JS"},
        {"Multiply", R"JS(function Multiply(a) {
    var p = 1.0;
    var n = a.count();
    for (var i = 0; i < n; ++i) p *= Number(a.at(i));
    return p;
})JS"},
    };
    return sources;
}

// A name that is not a key in ScriptSources gives an operator with an empty source, with no error
// at this point.
std::unique_ptr<GvOperator> MakeScriptOperator(const GName& id, const char* functionName) {
    return std::make_unique<GvOperatorJavascript>(id, GString(functionName),
                                                  GetBuiltInScriptSource(GString(functionName)));
}

// Reads every argument from the given index on. Empty texts still get their separator, so "a", ""
// and "b" give "a", two spaces and "b".
QString JoinArgumentTexts(GvArguments& arguments, int first) {
    QStringList texts;
    for (int i = first; i < arguments.GetCount(); ++i) texts.append(arguments.GetAt(i).toString());
    return texts.join(QChar(' '));
}

// True when every later argument equals the first. If either side of a pair has a numeric type,
// the pair is compared as numbers, so the number 10 equals the text "10"; two texts are compared
// as texts, so "1.0" and "1" differ. Fewer than two arguments count as equal.
class Equals : public GvOperator {
public:
    GName GetID() const override { return kEquals; }
    void Evaluate(QVariant& out, GvEnvironment*, GvArguments* a) override {
        const int n = a->GetCount();
        if (n < 2) {
            out = true;
            return;
        }
        const QVariant first = a->GetAt(0);
        const bool firstNumeric = IsNumericVariant(first);
        // Both forms of the first argument are prepared, because the type of each later argument
        // decides which one is used.
        const QString firstText = first.toString().toLower();
        const double firstNumber = first.toDouble();
        for (int i = 1; i < n; ++i) {
            const QVariant v = a->GetAt(i);
            // Comparison passes the same 0.001 and 0 to AreEqual, so two numbers that count as
            // equal here are neither greater nor less there. Keep the two calls alike.
            const bool equal = (firstNumeric || IsNumericVariant(v))
                                   ? GMathLib::AreEqual(firstNumber, v.toDouble(), 0.001, 0)
                                   : firstText == v.toString().toLower();
            if (!equal) {
                out = false;
                return;
            }
        }
        out = true;
    }
    std::unique_ptr<GvOperator> Clone() const override { return std::make_unique<Equals>(); }
};

// Compares the first argument with every later one; stops at the first that fails.
class Comparison : public GvOperator {
public:
    // One class serves both directions, and the flag also decides the id, so Clone has to pass it
    // on.
    explicit Comparison(bool greater) : fGreater(greater) {}
    GName GetID() const override { return fGreater ? kGreaterThan : kLessThan; }
    void Evaluate(QVariant& out, GvEnvironment*, GvArguments* a) override {
        const int n = a->GetCount();
        // Set in advance, since the loop writes only on failure; fewer than two arguments
        // therefore give true.
        out = true;
        if (n < 2) return;
        const double x = a->GetAt(0).toDouble();
        for (int i = 1; i < n; ++i) {
            const double y = a->GetAt(i).toDouble();
            // Catches values strictly on the wrong side; the AreEqual test then rejects those too
            // close to tell apart. For greater-than, 5 against 3 and 4 is true, while 5 against 3
            // and 7 fails at 7. Arguments are compared as numbers, whatever their type.
            const bool wrongSide = fGreater ? x < y : x > y;
            if (wrongSide || GMathLib::AreEqual(x, y, 0.001, 0)) {
                out = false;
                return;
            }
        }
    }
    std::unique_ptr<GvOperator> Clone() const override { return std::make_unique<Comparison>(fGreater); }

private:
    bool fGreater;
};

// Five operators in one class, told apart by the id given to the constructor. An id matching none
// of the four tested below is handled as kNormalize.
class Whitespace : public GvOperator {
public:
    explicit Whitespace(const GName& id) : fId(id) {}
    GName GetID() const override { return fId; }
    std::unique_ptr<GvOperator> Clone() const override { return std::make_unique<Whitespace>(fId); }
    void Evaluate(QVariant& out, GvEnvironment*, GvArguments* a) override {
        // Joined before trimming, so only the outer ends of the whole text are trimmed; spaces at
        // the end of an inner argument survive the trim variants.
        const QString joined = JoinArgumentTexts(*a, 0);
        if (fId == kTrimLeading) {
            int i = 0;
            while (i < joined.size() && joined[i].isSpace()) ++i;
            // For text made up of whitespace alone, i has reached the size and the result is
            // empty.
            out = joined.mid(i);
        } else if (fId == kTrimTrailing) {
            int end = joined.size();
            while (end > 0 && joined[end - 1].isSpace()) --end;
            out = joined.left(end);
        } else if (fId == kTrim) {
            out = joined.trimmed();
        } else if (fId == kSimplify) {
            // Besides trimming the ends, simplified() turns each inner run of whitespace into one
            // space.
            out = joined.simplified();
        } else {
            // Simplifies, then gives back one space at each end that had whitespace, so "  a   b "
            // becomes " a b ".
            QString text = joined.simplified();
            if (!joined.isEmpty()) {
                // Text of whitespace alone simplifies to nothing. Skipping the append then leaves
                // the prepend to add a single space instead of two.
                if (!text.isEmpty() && joined[joined.size() - 1].isSpace()) text.append(QChar(' '));
                if (joined[0].isSpace()) text.prepend(QChar(' '));
            }
            out = text;
        }
    }

private:
    GName fId;
};

// Cuts pieces out of the joined texts. The first argument is a range written as text with
// positions counted from 1; the remaining arguments are the text.
class Substring : public GvOperator {
public:
    GName GetID() const override { return kSubstring; }
    std::unique_ptr<GvOperator> Clone() const override { return std::make_unique<Substring>(); }
    void Evaluate(QVariant& out, GvEnvironment*, GvArguments* a) override {
        if (a->GetCount() < 2) {
            out = QString();
            return;
        }
        const QString joined = JoinArgumentTexts(*a, 1);
        const GRange range(QStringToGString(a->GetAt(0).toString(), true));
        const int64_t length = joined.size();
        QString result;
        // Pieces are appended in the order the range holds its sequences, so overlapping sequences
        // repeat characters.
        for (size_t i = 0; i < range.GetNumSequences(); ++i) {
            int64_t first = 0, count = 0;
            range.GetSequence(i, first, count);
            // A negative count is taken as open-ended and reaches to the end of the text.
            // Otherwise first 3 with count 4 gives last 6, which is cut to 5 for a text of five
            // characters, and mid(2, 3) takes characters 3 to 5.
            int64_t last = count < 0 ? length : first + count - 1;
            // Clamped only after last is known: first -1 with count 4 ends at 2 and yields
            // characters 1 and 2, whereas clamping earlier would move the end to 4.
            first = std::max<int64_t>(first, 1);
            last = std::min(last, length);
            // A sequence wholly outside the text fails this test and adds nothing. The minus one
            // turns the position into the index from 0 that mid expects.
            if (first <= last) result += joined.mid(static_cast<int>(first - 1), static_cast<int>(last - first + 1));
        }
        out = result;
    }
};

// Pairs a further id with one of the id constants, held by address.
struct Alias {
    const char* alias;
    const GName* current;
};
}  // namespace

GString GetBuiltInScriptSource(const GString& functionName) {
    auto it = ScriptSources().find(functionName.GetUTF8());
    return it == ScriptSources().end() ? GString() : GString(it->second);
}

// Hands over the argument object itself, not computed values, so the script decides which
// arguments are read. The environment is not used here.
void GvOperatorJavascript::Evaluate(QVariant& out, GvEnvironment*, GvArguments* arguments) {
    out = EvaluateJavascriptFunction(fSource, fFunctionName, *arguments);
}

// Evaluation always fails with the stored operator id in the exception, and out is left as it was.
void GvOperatorUnknown::Evaluate(QVariant&, GvEnvironment*, GvArguments*) {
    throw GvException(kGvMsgUnknownOperator, GString(fOperatorId.Str()));
}

// Has to run before the Create functions are used. Within it the aliases come last, because each
// one is made from an operator registered above.
void RegisterBuiltInOperators() {
    // This script and the next two take the text first and the candidates after it, and one match
    // is enough. An empty candidate matches any text, while fewer than two arguments give false.
    RegisterVariableOperator(MakeScriptOperator(kBeginsWith, "BeginsWith"));
    RegisterVariableOperator(MakeScriptOperator(kContains, "Contains"));
    RegisterVariableOperator(MakeScriptOperator(kEndsWith, "EndsWith"));
    RegisterVariableOperator(std::make_unique<Equals>());
    RegisterVariableOperator(std::make_unique<Comparison>(true));
    RegisterVariableOperator(std::make_unique<Comparison>(false));
    RegisterVariableOperator(MakeScriptOperator(kMatchRegExp, "MatchRegExp"));
    RegisterVariableOperator(MakeScriptOperator(kMultipleOf, "MultipleOf"));
    // Without arguments AND gives true and OR gives false. AND stops at the first false argument,
    // OR at the first true one.
    RegisterVariableOperator(MakeScriptOperator(kAnd, "AND"));
    RegisterVariableOperator(MakeScriptOperator(kOr, "OR"));
    // The function is named Invert although the id says not. It looks at the first argument alone
    // and gives true when there is none.
    RegisterVariableOperator(MakeScriptOperator(kNot, "Invert"));
    RegisterVariableOperator(MakeScriptOperator(kIf, "IF"));
    RegisterVariableOperator(MakeScriptOperator(kFirst, "First"));
    // Both case scripts convert every argument and join the results with spaces, so they also
    // merge several texts into one.
    RegisterVariableOperator(MakeScriptOperator(kToLowerCase, "ToLowerCase"));
    RegisterVariableOperator(MakeScriptOperator(kToUpperCase, "ToUpperCase"));
    RegisterVariableOperator(std::make_unique<Whitespace>(kTrimLeading));
    RegisterVariableOperator(std::make_unique<Whitespace>(kTrimTrailing));
    RegisterVariableOperator(std::make_unique<Whitespace>(kTrim));
    RegisterVariableOperator(std::make_unique<Whitespace>(kSimplify));
    RegisterVariableOperator(std::make_unique<Whitespace>(kNormalize));
    RegisterVariableOperator(std::make_unique<Substring>());
    RegisterVariableOperator(MakeScriptOperator(kSubstringAfter, "SubstringAfter"));
    RegisterVariableOperator(MakeScriptOperator(kSubstringBefore, "SubstringBefore"));
    RegisterVariableOperator(MakeScriptOperator(kSearchRegExp, "SearchRegExp"));
    RegisterVariableOperator(MakeScriptOperator(kMultiply, "Multiply"));

    // Not every operator has an entry: the whitespace operators, kSubstring and kMultiply have
    // none. The spellings are irregular, with some names in capitals and the two substring ids
    // without the "operator" part, so they cannot be derived from the current ids.
    static const Alias aliases[] = {
        {"com.brenmoor.operator.javascript.beginswith", &kBeginsWith},
        {"com.brenmoor.operator.javascript.contains", &kContains},
        {"com.brenmoor.operator.javascript.endswith", &kEndsWith},
        {"com.brenmoor.operator.javascript.equals", &kEquals},
        {"com.brenmoor.operator.javascript.greaterthan", &kGreaterThan},
        {"com.brenmoor.operator.javascript.lessthan", &kLessThan},
        {"com.brenmoor.operator.javascript.matchregexp", &kMatchRegExp},
        {"com.brenmoor.operator.javascript.multipleof", &kMultipleOf},
        {"com.brenmoor.operator.javascript.AND", &kAnd},
        {"com.brenmoor.operator.javascript.OR", &kOr},
        {"com.brenmoor.operator.javascript.NOT", &kNot},
        {"com.brenmoor.operator.javascript.IF", &kIf},
        {"com.brenmoor.operator.javascript.first", &kFirst},
        {"com.brenmoor.operator.javascript.tolowercase", &kToLowerCase},
        {"com.brenmoor.operator.javascript.touppercase", &kToUpperCase},
        {"com.brenmoor.javascript.substring.after", &kSubstringAfter},
        {"com.brenmoor.javascript.substring.before", &kSubstringBefore},
        {"com.brenmoor.operator.javascript.SearchRegExp", &kSearchRegExp},
    };
    for (const Alias& alias : aliases) {
        // The result is used without a null check, so a table entry may only point at an id
        // registered above. A clone of Equals or Comparison still answers GetID with the current
        // id, not the alias.
        GvOperatorPtr current = CreateSharedVariableOperator(*alias.current);
        RegisterVariableOperatorAs(GName(alias.alias), current->Clone());
    }
}

// Wraps the operator in the shared pointer type that GvOperatorGraph holds, so it can be passed
// straight to the graph's editing methods.
GvOperatorPtr CreateSharedVariableOperator(const GName& id) {
    return GvOperatorPtr(CreateVariableOperator(id));
}

GvOperatorPtr CreateBeginsWithOperator() {
    return CreateSharedVariableOperator(kBeginsWith);
}
GvOperatorPtr CreateContainsOperator() {
    return CreateSharedVariableOperator(kContains);
}
GvOperatorPtr CreateEndsWithOperator() {
    return CreateSharedVariableOperator(kEndsWith);
}
GvOperatorPtr CreateEqualsOperator() {
    return CreateSharedVariableOperator(kEquals);
}
GvOperatorPtr CreateGreaterThanOperator() {
    return CreateSharedVariableOperator(kGreaterThan);
}
GvOperatorPtr CreateLessThanOperator() {
    return CreateSharedVariableOperator(kLessThan);
}
// Takes the text first and the patterns after it. A pattern may match anywhere in the text unless
// it is anchored, and one matching pattern is enough.
GvOperatorPtr CreateMatchRegExpOperator() {
    return CreateSharedVariableOperator(kMatchRegExp);
}
// True when the first number is a multiple of at least one later number: 12 with 5 and 4 gives
// true, because 12 % 4 is 0. A divisor of 0 yields NaN and so does not match.
GvOperatorPtr CreateMultipleOfOperator() {
    return CreateSharedVariableOperator(kMultipleOf);
}
GvOperatorPtr CreateAndOperator() {
    return CreateSharedVariableOperator(kAnd);
}
GvOperatorPtr CreateOrOperator() {
    return CreateSharedVariableOperator(kOr);
}
GvOperatorPtr CreateNotOperator() {
    return CreateSharedVariableOperator(kNot);
}
// Children are read as pairs of condition and value, and an odd last child is the value for no
// match. With c1, v1, c2, v2, e the result is v1, v2 or e; without e it would be an empty text.
// Only the value that is returned gets read.
GvOperatorPtr CreateIfOperator() {
    return CreateSharedVariableOperator(kIf);
}
// Gives its first argument unchanged by the script, or false when there is none.
GvOperatorPtr CreateFirstOperator() {
    return CreateSharedVariableOperator(kFirst);
}
GvOperatorPtr CreateToLowerCaseOperator() {
    return CreateSharedVariableOperator(kToLowerCase);
}
GvOperatorPtr CreateToUpperCaseOperator() {
    return CreateSharedVariableOperator(kToUpperCase);
}
GvOperatorPtr CreateTrimLeadingWhitespaceOperator() {
    return CreateSharedVariableOperator(kTrimLeading);
}
GvOperatorPtr CreateTrimTrailingWhitespaceOperator() {
    return CreateSharedVariableOperator(kTrimTrailing);
}
GvOperatorPtr CreateTrimWhitespaceOperator() {
    return CreateSharedVariableOperator(kTrim);
}
GvOperatorPtr CreateSimplifyWhitespaceOperator() {
    return CreateSharedVariableOperator(kSimplify);
}
GvOperatorPtr CreateNormalizeWhitespaceOperator() {
    return CreateSharedVariableOperator(kNormalize);
}
GvOperatorPtr CreateSubstringOperator() {
    return CreateSharedVariableOperator(kSubstring);
}
// The search text comes first and the texts to cut after it, and the first text that contains it
// decides. It cuts after the first occurrence: "-" in "a-b-c" gives "b-c". Matching ignores case,
// but the result keeps the original letters.
GvOperatorPtr CreateSubstringAfterOperator() {
    return CreateSharedVariableOperator(kSubstringAfter);
}
// Same argument order as the after variant, but it cuts at the last occurrence, so "-" in "a-b-c"
// gives "a-b".
GvOperatorPtr CreateSubstringBeforeOperator() {
    return CreateSharedVariableOperator(kSubstringBefore);
}
// The pattern comes first here, unlike in MatchRegExp. The first matching text gives the whole
// match, or, when the pattern has groups, the groups joined by spaces: (\d+)-(\d+) on "10-20"
// gives "10 20". A group that took no part counts as empty.
GvOperatorPtr CreateSearchRegExpOperator() {
    return CreateSharedVariableOperator(kSearchRegExp);
}
// The product starts at 1, which is also the result without arguments; an argument that JavaScript
// cannot read as a number makes it NaN.
GvOperatorPtr CreateMultiplyOperator() {
    return CreateSharedVariableOperator(kMultiply);
}
