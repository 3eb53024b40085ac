/*
 * Evaluates the built-in variable operators over constant arguments and compares the results with
 * fixed tables. The operators implemented as scripts share one case list, which is run twice:
 * against expected values written here, and against the same script sources executed by Node. Both
 * runs build a one-level graph, evaluate it in new environments and compare results as JSON-like
 * text. Further tests cover the native operators, old ids that map to current ones, the range text
 * helpers, script errors, and what the first script evaluation does to the process.
 */
#include <clocale>
#include <cstdlib>
#include <sstream>

#include "GvControlOperators.h"
#include "GvOperatorLibrary.h"
#include "GvVariableLayer.h"
#include "ProcessSupport.h"
#include "VariablesTestSupport.h"
#include "OutsideJudges.h"

#include <QCoreApplication>

namespace {
// The function name is what the script source defines and what Node calls; the id is the suffix
// added to "com.brenmoor.operator." to create the same operator here.
struct ScriptCase {
    const char* function;
    const char* id;
    std::vector<QVariant> args;
};

// Evaluates op over constant children in a fresh environment set.
QVariant EvaluateOver(const GName& id, const std::vector<QVariant>& args) {
    GvOperatorPtr op = CreateSharedVariableOperator(id);
    auto graph = std::make_shared<GvOperatorGraph>();
    // Entered on its own first, so that a case without arguments still has a root to evaluate. The
    // children then follow in argument order.
    graph->AddOperator(op);
    for (const QVariant& a : args) graph->AddChild(op, Const(a));
    GvEnvironmentSet environments;
    return GvOperatorEngine::EvaluateGraph(environments, *graph);
}

// Gives values one spelling for comparison. Strings are quoted but not escaped, so this is no
// source text for a script; JsLiteral does that. An invalid value becomes "undefined", which is
// also what Node prints for a missing result.
std::string Json(const QVariant& v) {
    switch (static_cast<int>(v.type())) {
        case QMetaType::Bool:
            return v.toBool() ? "true" : "false";
        case QMetaType::QString:
            return "\"" + v.toString().toStdString() + "\"";
        case QMetaType::UnknownType:
            return "undefined";
        // Every other type goes through double, so the int 3 and the double 3.0 both give "3".
        // Seventeen digits are enough to tell any two doubles apart.
        default: {
            std::ostringstream out;
            out.precision(17);
            out << v.toDouble();
            return out.str();
        }
    }
}

// Turns an argument into JavaScript source. The pattern t\(.* has to be written as "t\\(.*", or
// the script parser would swallow the backslash. Only backslashes and double quotes are escaped,
// so a case must not contain a line break.
std::string JsLiteral(const QVariant& v) {
    if (v.type() == QVariant::String) {
        std::string out = "\"";
        for (char c : v.toString().toStdString()) {
            if (c == '\\' || c == '"') out += '\\';
            out += c;
        }
        return out + "\"";
    }
    return Json(v);
}

// The order is significant: the expected values refer to these entries by their index from 0.
// Append new cases at the end, because one inserted in the middle shifts all that follow.
const std::vector<ScriptCase>& ScriptCases() {
    static const std::vector<ScriptCase> cases{
        {"BeginsWith", "beginswith", {"Hello World", "hello"}},
        {"BeginsWith", "beginswith", {"Hello", "x", "HE"}},
        {"BeginsWith", "beginswith", {"ab", "abc"}},
        {"BeginsWith", "beginswith", {"x"}},
        {"BeginsWith", "beginswith", {"abc", ""}},
        {"Contains", "contains", {"Hello", "LL"}},
        {"Contains", "contains", {"Hello", "z"}},
        {"EndsWith", "endswith", {"file.PDF", ".pdf"}},
        {"EndsWith", "endswith", {"a", "ba"}},
        {"MatchRegExp", "matchregexp", {"abc123", "^[a-z]+\\d+$"}},
        {"MatchRegExp", "matchregexp", {"ABC", "abc"}},
        {"MatchRegExp", "matchregexp", {"x"}},
        {"MultipleOf", "multipleof", {12, 5, 4}},
        {"MultipleOf", "multipleof", {12, 0}},
        {"MultipleOf", "multipleof", {12, "x"}},
        {"MultipleOf", "multipleof", {7.5, 2.5}},
        {"AND", "and", {}},
        {"AND", "and", {true, false}},
        {"AND", "and", {"false"}},
        {"AND", "and", {0}},
        {"OR", "or", {}},
        {"OR", "or", {false, 0, ""}},
        {"OR", "or", {false, "x"}},
        {"Invert", "not", {}},
        {"Invert", "not", {true}},
        {"Invert", "not", {""}},
        {"IF", "if", {false, "A", "B"}},
        {"IF", "if", {false, "A"}},
        {"IF", "if", {true, "A", "B"}},
        {"IF", "if", {0, "x", 1, "y"}},
        {"First", "first", {}},
        {"First", "first", {"a", "b"}},
        {"First", "first", {3}},
        {"ToLowerCase", "tolowercase", {"AbC", "DeF"}},
        {"ToLowerCase", "tolowercase", {}},
        {"ToUpperCase", "touppercase", {"abc", 1}},
        {"SubstringAfter", "substring.after", {"X", "aXbXc"}},
        {"SubstringAfter", "substring.after", {"x", "no", "aXbXc"}},
        {"SubstringAfter", "substring.after", {"q", "abc"}},
        {"SubstringAfter", "substring.after", {"X"}},
        {"SubstringBefore", "substring.before", {"X", "aXbXc"}},
        {"SearchRegExp", "searchregexp", {"([0-9]+)-([0-9]+)", "a 12-34 b"}},
        {"SearchRegExp", "searchregexp", {"[0-9]+", "a 12-34 b"}},
        {"SearchRegExp", "searchregexp", {"(x)?y", "y"}},
        {"SearchRegExp", "searchregexp", {"z", "abc", "z1"}},
        {"SearchRegExp", "searchregexp", {"ring", "somestringt(est)"}},
        {"SearchRegExp", "searchregexp", {"RING", "somestringt(est)"}},
        {"SearchRegExp", "searchregexp", {"r.*gt", "somestringt(est)"}},
        {"SearchRegExp", "searchregexp", {"a", "somestringt(est)"}},
        {"SearchRegExp", "searchregexp", {"some(.*)gt", "somestringt(est)"}},
        {"SearchRegExp", "searchregexp", {"(.*)string(.*)", "somestringt(est)"}},
        {"SearchRegExp", "searchregexp", {"t\\(.*", "somestringt(est)"}},
        {"Multiply", "multiply", {2, 3.5}},
        {"Multiply", "multiply", {}},
        {"Multiply", "multiply", {"2", "4"}},
    };
    return cases;
}

// Adds nothing to the base fixture but gives these tests a suite name of their own.
class OperatorLibraryTest : public VariableLayerTest {};
}  // namespace

