#include "GOVObjectWalk.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "GOVChangesDocument.h"

namespace {

// The walk of a document as a list, for the visitors of one unchanged stretch of a run (several
// document checks walk every object): each node with the number of its indirect object and the
// end of its part of the list (a node's descendants follow it, as the walk takes them).
struct WalkRecord {
    // 24 bytes: a long document keeps a node for every object and every direct object in it.
    struct Node {
        QPDFObjectHandle node;
        int32_t num;   // an object number (the library's are int)
        uint32_t end;  // below kMaxKeptNodes
    };
    uint64_t stretch = 0;
    const QPDF* qpdf = nullptr;
    bool tooLarge = false;  // the walk is not kept: replayed walks would hold too much
    // In small blocks (a deque): growing never moves or copies what is held, as a vector that
    // doubles does (holding up to twice its nodes, and its old and new room while it grows).
    std::deque<Node> nodes;
};

// What a kept walk may hold (24 bytes a node); a larger document walks anew each time.
constexpr size_t kMaxKeptNodes = size_t(1) << 18;

std::mutex gRecordLock;
std::shared_ptr<const WalkRecord> gRecord;

constexpr size_t kNoNode = size_t(-1);

// Calls take(num, node, parent) for every object (with the number of its indirect object) in
// the walk's order; take returns the node's id, or kNoNode to stop the walk. The direct objects
// inside a node are walked after it, with its id as their parent, unless take threw.
template <typename Take>
void Walk(QPDF& qpdf, Take&& take) {
    std::vector<QPDFObjectHandle> objects;
    try {
        objects = qpdf.getAllObjects();
    } catch (const std::exception&) {
        return;
    }
    std::vector<std::pair<QPDFObjectHandle, size_t>> stack;
    for (QPDFObjectHandle& object : objects) {
        const long long num = object.getObjectID();
        stack.assign(1, {object, kNoNode});
        while (!stack.empty()) {
            auto [node, parent] = std::move(stack.back());
            stack.pop_back();
            try {
                const size_t id = take(num, node, parent);
                if (id == kNoNode) return;
                // The items are taken in one copy each: the library's item iterators look
                // every item up again (and copy a dictionary's keys) per step.
                if (node.isArray()) {
                    for (QPDFObjectHandle& item : node.getArrayAsVector())
                        if (!item.isIndirect()) stack.emplace_back(std::move(item), id);
                } else if (node.isDictionary() || node.isStream()) {
                    QPDFObjectHandle dict = node.isStream() ? node.getDict() : node;
                    // Keys with a null value count as absent.
                    for (auto& [key, value] : dict.getDictAsMap())
                        if (!value.isIndirect() && !value.isNull()) stack.emplace_back(std::move(value), id);
                }
            } catch (const std::exception&) {
                // A damaged object: the rest are still visited.
            }
        }
    }
}

// The walk of the document kept for the open stretch, made now when there is none.
void DropKeptWalk() {
    std::shared_ptr<const WalkRecord> dropped;
    std::lock_guard<std::mutex> guard(gRecordLock);
    dropped.swap(gRecord);
}

std::shared_ptr<const WalkRecord> KeptWalk(QPDF& qpdf, uint64_t stretch) {
    std::lock_guard<std::mutex> guard(gRecordLock);
    if (gRecord && gRecord->stretch == stretch && gRecord->qpdf == &qpdf) return gRecord;
    GOVUnchangedStretch::AddDrop(&DropKeptWalk);
    auto record = std::make_shared<WalkRecord>();
    record->stretch = stretch;
    record->qpdf = &qpdf;
    // The walk takes a node's descendants right after it: a node's part of the list ends where
    // the walk next takes a node that is not below it. The nodes whose parts are open (the path
    // from the indirect object down to the last node taken) are closed as the walk moves on.
    std::vector<uint32_t> open;
    auto closeUntil = [&](size_t parent) {
        while (!open.empty() && open.back() != parent) {
            record->nodes[open.back()].end = uint32_t(record->nodes.size());
            open.pop_back();
        }
    };
    Walk(qpdf, [&](long long num, QPDFObjectHandle& node, size_t parent) {
        if (record->nodes.size() >= kMaxKeptNodes) {
            record->tooLarge = true;
            return kNoNode;
        }
        closeUntil(parent);
        open.push_back(uint32_t(record->nodes.size()));
        record->nodes.push_back({node, int32_t(num), 0});
        return record->nodes.size() - 1;
    });
    if (record->tooLarge)
        record->nodes.clear();
    else
        closeUntil(kNoNode);
    gRecord = record;
    return record;
}

}  // namespace

void GOVWalkObjects(QPDF& qpdf, const std::function<void(long long objNum, QPDFObjectHandle& node)>& visit) {
    auto plain = [&](long long num, QPDFObjectHandle& node, size_t) {
        visit(num, node);
        return size_t(0);
    };
    const uint64_t stretch = GOVUnchangedStretch::Current();
    if (stretch == 0) return Walk(qpdf, plain);
    const std::shared_ptr<const WalkRecord> record = KeptWalk(qpdf, stretch);
    if (record->tooLarge) return Walk(qpdf, plain);
    for (size_t i = 0; i < record->nodes.size();) {
        const WalkRecord::Node& at = record->nodes[i];
        QPDFObjectHandle node = at.node;
        try {
            visit(at.num, node);
            ++i;
        } catch (const std::exception&) {
            // As in the walk: what is inside a node whose visit failed is not visited.
            i = at.end;
        }
    }
}
