// dynamicType: the most derived type of an object, taken through a plain reference so that
// the expression typeid sees has no call in it (a typeid over a call such as `*ref.get()`
// evaluates the call, which compilers rightly warn about).
#pragma once

#include <typeinfo>

template <class T>
const std::type_info& dynamicType(const T& object)
{
    return typeid(object);
}
