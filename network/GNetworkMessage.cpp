/*
 * Keeps received network messages in memory until they are asked for, sorted into one queue for
 * each pair of id and value. The store finds or creates the queue under its lock, and the queue is
 * a ring of message copies that relies on that lock. GetNetworkMessage takes the oldest message of
 * a pair.
 */
#include "GNetworkMessage.h"

const GBuffer kGNQueryAnd("&");
const GBuffer kGNQueryStart("?");
const GBuffer kGNPathSeparator("/");
const GBuffer kGNPathCurrent(".");
const GBuffer kGNPathParent("..");

namespace {
// Must stay defined above the flag below, whose initialiser uses it: objects in one source file
// are initialised in order of definition.
GNetworkMessageStore gNetworkMessageStore;
// Built once among the static initialisers, before the program's entry.
const bool gNetworkMessageStoreBuilt = (ConstructNetworkMessageStore(), true);
}  // namespace

bool GNetworkMessageQueue::Add(const GNetworkMessage& message) {
    if (fCount >= kCapacity) return false;
    // The first free place after the newest message, wrapping round: with head 98 and 3 messages
    // it is 101 % 100 = 1.
    fRing[(fHead + fCount) % kCapacity] = std::make_unique<GNetworkMessage>(message);
    ++fCount;
    return true;
}

bool GNetworkMessageQueue::Take(GNetworkMessage& out) {
    if (fCount == 0) return false;
    // Moving the pointer out empties the slot, and the message is freed on return.
    std::unique_ptr<GNetworkMessage> first = std::move(fRing[fHead]);
    out.SetIDAndValue(first->GetID(), first->GetValue());
    std::string data = first->GetData();
    out.SetData(data.data(), data.size());
    out.SetTag(first->GetTag());
    fHead = (fHead + 1) % kCapacity;
    --fCount;
    return true;
}

void GNetworkMessageStore::Construct() {
    std::lock_guard<std::mutex> hold(fLock);
    fCount = 0;
    for (auto& slot : fSlots) slot.reset();
}

GNetworkMessageStore::~GNetworkMessageStore() {
    for (auto& slot : fSlots) slot.reset();
}

bool GNetworkMessageStore::Add(const GNetworkMessage& message) {
    std::lock_guard<std::mutex> hold(fLock);
    for (int i = 0; i < fCount; ++i)
        if (fSlots[i]->Matches(message.GetID(), message.GetValue())) return fSlots[i]->Add(message);
    if (fCount >= kSlots) return false;
    fSlots[fCount] = std::make_unique<GNetworkMessageQueue>(message.GetID(), message.GetValue());
    // Queues stay in place once emptied, so slots 0 to fCount - 1 are always filled, and a pair
    // keeps its slot.
    return fSlots[fCount++]->Add(message);
}

bool GNetworkMessageStore::Take(GNetworkMessage& out, int32_t id, int32_t value) {
    std::lock_guard<std::mutex> hold(fLock);
    for (int i = 0; i < fCount; ++i)
        if (fSlots[i]->Matches(id, value)) return fSlots[i]->Take(out);
    return false;
}

int32_t GNetworkMessageStore::GetQueueCount() const {
    std::lock_guard<std::mutex> hold(fLock);
    return fCount;
}

void ConstructNetworkMessageStore() {
    gNetworkMessageStore.Construct();
}

GNetworkMessageStore& GetNetworkMessageStore() {
    (void)gNetworkMessageStoreBuilt;
    return gNetworkMessageStore;
}

bool GetNetworkMessage(GNetworkMessage& out, int32_t id, int32_t value) {
    return GetNetworkMessageStore().Take(out, id, value);
}
