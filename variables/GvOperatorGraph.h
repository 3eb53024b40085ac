#pragma once
#include <set>
#include <unordered_map>
#include <vector>

#include <QObject>

#include "GvOperator.h"

using GvOperatorList = std::vector<GvOperatorPtr>;
using GvOperatorSet = std::set<GvOperatorPtr>;

// The place of a child in its parent's children list; (null, -1) for none.
struct GvOperatorPosition {
    GvOperatorPtr parent;
    int index = -1;
    GvOperatorPosition() = default;
    GvOperatorPosition(GvOperatorPtr p, int i) : parent(std::move(p)), index(i) {}
};

// The operators of one variable: every entered operator with its ordered children (an
// entry may be null, a place without an operator). Operators are held by identity and may
// be shared between children lists; the root is the one entered operator that is nobody's
// child. Every edit emits Changed(), or, while updates are blocked, once at the end.
class GvOperatorGraph : public QObject {
    Q_OBJECT
public:
    GvOperatorGraph();
    // A graph over the same operator objects (children lists copied).
    GvOperatorGraph(const GvOperatorGraph& other);
    ~GvOperatorGraph() override;
    GvOperatorGraph& operator=(const GvOperatorGraph&) = delete;

    void Assign(const GvOperatorGraph& other);

    void AddOperator(const GvOperatorPtr& op);
    void AddChild(const GvOperatorPtr& parent, const GvOperatorPtr& child);
    void InsertChild(const GvOperatorPtr& parent, int index, const GvOperatorPtr& child);
    void SetChild(const GvOperatorPtr& parent, int index, const GvOperatorPtr& child);
    void RemoveChild(const GvOperatorPtr& parent, int index);
    void InsertParent(const GvOperatorPosition& position, const GvOperatorPtr& op);
    void MergeIntoParent(const GvOperatorPosition& position, const GvOperatorPtr& op);
    void ReplaceOperator(const GvOperatorPtr& oldOp, const GvOperatorPtr& newOp);
    void RemoveOperator(const GvOperatorPtr& op);
    void RemoveReferences(const GvOperatorPtr& op);
    void Clear();
    GvOperatorPtr CopySubtree(const GvOperatorPtr& op);
    // Duplicates shared operators so that the graph becomes a tree; raises GvException
    // 4380109 for more than one root and 4380110 for a cycle below the root.
    void MakeTree();
    void BlockUpdates();
    void UnblockUpdates();

    // The root or null; raises GvException 4380109 when there is more than one.
    GvOperatorPtr GetRoot() const;
    void GetRoots(GvOperatorList& out) const;
    const GvOperatorList& GetChildren(const GvOperatorPtr& op) const;
    GvOperatorPtr GetChild(const GvOperatorPtr& parent, int index) const;
    GvOperatorPtr GetChild(const GvOperatorPosition& position) const {
        return GetChild(position.parent, position.index);
    }
    void GetParents(const GvOperatorPtr& op, GvOperatorSet& out) const;
    GvOperatorPtr GetParent(const GvOperatorPtr& op) const;
    GvOperatorPosition GetPosition(const GvOperatorPtr& op) const;
    bool IsReferenced(const GvOperatorPtr& op) const;
    bool IsEntered(const GvOperatorPtr& op) const { return Find(op) >= 0; }
    // Every entered operator, in the graph's order.
    GvOperatorList GetOperators() const;
    // Removes an operator that nobody references, and then its children that become unreferenced.
    void PruneOperator(const GvOperatorPtr& op);

    // Blocks the graph's updates for a scope, so that the edits inside it emit one Changed() at most.
    class UpdateBlock {
    public:
        explicit UpdateBlock(GvOperatorGraph& graph) : fGraph(graph) { fGraph.BlockUpdates(); }
        ~UpdateBlock() { fGraph.UnblockUpdates(); }
        UpdateBlock(const UpdateBlock&) = delete;
        UpdateBlock& operator=(const UpdateBlock&) = delete;

    private:
        GvOperatorGraph& fGraph;
    };

signals:
    void Changed();

private:
    struct Entry {
        GvOperatorPtr op;
        GvOperatorList children;
    };
    long Find(const GvOperatorPtr& op) const;
    // Enters the operator when needed; true when it was entered now.
    bool Enter(const GvOperatorPtr& op);
    GvOperatorList* ChildrenOf(const GvOperatorPtr& op);
    void RemoveEntry(const GvOperatorPtr& op);
    bool RemoveAllReferences(const GvOperatorPtr& op);
    void NotifyChanged();

    void Reindex();

    std::vector<Entry> fEntries;
    std::unordered_map<GvOperator*, size_t> fIndex;  // operator -> its entry
    int fBlockCount = 0;
    bool fPendingChange = false;
};
