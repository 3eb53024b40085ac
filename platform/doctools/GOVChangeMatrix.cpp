/*
 * Applies a matrix to an element and reports the change. Visit filters a run's objects down to
 * elements and passes each to Change, which edits the start matrix of a text or the CTM of another
 * element and returns a result code. Only Visit marks the run as changed, so Change also works
 * without a run scope. SaveSelf and LoadSelf carry the matrix, order and purpose through the
 * visitor settings under shared keys.
 */
#include "GOVChangeMatrix.h"

#include "GAArray.h"
#include "GOContent.h"
#include "GOText.h"
#include "GOVLoggers.h"
#include "GOVRunScope.h"
#include "GOVSelectOperators.h"
#include "GOVisitorSettings.h"

namespace {
// SaveSelf writes under these keys and LoadSelf reads them back, so a renumbered key would no
// longer find settings saved before.
enum : long { kKeyMatrix = 1, kKeyPreConcat = 2, kKeyPurpose = 3 };
enum : long { kResultChanged = 3 };
}  // namespace

GOVChangeMatrix::GOVChangeMatrix(const GMatrix& matrix, bool preConcat, long purpose)
    : GOVChangeMatrix(kGOVActionChangeMatrix, matrix, preConcat, purpose) {}

GOVChangeMatrix::GOVChangeMatrix(long id, const GMatrix& matrix, bool preConcat, long purpose)
    : GOVChange(id, 1, 0, kGOVFixFindings), fMatrix(matrix), fPreConcat(preConcat), fPurpose(purpose) {}

void GOVChangeMatrix::Visit(GOContentObject& object) {
    auto* element = dynamic_cast<GOElement*>(&object);
    if (!element) return;
    if (Change(*element) == kResultChanged)
        if (GOVRunScope* scope = GetRunScope()) scope->MarkChanged();
}

long GOVChangeMatrix::Change(GOElement& element) {
    if (fMatrix.IsIdentity()) return 0;
    // Taken before any matrix is set, since the loggers need the box as it was.
    const GRect before = element.GetBoundingBox(1);
    auto* text = dynamic_cast<GOTextBase*>(&element);
    if (fPreConcat) {
        if (text) {
            GMatrix start = text->GetStartMatrix();
            start.PreConcat(fMatrix);
            text->SetStartMatrix(start);
        } else {
            GMatrix ctm = element.GetMatrix();
            ctm.PreConcat(fMatrix);
            element.SetMatrix(ctm);
        }
    } else {
        // The page-space change carried into the space the element's matrix maps into:
        // toPage x M x toPage^-1.
        const GMatrix toPage = element.GetContentToPageMatrix();
        if (!toPage.IsInvertible()) return 0;
        // For example, if toPage scales by 2 and fMatrix moves by 10, a point x goes to 2x, then
        // 2x + 10, then x + 5: a page move of 10 is a move of 5 here.
        const GMatrix inContent = toPage * fMatrix * toPage.GetInverse();
        if (text) {
            // Keep the CTM (and with it the graphic state the text shares with its
            // neighbours in the written stream); move the text matrix instead.
            const GMatrix& ctm = element.GetMatrix();
            if (!ctm.IsInvertible()) return 0;
            // A text's points pass through the start matrix and then the CTM. The trailing inverse
            // cancels the unchanged CTM, so start x CTM ends up as the old product followed by
            // inContent.
            text->SetStartMatrix(text->GetStartMatrix() * ctm * inContent * ctm.GetInverse());
        } else {
            element.SetMatrix(element.GetMatrix() * inContent);
        }
    }
    if (GetEnableBBoxLogging()) {
        const GRect after = element.GetBoundingBox(1);
        GOVBBoxLogger::GetInstance()->LogBBoxes(before, after);
        GOVChangeLogger::GetInstance()->LogChange(*this, before, after);
    }
    return kResultChanged;
}

void GOVChangeMatrix::SaveSelf(GOVisitorSettings& settings) const {
    GAArray m(settings.GetDoc());
    for (double v : {fMatrix.a, fMatrix.b, fMatrix.c, fMatrix.d, fMatrix.e, fMatrix.f}) m.AppendReal(v);
    settings.GetDict().Put(kKeyMatrix, m);
    settings.GetDict().PutBoolean(kKeyPreConcat, fPreConcat);
    settings.GetDict().PutInteger(kKeyPurpose, fPurpose);
}

void GOVChangeMatrix::LoadSelf(const GOVisitorSettings& settings) {
    GAArray m;
    // An array that is missing or not six numbers long leaves the current matrix in place.
    if (settings.GetDict().GetArray(kKeyMatrix, m) && m.GetSize() == 6) {
        double v[6] = {1, 0, 0, 1, 0, 0};
        for (size_t i = 0; i < 6; ++i) m.GetReal(i, v[i]);
        fMatrix = GMatrix(v[0], v[1], v[2], v[3], v[4], v[5]);
    }
    settings.GetDict().GetBoolean(kKeyPreConcat, fPreConcat);
    settings.GetDict().GetInteger(kKeyPurpose, fPurpose);
}

// With preConcat false the offsets count in page units, whatever the element's own scale or
// rotation. The base class saves the move as a full matrix.
GOVChangePosition::GOVChangePosition(double dx, double dy)
    : GOVChangeMatrix(kGOVActionChangePosition, GMatrix(GMatrix::kTranslation, dx, dy), false, 0) {}
