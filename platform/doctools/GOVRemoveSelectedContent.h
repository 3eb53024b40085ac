#pragma once
#include <functional>

class GOContentObject;
class GOVRunScope;
class GOVisitorBase;

// Removes the selected content objects of the scope's page (inside forms too) for which pick
// gives a function, and calls that function once the object is gone, with the object still
// the scope's current object (the function logs the finding). Each removal goes to the change
// logger as a change of the visitor. Positions stay those of the page as it was when the
// removal started. A visitor that removes content objects of some kinds calls it from RunPage:
//
//   GOVRemoveSelectedContent(*this, scope, [&](GOContentObject& object) {
//       if (!IsFoo(object)) return std::function<void()>();
//       return std::function<void()>([this] { LogCurrentObject(); });
//   });
void GOVRemoveSelectedContent(GOVisitorBase& visitor, GOVRunScope& scope,
                              const std::function<std::function<void()>(GOContentObject&)>& pick);