TEST_F(OperatorLibraryTest, ScriptOperatorsMatchTheirTables) {
    // Some rows worth tracing: case 1 is true because "HE" matches the start of "Hello" regardless
    // of case, and one matching candidate is enough. Case 29 reads its arguments as condition and
    // value pairs, so 0 skips "x" and 1 selects "y". Case 37 passes over "no", which lacks the
    // separator, and takes "bXc" from the next text. Case 41 joins its two captured groups with a
    // space, while case 42 has no group and gives the whole match.
    struct Expected {
        size_t index;
        QVariant value;
    } expected[] = {
        {0, true},           {1, true},      {2, false},    {3, false},      {4, true},
        {5, true},           {6, false},     {7, true},     {8, false},      {9, true},
        {10, false},         {11, false},    {12, true},    {13, false},     {14, false},
        {15, true},          {16, true},     {17, false},   {18, true},      {19, false},
        {20, false},         {21, false},    {22, true},    {23, true},      {24, false},
        {25, true},          {26, "B"},      {27, ""},      {28, "A"},       {29, "y"},
        {30, false},         {31, "a"},      {32, 3.0},     {33, "abc def"}, {34, ""},
        {35, "ABC 1"},       {36, "bXc"},    {37, "bXc"},   {38, ""},        {39, ""},
        {40, "aXb"},         {41, "12 34"},  {42, "12"},    {43, ""},        {44, "z"},
        {45, "ring"},        {46, ""},       {47, "ringt"}, {48, ""},        {49, "strin"},
        {50, "some t(est)"}, {51, "t(est)"}, {52, 7.0},     {53, 1.0},       {54, 8.0},
    };
    // Catches a case added without an expected value. It compares the counts only, not whether
    // each index is used once.
    ASSERT_EQ(sizeof expected / sizeof expected[0], ScriptCases().size());
    for (const Expected& e : expected) {
        const ScriptCase& c = ScriptCases()[e.index];
        QVariant value = EvaluateOver(GName(std::string("com.brenmoor.operator.") + c.id), c.args);
        // Compared as text because the result may be held in another numeric type than the
        // table's: case 32 passes in the int 3 and expects 3.0.
        EXPECT_EQ(Json(value), Json(e.value)) << c.function << " case " << e.index;
    }
}

