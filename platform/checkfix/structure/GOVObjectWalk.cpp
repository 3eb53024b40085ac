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
        int32_t num;  // an object number (the library's are int)
        // The end of the node's part (below kMaxKeptNodes) and, in the top byte, its kind.
        uint32_t endAndKind;
        uint32_t End() const { return endAndKind & kEndMask; }
        unsigned Kind() const { return endAndKind >> 24; }
    };
    static constexpr uint32_t kEndMask = (uint32_t(1) << 24) - 1;
    uint64_t stretch = 0;
    const QPDF* qpdf = nullptr;
    bool tooLarge = false;  // the walk is not kept: replayed walks would hold too much
    // Whether the numbers are nodes of the list. They are most of a document's nodes (widths,
    // boxes, matrices) and no other node is below one, so a walk for visits that do not look
    // at numbers leaves them out; a visit of numbers later in the stretch walks again.
    bool numbers = false;
    // In small blocks (a deque): growing never moves or copies what is held, as a vector that
    // doubles does (holding up to twice its nodes, and its old and new room while it grows).
    std::deque<Node> nodes;
};

// What a kept walk may hold (24 bytes a node); a larger document walks anew each time.
constexpr size_t kMaxKeptNodes = size_t(1) << 18;
static_assert(kMaxKeptNodes <= WalkRecord::kEndMask, "a node's end leaves its top byte to its kind");
static_assert(GOVWalkKind::kAll < 256, "a node's kind fits in a byte");

// The kind of an object (GOVWalkKind) by its type.
unsigned KindOf(qpdf_object_type_e type) {
    switch (type) {
        case ::ot_dictionary:
        case ::ot_stream:
            return GOVWalkKind::kDictionaries;
        case ::ot_array:
            return GOVWalkKind::kArrays;
        case ::ot_name:
            return GOVWalkKind::kNames;
        case ::ot_string:
            return GOVWalkKind::kStrings;
        case ::ot_integer:
        case ::ot_real:
            return GOVWalkKind::kNumbers;
        default:
            return GOVWalkKind::kOthers;
    }
}

std::mutex gRecordLock;
std::shared_ptr<const WalkRecord> gRecord;

constexpr size_t kNoNode = size_t(-1);

// Calls take(num, node, kind, parent) for every object (with the number of its indirect object
// and its kind) in the walk's order; take returns the node's id, or kNoNode to stop the walk.
// The direct objects inside a node are walked after it, with its id as their parent, unless
// take threw. Without numbers, integers and reals are passed by (nothing is below them, so the
// other objects are taken in the same order).
template <typename Take>
void Walk(QPDF& qpdf, bool numbers, Take&& take) {
    std::vector<QPDFObjectHandle> objects;
    try {
        objects = qpdf.getAllObjects();
    } catch (const std::exception&) {
        return;
    }
    std::vector<std::pair<QPDFObjectHandle, size_t>> stack;
    // A direct object inside the node taken last.
    auto below = [&](QPDFObjectHandle& item, size_t id) {
        if (numbers || KindOf(item.getTypeCode()) != GOVWalkKind::kNumbers) stack.emplace_back(std::move(item), id);
    };
    for (QPDFObjectHandle& object : objects) {
        const long long num = object.getObjectID();
        stack.assign(1, {object, kNoNode});
        while (!stack.empty()) {
            auto [node, parent] = std::move(stack.back());
            stack.pop_back();
            try {
                const qpdf_object_type_e type = node.getTypeCode();
                const unsigned kind = KindOf(type);
                if (!numbers && kind == GOVWalkKind::kNumbers) continue;
                const size_t id = take(num, node, kind, parent);
                if (id == kNoNode) return;
                // The items are taken in one copy each: the library's item iterators look
                // every item up again (and copy a dictionary's keys) per step.
                if (type == ::ot_array) {
                    for (QPDFObjectHandle& item : node.getArrayAsVector())
                        if (!item.isIndirect()) below(item, id);
                } else if (type == ::ot_dictionary || type == ::ot_stream) {
                    QPDFObjectHandle dict = type == ::ot_stream ? node.getDict() : node;
                    // Keys with a null value count as absent.
                    for (auto& [key, value] : dict.getDictAsMap())
                        if (!value.isIndirect() && !value.isNull()) below(value, id);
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

std::shared_ptr<const WalkRecord> KeptWalk(QPDF& qpdf, uint64_t stretch, bool numbers) {
    std::lock_guard<std::mutex> guard(gRecordLock);
    // A walk too large to keep without the numbers is too large with them as well.
    if (gRecord && gRecord->stretch == stretch && gRecord->qpdf == &qpdf &&
        (gRecord->numbers || !numbers || gRecord->tooLarge))
        return gRecord;
    // A walk kept without the numbers goes before the one with them is made: the two are not
    // held at once.
    gRecord.reset();
    GOVUnchangedStretch::AddDrop(&DropKeptWalk);
    auto record = std::make_shared<WalkRecord>();
    record->stretch = stretch;
    record->qpdf = &qpdf;
    record->numbers = numbers;
    // The walk takes a node's descendants right after it: a node's part of the list ends where
    // the walk next takes a node that is not below it. The nodes whose parts are open (the path
    // from the indirect object down to the last node taken) are closed as the walk moves on.
    std::vector<uint32_t> open;
    auto closeUntil = [&](size_t parent) {
        while (!open.empty() && open.back() != parent) {
            record->nodes[open.back()].endAndKind |= uint32_t(record->nodes.size());
            open.pop_back();
        }
    };
    Walk(qpdf, numbers, [&](long long num, QPDFObjectHandle& node, unsigned kind, size_t parent) {
        if (record->nodes.size() >= kMaxKeptNodes) {
            record->tooLarge = true;
            return kNoNode;
        }
        closeUntil(parent);
        open.push_back(uint32_t(record->nodes.size()));
        record->nodes.push_back({node, int32_t(num), uint32_t(kind) << 24});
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

void GOVWalkObjects(QPDF& qpdf, const std::function<void(long long objNum, QPDFObjectHandle& node)>& visit,
                    unsigned kinds) {
    if ((kinds & GOVWalkKind::kAll) == 0) return;
    auto plain = [&](long long num, QPDFObjectHandle& node, unsigned kind, size_t) {
        if (kind & kinds) visit(num, node);
        return size_t(0);
    };
    const bool numbers = (kinds & GOVWalkKind::kNumbers) != 0;
    const uint64_t stretch = GOVUnchangedStretch::Current();
    if (stretch == 0) return Walk(qpdf, numbers, plain);
    const std::shared_ptr<const WalkRecord> record = KeptWalk(qpdf, stretch, numbers);
    if (record->tooLarge) return Walk(qpdf, numbers, plain);
    for (size_t i = 0; i < record->nodes.size();) {
        const WalkRecord::Node& at = record->nodes[i];
        // A node of a kind the visit does not look at is passed by without a copy of it.
        if (!(at.Kind() & kinds)) {
            ++i;
            continue;
        }
        QPDFObjectHandle node = at.node;
        try {
            visit(at.num, node);
            ++i;
        } catch (const std::exception&) {
            // As in the walk: what is inside a node whose visit failed is not visited.
            i = at.End();
        }
    }
}
