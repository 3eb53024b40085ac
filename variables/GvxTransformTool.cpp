/*
 * Maps a chain of text operators onto plain settings and back. ReadGraph walks down from the root,
 * turns known operators into settings and stops at the first other operator, the source;
 * WriteGraph goes the opposite way and builds a new chain above the same source. Both leave the
 * place of the source in fPosition, which GetSourceOperator and SetSourceOperator rely on. The
 * setters go through ChangeSetting, so a real change rewrites the graph at once. The settings are
 * a copy: after a change to the graph from elsewhere, ReadGraph must run again.
 */
#include "GvxTransformTool.h"

#include <QRegExp>

#include "GRange.h"
#include "GvOperatorConstant.h"
#include "GvOperatorLibrary.h"
#include "GvQtBridge.h"

namespace {
// Null for a missing operator as well as for one of another class. The pointer is borrowed, so the
// graph must keep the operator alive while it is used.
const GvOperatorConstant* AsConstant(const GvOperatorPtr& op) {
    return dynamic_cast<const GvOperatorConstant*>(op.get());
}

GvOperatorPtr ParameterConstant(const QString& text) {
    return std::make_shared<GvOperatorConstant>(QVariant(text), true, false);
}
}  // namespace

GvxTransformTool::GvxTransformTool(QObject* parent) : QObject(parent) {
    Reset();
}

GvxTransformTool::GvxTransformTool(std::shared_ptr<GvOperatorGraph> graph, QObject* parent)
    : QObject(parent), fGraph(std::move(graph)) {
    Reset();
    ReadGraph();
}

void GvxTransformTool::Reset() {
    fPosition = GvOperatorPosition();
    fTrimLeading = fTrimTrailing = fNormalize = false;
    fCase = kUnchanged;
    fAfter.clear();
    fBefore.clear();
    fSegment.clear();
    fSearch.clear();
}

bool GvxTransformTool::ReadOneArgumentStep(const GName& id) {
    // The operators whose only argument is the text: each turns one step of the transform on.
    struct Step {
        const GName& id;
        bool GvxTransformTool::*flag;
        CaseTransform textCase;
    };
    static const Step kSteps[] = {
        {GvOperatorIds::kTrimLeading, &GvxTransformTool::fTrimLeading, kUnchanged},
        {GvOperatorIds::kTrimTrailing, &GvxTransformTool::fTrimTrailing, kUnchanged},
        {GvOperatorIds::kNormalize, &GvxTransformTool::fNormalize, kUnchanged},
        {GvOperatorIds::kToUpperCase, nullptr, kUpperCase},
        {GvOperatorIds::kToLowerCase, nullptr, kLowerCase},
    };
    for (const Step& step : kSteps) {
        if (!(id == step.id)) continue;
        // A null flag marks a case row. If a chain holds two case operators, the one nearer the
        // source is met last and wins.
        if (step.flag)
            this->*step.flag = true;
        else
            fCase = step.textCase;
        return true;
    }
    return false;
}

// For after("x", upper(source)) the walk sets fAfter to "x" and goes to child 1, sets kUpperCase
// and goes to child 0, then stops with fPosition at upper, index 0.
void GvxTransformTool::ReadGraph() {
    Reset();
    if (!fGraph) return;
    GvOperatorPtr op = fGraph->GetRoot();
    while (op) {
        const GName id = op->GetID();
        if (ReadOneArgumentStep(id)) {
            fPosition = GvOperatorPosition(op, 0);
        } else if (id == GvOperatorIds::kSubstring) {
            if (const GvOperatorConstant* c = AsConstant(fGraph->GetChild(op, 0))) fSegment = c->GetValue().toString();
            fPosition = GvOperatorPosition(op, 1);
        } else if ((id == GvOperatorIds::kSubstringAfter || id == GvOperatorIds::kSubstringBefore ||
                    id == GvOperatorIds::kSearchRegExp) &&
                   fGraph->GetChildren(op).size() == 2) {
            // Child 0 is the parameter and child 1 the text, the order in which WriteGraph adds
            // them.
            if (const GvOperatorConstant* c = AsConstant(fGraph->GetChild(op, 0))) {
                QString& target = id == GvOperatorIds::kSubstringAfter    ? fAfter
                                  : id == GvOperatorIds::kSubstringBefore ? fBefore
                                                                          : fSearch;
                target = c->GetValue().toString();
            }
            fPosition = GvOperatorPosition(op, 1);
        } else {
            break;  // any other operator is the source
        }
        op = fGraph->GetChild(fPosition);
    }
}

GvOperatorPtr GvxTransformTool::GetSourceOperator() const {
    if (!fGraph) return nullptr;
    // Without a parent no step was found, so the root itself is the source.
    if (fPosition.parent) return fGraph->GetChild(fPosition);
    return fGraph->GetRoot();
}

