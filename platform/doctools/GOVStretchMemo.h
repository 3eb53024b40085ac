#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

#include "GOVChangesDocument.h"

// What one reading of the whole document gives (the reachable action entries, the file
// specifications), kept for the other visitors of the same unchanged stretch of a run
// (GOVUnchangedStretch) that read the same document. Tag names the reading: each tag keeps
// one value, for one document and one stretch, and lets it go when the stretch closes.
//
// Outside a stretch (the document may change between two readings) every reading is made
// anew and nothing is kept. A reading that throws keeps nothing: the next one is made anew.
template <class T, class Tag>
class GOVStretchMemo {
public:
    // The value kept for the open stretch and this document, made by make() when there is
    // none yet.
    template <class Make>
    static std::shared_ptr<const T> Get(const void* document, Make&& make) {
        const uint64_t stretch = GOVUnchangedStretch::Current();
        if (stretch == 0) return std::make_shared<const T>(make());
        Kept& kept = TheKept();
        {
            std::lock_guard<std::mutex> guard(kept.lock);
            if (kept.value && kept.stretch == stretch && kept.document == document) return kept.value;
        }
        GOVUnchangedStretch::AddDrop(&Drop);
        std::shared_ptr<const T> value = std::make_shared<const T>(make());
        std::lock_guard<std::mutex> guard(kept.lock);
        kept.stretch = stretch;
        kept.document = document;
        kept.value = value;
        return value;
    }

private:
    struct Kept {
        std::mutex lock;
        uint64_t stretch = 0;
        const void* document = nullptr;
        std::shared_ptr<const T> value;
    };
    // Lives until the process ends (no destructor to register in every per-input child).
    static Kept& TheKept() {
        static Kept* const kept = new Kept;
        return *kept;
    }
    static void Drop() {
        std::shared_ptr<const T> dropped;
        Kept& kept = TheKept();
        std::lock_guard<std::mutex> guard(kept.lock);
        dropped.swap(kept.value);
        kept.document = nullptr;
        kept.stretch = 0;
    }
};
