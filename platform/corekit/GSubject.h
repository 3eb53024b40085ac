#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

class GSubject;

// Receives the messages of the subjects it is attached to.
class GObserver {
public:
    virtual ~GObserver();
    // message: a number the subject defines; data: message-specific, may be null.
    virtual void Update(GSubject* subject, int32_t message, void* data) = 0;

private:
    friend class GSubject;
    std::vector<GSubject*> fSubjects;
};

// Something observers can watch. Detaching during a notification is safe.
class GSubject {
public:
    GSubject() = default;
    GSubject(const GSubject&) : GSubject() {}
    GSubject& operator=(const GSubject&) { return *this; }
    virtual ~GSubject();
    void Attach(GObserver* observer);
    void Detach(GObserver* observer);
    void Notify(int32_t message, void* data = nullptr);
    size_t GetNumObservers() const { return fObservers.size(); }

private:
    friend class GObserver;
    std::vector<GObserver*> fObservers;
};