// Replaces only the source; the steps above it stay. A null operator just removes the current one
// and leaves its place open.
void GvxTransformTool::SetSourceOperator(const GvOperatorPtr& op) {
    if (!fGraph) return;
    GvOperatorGraph::UpdateBlock block(*fGraph);
    if (GvOperatorPtr current = GetSourceOperator()) fGraph->RemoveOperator(current);
    if (!op) return;
    if (fPosition.parent)
        fGraph->SetChild(fPosition.parent, fPosition.index, op);
    else
        fGraph->AddOperator(op);
}

void GvxTransformTool::WriteGraph() {
    if (!fGraph) return;
    GvOperatorGraph::UpdateBlock block(*fGraph);
    GvOperatorPtr source = GetSourceOperator();
    bool placeholder = false;
    // The chain needs something at its lower end, so an empty constant stands in until the steps
    // are built.
    if (!source) {
        source = std::make_shared<GvOperatorConstant>(QVariant(), true, false);
        SetSourceOperator(source);
        placeholder = true;
    }
    GvOperatorPtr root = fGraph->GetRoot();
    if (root != source) {
        // The source is detached from the old chain before the old root is removed, because it is
        // used again below the new steps.
        fGraph->RemoveReferences(source);
        fGraph->RemoveOperator(root);
        fGraph->AddOperator(source);
    }
    // Rows run from the innermost step to the outermost. Trim leading, uppercase and after "x"
    // give after("x", upper(trim(source))), so "after" searches text that is already in uppercase.
    // Moving a row changes results.
    struct Step {
        bool on;
        const GName& id;
        const QString* parameter;
    } steps[] = {
        {fTrimLeading, GvOperatorIds::kTrimLeading, nullptr},
        {fTrimTrailing, GvOperatorIds::kTrimTrailing, nullptr},
        {fNormalize, GvOperatorIds::kNormalize, nullptr},
        {fCase == kUpperCase, GvOperatorIds::kToUpperCase, nullptr},
        {fCase == kLowerCase, GvOperatorIds::kToLowerCase, nullptr},
        {!fAfter.isEmpty(), GvOperatorIds::kSubstringAfter, &fAfter},
        {!fBefore.isEmpty(), GvOperatorIds::kSubstringBefore, &fBefore},
        {!fSegment.isEmpty(), GvOperatorIds::kSubstring, &fSegment},
        {!fSearch.isEmpty(), GvOperatorIds::kSearchRegExp, &fSearch},
    };
    GvOperatorPtr top = source;
    for (const Step& step : steps) {
        if (!step.on) continue;
        GvOperatorPtr op = CreateSharedVariableOperator(step.id);
        if (step.parameter) fGraph->AddChild(op, ParameterConstant(*step.parameter));
        fGraph->AddChild(op, top);
        top = op;
    }
    // Must be taken while the placeholder is still in the graph; afterwards it marks the open
    // place for SetSourceOperator.
    fPosition = fGraph->GetPosition(source);
    if (placeholder) fGraph->RemoveOperator(source);
}

// The setters don't call this, so a caller has to ask. Empty texts pass, since WriteGraph makes no
// step for them; the segment is tested before the search.
QString GvxTransformTool::Validate() const {
    if (!fSegment.isEmpty() && GRange().Set(QStringToGString(fSegment, true)) != 0)
        return GetPoolQString(kGvxMsgBadSegment);
    if (!fSearch.isEmpty() && !QRegExp(fSearch, Qt::CaseSensitive, QRegExp::RegExp).isValid())
        return GetPoolQString(kGvxMsgBadSearch);
    return QString();
}

void GvxTransformTool::SetTrimLeadingWhitespace(bool on) {
    ChangeSetting(fTrimLeading, on);
}

void GvxTransformTool::SetTrimTrailingWhitespace(bool on) {
    ChangeSetting(fTrimTrailing, on);
}

void GvxTransformTool::SetNormalizeWhitespace(bool on) {
    ChangeSetting(fNormalize, on);
}

void GvxTransformTool::SetCaseTransform(GvxTransformTool::CaseTransform value) {
    ChangeSetting(fCase, value);
}

void GvxTransformTool::SetAfter(const QString& text) {
    ChangeSetting(fAfter, text);
}

void GvxTransformTool::SetBefore(const QString& text) {
    ChangeSetting(fBefore, text);
}

void GvxTransformTool::SetSegment(const QString& text) {
    ChangeSetting(fSegment, text);
}

void GvxTransformTool::SetSearch(const QString& text) {
    ChangeSetting(fSearch, text);
}
