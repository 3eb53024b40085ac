#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "GBuffer.h"
#include "GPathName.h"

// One message of the network support: an id and a value that select its queue, a tag (the
// sender's address) and data bytes.
class GNetworkMessage {
public:
    GNetworkMessage() = default;
    GNetworkMessage(int32_t id, int32_t value) : fID(id), fValue(value) {}
    // The text without its terminating zero as data; an absent text gives empty data.
    GNetworkMessage(const char* text, int32_t id, int32_t value) : fID(id), fValue(value) { SetText(text); }
    GNetworkMessage(const void* bytes, size_t length, int32_t id, int32_t value) : fID(id), fValue(value) {
        SetData(bytes, length);
    }
    GNetworkMessage(const GNetworkMessage&) = default;
    GNetworkMessage& operator=(const GNetworkMessage&) = default;
    virtual ~GNetworkMessage() = default;

    virtual void SetIDAndValue(int32_t id, int32_t value) {
        fID = id;
        fValue = value;
    }
    virtual int32_t GetID() const { return fID; }
    virtual int32_t GetValue() const { return fValue; }
    virtual const std::string& SetTag(const std::string& tag) { return fTag = tag; }
    virtual std::string GetTag() const { return fTag; }
    virtual void SetText(const char* text) { fData = text ? text : ""; }
    virtual void SetData(const void* bytes, size_t length) {
        fData.assign(static_cast<const char*>(bytes), bytes ? length : 0);
    }
    virtual std::string GetData() const { return fData; }

private:
    int32_t fID = 0;
    int32_t fValue = 0;
    std::string fTag;
    std::string fData;
};

// The messages received for one (id, value) pair, oldest first; at most 100.
class GNetworkMessageQueue {
public:
    static constexpr int kCapacity = 100;
    GNetworkMessageQueue(int32_t id, int32_t value) : fID(id), fValue(value) {}
    bool Matches(int32_t id, int32_t value) const { return fID == id && fValue == value; }
    bool Add(const GNetworkMessage& message);
    bool Take(GNetworkMessage& out);
    int32_t GetCount() const { return fCount; }

private:
    int32_t fID, fValue;
    int32_t fHead = 0, fCount = 0;
    std::unique_ptr<GNetworkMessage> fRing[kCapacity];
};

// The process-wide store of received messages: up to 100 queues. Add and Take lock the
// store; a full store or queue drops the message.
class GNetworkMessageStore {
public:
    static constexpr int kSlots = 100;
    // Count 0 and every slot empty.
    void Construct();
    ~GNetworkMessageStore();
    bool Add(const GNetworkMessage& message);
    bool Take(GNetworkMessage& out, int32_t id, int32_t value);
    int32_t GetQueueCount() const;

private:
    mutable std::mutex fLock;
    int32_t fCount = 0;
    std::unique_ptr<GNetworkMessageQueue> fSlots[kSlots];
};

// Builds the static store (count 0, 100 empty slots); runs among the static initialisers.
void ConstructNetworkMessageStore();
GNetworkMessageStore& GetNetworkMessageStore();
// Moves the oldest stored message of (id, value) into `out`; false when there is none.
bool GetNetworkMessage(GNetworkMessage& out, int32_t id, int32_t value);

// Key names of the network layer: the query separators of the HTTP wrappers and the path
// parts of the FTP wrappers.
extern const GBuffer kGNQueryAnd;       // "&"
extern const GBuffer kGNQueryStart;     // "?"
extern const GBuffer kGNPathSeparator;  // "/"
extern const GBuffer kGNPathCurrent;    // "."
extern const GBuffer kGNPathParent;     // ".."