TEST_F(OperatorLibraryTest, ScriptOperatorsAgreeWithNode) {
    RequireTools("node");
    std::string script;
    // Every function named in the case list must appear here, or Node stops at the first call to
    // the one left out.
    for (const char* f :
         {"BeginsWith", "Contains", "EndsWith", "MatchRegExp", "MultipleOf", "AND", "OR", "Invert", "IF", "First",
          "ToLowerCase", "ToUpperCase", "SubstringAfter", "SubstringBefore", "SearchRegExp", "Multiply"})
        script += GetBuiltInScriptSource(GString(f)).GetUTF8() + "\n";
    // The script functions take a single object with count() and at(i) instead of plain
    // parameters, so an array is wrapped to look like that.
    script +=
        "function args(v) { return { count: function () { return v.length; }, at: function (i) { return v[i]; } }; }\n";
    for (const ScriptCase& c : ScriptCases()) {
        std::string list;
        for (const QVariant& a : c.args) list += (list.empty() ? "" : ",") + JsLiteral(a);
        // Each case prints exactly one line, since JSON.stringify escapes line breaks inside
        // strings. Numbers go through String because JSON would turn NaN and infinities into null.
        script += "{ var r = " + std::string(c.function) + "(args([" + list +
                  "]));"
                  " console.log(typeof r == 'number' ? String(r) : JSON.stringify(r)); }\n";
    }
    TestFolder folder("variables_node");
    WriteWholeFile(folder.File("cases.js"), script);
    auto result = RunTestCommand("node " + ShellQuote(folder.File("cases.js")));
    ASSERT_EQ(result.exitCode, 0);
    std::istringstream lines(result.output);
    // Output lines are matched to cases by position alone, so this loop must run in the same order
    // as the one that wrote the script.
    for (const ScriptCase& c : ScriptCases()) {
        std::string expected;
        ASSERT_TRUE(std::getline(lines, expected));
        QVariant value = EvaluateOver(GName(std::string("com.brenmoor.operator.") + c.id), c.args);
        // Numbers are compared by value because the two sides format them differently: 0.1 is
        // "0.1" in JavaScript but "0.10000000000000001" with seventeen digits.
        if (value.type() == QVariant::Double)
            EXPECT_DOUBLE_EQ(value.toDouble(), std::strtod(expected.c_str(), nullptr)) << c.function;
        else
            EXPECT_EQ(Json(value), expected) << c.function;
    }
}

