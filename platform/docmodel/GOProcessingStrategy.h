#pragma once
#include <functional>
#include <memory>

#include "GOObjectType.h"

class GOContent;
class GOContentObject;

// How a walk over content goes: which objects it descends into (forms' content, the clip
// objects of elements) and how objects are replaced in their content.
class GOProcessingStrategy {
public:
    virtual ~GOProcessingStrategy() = default;
    // Calls the function for every object of the content in order, descending as the strategy says.
    virtual void Walk(GOContent& content, const std::function<void(GOContentObject&)>& visit) = 0;
    // Puts a new object in the place of an old one of its content; the old one is handed back.
    virtual std::unique_ptr<GOContentObject> Replace(GOContentObject& old, std::unique_ptr<GOContentObject> replacement,
                                                     bool keepUserFlags) = 0;
};

// The common strategy: descends into the classes of its type set (GOFormContent: the content
// of forms; GOClippingObject: the clip objects of elements, each once per walk).
class GOProcessingStrategyDefault : public GOProcessingStrategy {
public:
    GOProcessingStrategyDefault() = default;
    explicit GOProcessingStrategyDefault(const GOObjectType& descendInto) : fDescend(descendInto) {}
    void SetTypeSet(const GOObjectType& descendInto) { fDescend = descendInto; }
    const GOObjectType& GetTypeSet() const { return fDescend; }

    void Walk(GOContent& content, const std::function<void(GOContentObject&)>& visit) override;
    std::unique_ptr<GOContentObject> Replace(GOContentObject& old, std::unique_ptr<GOContentObject> replacement,
                                             bool keepUserFlags) override;

private:
    GOObjectType fDescend;
};
