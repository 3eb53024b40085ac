#pragma once
#include <type_traits>

#include "GOContent.h"

// The classes derived from T, by their class bits: T::GetClassType, except for GOElement, whose
// type names the painted elements only while the clipping text and paths derive from it too.
template <class T>
inline GOObjectType GOClassTypeWithDerived() {
    return T::GetClassType();
}
template <>
inline GOObjectType GOClassTypeWithDerived<GOElement>() {
    using namespace GOClassBits;
    return GOElement::GetClassType() | Type(kClipText | kClipPath);
}

// The object as a T, or null: what dynamic_cast<T*> answers, told by the object's class bits
// instead of a search of the class tree (checks ask it of every object of every page). T is a
// content object class whose class type covers every class derived from it: a concrete class,
// GOElement, GOTextBase, GOPathBase, GOImageInterface or GOContent.
template <class T>
inline T* GOContentAs(GOContentObject* object) {
    static_assert(std::is_base_of<GOContentObject, T>::value, "a content object class");
    return object && object->GetObjectType().Intersects(GOClassTypeWithDerived<std::remove_cv_t<T>>())
               ? static_cast<T*>(object)
               : nullptr;
}
template <class T>
inline const T* GOContentAs(const GOContentObject* object) {
    return GOContentAs<T>(const_cast<GOContentObject*>(object));
}