// Comparisons have a tolerance once a number is involved: "1.0005" equals 1, and 5 is not greater
// than 4.9995. Two strings are compared as text, so "1.0" differs from "1", though "ABC" equals
// "abc".
TEST_F(OperatorLibraryTest, NativeOperatorTables) {
    struct Case {
        const char* id;
        // For substring the first argument holds the positions, counted from 1 with both ends
        // included: "2-3" of "abcde" is "bc". The remaining texts are joined with a space first,
        // so "1,3" over "ab" and "cd" picks from "ab cd" and gives "a" and the space. For inrange
        // the number comes first and one matching range is enough; reversed ends such as "[ 10 , 5
        // ]" are accepted.
        std::vector<QVariant> args;
        QVariant expected;
    } cases[] = {
        {"equals", {1}, true},
        {"equals", {"ABC", "abc"}, true},
        {"equals", {"1.0005", 1}, true},
        {"equals", {"1.0", "1"}, false},
        {"equals", {2, "2.0000"}, true},
        {"equals", {1, 1, 2}, false},
        {"greaterthan", {5, 4.9995}, false},
        {"greaterthan", {5, 4, 3}, true},
        {"greaterthan", {5, 4, 6}, false},
        {"greaterthan", {5}, true},
        {"lessthan", {1, 2, 3}, true},
        {"lessthan", {1, 1.0005}, false},
        {"lessthan", {"x", 1}, true},  // a text that is no number counts as 0
        {"whitespace.trimleading", {"  a b  "}, "a b  "},
        {"whitespace.trimtrailing", {"  a b  "}, "  a b"},
        {"whitespace.trim", {" a ", "b "}, "a  b"},
        {"whitespace.simplify", {"  a  b ", "c"}, "a b c"},
        {"whitespace.normalize", {" a  b"}, " a b"},
        {"whitespace.normalize", {" a\t\tb \n"}, " a b "},
        {"whitespace.normalize", {"   "}, " "},
        {"whitespace.normalize", {""}, ""},
        {"substring", {"2-3", "abcde"}, "bc"},
        {"substring", {"7-9", "abcde"}, ""},
        {"substring", {"1,3", "ab", "cd"}, "a "},
        {"substring", {"4-", "abcdef"}, "def"},
        {"substring", {"x", "abc"}, ""},
        {"substring", {"2"}, ""},
        {"inrange", {5, "[1,4]", "[ 10 , 5 ]"}, true},
        {"inrange", {5, "[1,4]"}, false},
        {"inrange", {4, "[1,4]"}, true},
        {"inrange", {5}, false},
        {"inrange", {5, "[1,2,3]"}, false},
        {"inrange", {5, "[a,9]"}, false},
        {"inrange", {5, "[5]"}, false},
        {"inrange", {"[0,1]", "x"}, true},  // a range text as the number reads as 0 and matches itself
    };
    for (const Case& c : cases) {
        QVariant value = EvaluateOver(GName(std::string("com.brenmoor.operator.") + c.id), c.args);
        // The first argument is shown to tell apart rows with the same id; the check keeps an
        // empty argument list from being indexed.
        EXPECT_EQ(Json(value), Json(c.expected)) << c.id << " " << Json(c.args.empty() ? QVariant() : c.args[0]);
    }
}

TEST_F(OperatorLibraryTest, AliasesEvaluateAsAndSaveUnderTheCurrentId) {
    // The old id is resolved on creation, so the operator already reports the current id and would
    // be saved under it.
    auto op = CreateVariableOperator(GName("com.brenmoor.operator.javascript.AND"));
    EXPECT_EQ(op->GetID(), GvOperatorIds::kAnd);
    auto eq = CreateVariableOperator(GName("com.brenmoor.operator.javascript.equals"));
    EXPECT_EQ(eq->GetID(), GvOperatorIds::kEquals);
    EXPECT_EQ(eq->GetEnvironmentID(), kGvDefaultEnvironmentID);
    // This older prefix lacks the "operator" part and still resolves. The text is cut at the last
    // separator, hence "aXb", while substring.after cuts at the first.
    EXPECT_EQ(Json(EvaluateOver(GName("com.brenmoor.javascript.substring.before"), {"X", "aXbXc"})), "\"aXb\"");
    // Capitals are part of the ids.
    EXPECT_EQ(CreateVariableOperator(GName("com.brenmoor.operator.javascript.and"))->GetID(),
              GName("com.brenmoor.operator.javascript.and"));
}

