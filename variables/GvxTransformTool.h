#pragma once
#include <memory>

#include <QObject>
#include <QString>

#include "GvOperatorGraph.h"

// Presents the chain of text transformations above a variable's source operator as eight
// settings: trim leading, trim trailing, merge whitespace, case, after, before, segment and
// search. Reads them from a graph, rewrites the chain when a setting changes and validates
// the settings.
class GvxTransformTool : public QObject {
    Q_OBJECT
public:
    enum CaseTransform : int32_t { kUnchanged = 0, kUpperCase = 1, kLowerCase = 2 };

    explicit GvxTransformTool(QObject* parent = nullptr);
    GvxTransformTool(std::shared_ptr<GvOperatorGraph> graph, QObject* parent = nullptr);

    bool GetTrimLeadingWhitespace() const { return fTrimLeading; }
    bool GetTrimTrailingWhitespace() const { return fTrimTrailing; }
    bool GetNormalizeWhitespace() const { return fNormalize; }
    CaseTransform GetCaseTransform() const { return fCase; }
    const QString& GetAfter() const { return fAfter; }
    const QString& GetBefore() const { return fBefore; }
    const QString& GetSegment() const { return fSegment; }
    const QString& GetSearch() const { return fSearch; }
    const GvOperatorPosition& GetPosition() const { return fPosition; }

    void ReadGraph();
    void WriteGraph();
    GvOperatorPtr GetSourceOperator() const;
    void SetSourceOperator(const GvOperatorPtr& op);
    // Empty when the settings are sound, else the text of the first problem.
    QString Validate() const;
    void Reset();

public slots:
    void SetTrimLeadingWhitespace(bool on);
    void SetTrimTrailingWhitespace(bool on);
    void SetNormalizeWhitespace(bool on);
    void SetCaseTransform(GvxTransformTool::CaseTransform value);
    void SetAfter(const QString& text);
    void SetBefore(const QString& text);
    void SetSegment(const QString& text);
    void SetSearch(const QString& text);

private:
    // Takes a trim, normalize or case operator into the settings; false for any other.
    bool ReadOneArgumentStep(const GName& id);
    // Stores a setting and writes the graph; nothing when it is unchanged.
    template <class T>
    void ChangeSetting(T& field, const T& value) {
        if (field == value) return;
        field = value;
        WriteGraph();
    }

    std::shared_ptr<GvOperatorGraph> fGraph;
    GvOperatorPosition fPosition;
    bool fTrimLeading = false;
    bool fTrimTrailing = false;
    bool fNormalize = false;
    CaseTransform fCase = kUnchanged;
    QString fAfter, fBefore, fSegment, fSearch;
};

// Texts of the transform settings and the XML variable editor.
enum GvxMessageIds : int32_t {
    kGvxMsgCorruptData = 4500700,
    kGvxMsgBadSegment = 4500701,
    kGvxMsgBadSearch = 4500702,
    kGvxMsgNotSupported = 4500703,
};
