/*
 * Gives a variable's rule graph three operators: one ends the evaluation with a message, one tests
 * a number against range texts, one yields another variable's value. Each Evaluate pulls its
 * operands through the arguments object by index and either writes its result to the out parameter
 * or throws. Two helpers convert between a pair of bounds and the range text. A separate checker
 * evaluates nothing: it walks a variable's graph and reports operators whose data is not
 * supported.
 */
#include "GvControlOperators.h"

#include <set>

#include <QStringList>

#include "GvEnvironment.h"
#include "GvException.h"
#include "GvQtBridge.h"
#include "GvVariableSet.h"

const GName kGvFailOperatorID("com.brenmoor.operator.fail");
const GName kGvInRangeOperatorID("com.brenmoor.operator.inrange");
const GName kGvVariableOperatorID("com.brenmoor.operator.variable");

GName GvOperatorFail::GetID() const {
    return kGvFailOperatorID;
}
GName GvOperatorInRange::GetID() const {
    return kGvInRangeOperatorID;
}
GName GvOperatorVariable::GetID() const {
    return kGvVariableOperatorID;
}

void GvOperatorFail::Evaluate(QVariant&, GvEnvironment* environment, GvArguments* arguments) {
    const int n = arguments->GetCount();
    if (n == 0) {
        auto* variables = dynamic_cast<GvEnvironmentVariable*>(environment);
        // Under an environment of another kind the cast gives null and the message carries an
        // empty name.
        const GString name = variables ? variables->GetCurrentVariableName() : GString();
        throw GvException(kGvMsgPlainText, GLngString(kGvMsgNoConditionForVariable, {name}));
    }
    // The first argument is the message text itself, the others fill its placeholders.
    GString message = QStringToGString(arguments->GetAt(0).toString(), true);
    std::vector<GString> params;
    // Argument i becomes parameter i - 1. An exception from evaluating one of these arguments
    // leaves here first and takes the place of the message.
    for (int i = 1; i < n; ++i) params.push_back(QStringToGString(arguments->GetAt(i).toString(), true));
    message.SubstituteParams(params);
    throw GvException(kGvMsgPlainText, message);
}

// Spaces go first, so "[5, 2]" becomes "[5,2]", splits into 5 and 2, and yields lower 2, upper 5.
// Empty parts are kept so that "[,5]" fails on its first number. On false the outputs are
// untouched.
bool ParseRangeText(const QVariant& value, double& lower, double& upper) {
    QString text = value.toString();
    text.remove(QChar(' '));
    if (text.size() < 2 || !text.startsWith(QChar('[')) || !text.endsWith(QChar(']'))) return false;
    const QStringList parts = text.mid(1, text.size() - 2).split(QChar(','), Qt::KeepEmptyParts);
    if (parts.size() != 2) return false;
    bool ok1 = false, ok2 = false;
    const double a = parts[0].toDouble(&ok1);
    const double b = parts[1].toDouble(&ok2);
    if (!ok1 || !ok2) return false;
    lower = std::min(a, b);
    upper = std::max(a, b);
    return true;
}

// Bounds (5, 2) give "[2,5]". Six significant digits are written, so 1234567 becomes 1.23457e+06.
QVariant FormatRangeText(double a, double b) {
    if (a > b) std::swap(a, b);
    return QVariant(QStringLiteral("[") + QString::number(a, 'g', 6) + QStringLiteral(",") +
                    QString::number(b, 'g', 6) + QStringLiteral("]"));
}

void GvOperatorInRange::Evaluate(QVariant& out, GvEnvironment*, GvArguments* arguments) {
    const int n = arguments->GetCount();
    out = false;
    if (n < 2) return;
    const double x = arguments->GetAt(0).toDouble();
    for (int i = 0; i < n; ++i) {
        double lower = 0, upper = 0;
        // Text that is no range is passed over. For 7 with "[1,5]" and "[6,9]" the second range
        // matches, and arguments after a match are not fetched.
        if (ParseRangeText(arguments->GetAt(i), lower, upper) && lower <= x && x <= upper) {
            out = true;
            return;
        }
    }
}

void GvOperatorVariable::Evaluate(QVariant& out, GvEnvironment* environment, GvArguments* arguments) {
    auto* variables = dynamic_cast<GvEnvironmentVariable*>(environment);
    if (!variables) throw GvException(kGvMsgUnknownEnvironment, GString(kGvVariableEnvironmentID.Str()));
    const GString name = arguments->GetCount() > 0 ? QStringToGString(arguments->GetAt(0).toString(), true) : GString();
    // Cached values, recursion checks and type conversion are left to the environment.
    out = variables->EvaluateVariable(name);
}

QString GvOperatorDataChecker::Check(const QVariant&, const GvVariable& variable) {
    const GvOperatorGraph& graph = *variable.graph;
    // The walk starts from all roots, so operators outside the tree of a single root are checked
    // too. An empty result means no objection.
    GvOperatorList roots;
    graph.GetRoots(roots);
    bool supported = true;
    std::set<GvOperator*> visited;  // each operator once, so a damaged graph cannot loop
    std::vector<GvOperatorPtr> pending(roots.begin(), roots.end());
    while (!pending.empty()) {
        GvOperatorPtr op = pending.back();
        pending.pop_back();
        if (!op || !visited.insert(op.get()).second) continue;
        if (!op->IsDataSupported()) supported = false;
        for (const GvOperatorPtr& child : graph.GetChildren(op)) pending.push_back(child);
    }
    return supported ? QString() : GetPoolQString(kGvMsgNewerSettings);
}