TEST_F(OperatorLibraryTest, RangeTextHelpers) {
    double lo = 0, hi = 0;
    // Blanks around the brackets and numbers are ignored, and the ends are put in ascending order,
    // so 10 and 5 come back as lo 5 and hi 10.
    EXPECT_TRUE(ParseRangeText(QVariant(" [ 10 , 5 ] "), lo, hi));
    EXPECT_EQ(lo, 5);
    EXPECT_EQ(hi, 10);
    // Text after the closing bracket makes the whole range invalid, as does a missing end in the
    // next line.
    EXPECT_FALSE(ParseRangeText(QVariant("[1,\t2]x"), lo, hi));
    EXPECT_FALSE(ParseRangeText(QVariant("[,2]"), lo, hi));
    EXPECT_EQ(FormatRangeText(10, 0.5), QVariant("[0.5,10]"));
    // Numbers are written with six significant digits, so 1234567 does not survive a round trip.
    // The -3.25 below needs fewer digits and comes back exactly.
    EXPECT_EQ(FormatRangeText(1234567, 2), QVariant("[2,1.23457e+06]"));
    ASSERT_TRUE(ParseRangeText(FormatRangeText(-3.25, 7), lo, hi));
    EXPECT_EQ(lo, -3.25);
}

TEST_F(OperatorLibraryTest, BadRegularExpressionIsAScriptError) {
    // The pattern is the second argument of matchregexp but the first of searchregexp, so the
    // broken one changes place between these two lines.
    EXPECT_EQ(RaisedId([] { EvaluateOver(GvOperatorIds::kMatchRegExp, {"abc", "(unclosed"}); }), 4380105);
    EXPECT_EQ(RaisedId([] { EvaluateOver(GvOperatorIds::kSearchRegExp, {"[", "abc"}); }), 4380105);
    // A pattern that backtracks without end in naive engines ends here (the script engine
    // bounds its regular-expression matching).
    EXPECT_EQ(EvaluateOver(GvOperatorIds::kMatchRegExp, {QString(45, QChar('a')) + "c", "(a+)+b"}), QVariant(false));
}

// A started layer has no application object until a script needs one: jobs without script
// variables do not pay for it. The script evaluation that makes it leaves the C library's
// numeric locale (in which the rest of the job writes its numbers) as it was.
TEST_F(OperatorLibraryTest, FirstScriptMakesTheApplicationAndKeepsTheNumericLocale) {
    // The premise of the test: it fails here if anything earlier in the same process has left an
    // application object behind.
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    // The environment names another numeric locale, which the application object would take.
    ::unsetenv("LC_ALL");
    ::setenv("LC_NUMERIC", "C.UTF-8", 1);
    // Fixes the starting point for the comparison below. LC_ALL had to be unset because it takes
    // precedence over LC_NUMERIC in the environment.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "C"), nullptr);
    EXPECT_EQ(Json(EvaluateOver(GName("com.brenmoor.javascript.substring.before"), {"X", "aXbXc"})), "\"aXb\"");
    EXPECT_NE(QCoreApplication::instance(), nullptr);
    // With a null locale, setlocale only reports the current setting and changes nothing.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    // Evaluates once more now that the application object exists, this time with a fractional
    // number as input.
    EXPECT_EQ(Json(EvaluateOver(GvOperatorIds::kMultiply, {2, 3.5})), Json(QVariant(7.0)));
}
