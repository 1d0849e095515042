// ClassRegistry: class names -> creators, run-time types -> class names, and the
// object frame (class name, then the object's own fields) every stream uses.
#pragma once

#include "Core/Ref.h"
#include "Core/stream/Streamable.h"
#include "Core/stream/TypeName.h"

#include <iosfwd>
#include <map>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace Core {

// What writing a null object throws: the standard bad-typeid exception, with the
// message that names its cause.
class NullTypeid : public std::bad_typeid {
public:
    const char* what() const noexcept override { return "Attempted a typeid of NULL pointer!"; }
};

// The factory of one registered class.
class Creator : public Countable {
public:
    virtual Ref<Streamable> create() = 0;
};

// The creator of T through its default constructor; each class names its own as
// `using TCreator = CreatorOf<T>;`.
template <class T>
class CreatorOf : public Creator {
public:
    Ref<Streamable> create() override { return Ref<Streamable>(new T()); }
};

class ClassRegistry {
public:
    static ClassRegistry& instance();
    static void destroyInstance();

    void registerClass(const std::type_info& type, const std::string& className, Ref<Creator> creator);
    template <class T>
    void registerClass(const std::string& className)
    {
        registerClass(typeid(T), className, Ref<Creator>(new CreatorOf<T>()));
    }

    Ref<Creator> getCreator(const std::string& className) const;
    Ref<Creator> getCreator(const std::type_info& type) const;
    Ref<Streamable> create(const std::string& className) const;
    Ref<Streamable> create(const std::type_info& type) const;

    // The registered name of an object's dynamic class; empty when unregistered.
    std::string className(const std::type_info& type) const;
    // Every registered class name, in name order.
    std::vector<std::string> classNames() const;

    // One object frame. An unregistered name, or one cut off by the end of the stream,
    // yields null and leaves the stream just after the name. Nesting deeper than maxNesting throws, so a hostile stream
    // cannot exhaust the call stack.
    Ref<Streamable> readObject(std::istream& in);
    // Writes the class name of the object's dynamic type, then its fields.
    // A null object throws NullTypeid (a std::bad_typeid) before anything is written.
    void writeObject(std::ostream& out, const Ref<Streamable>& object);

    // Registers the Core classes (properties, resource, variables, variable map, SEL).
    void registerCoreClasses();

    static constexpr int maxNesting = 256;

private:
    ClassRegistry() = default;

    std::map<std::string, std::string> typeNames_; // type_info::name() -> class name
    std::map<std::string, Ref<Creator>> creators_; // class name -> creator
    int depth_ = 0;
};

// What readObject<T> throws when a frame holds no `wanted`: the reader's message, then in
// brackets why in plain words (the data ended, the class is unknown, or it is another type).
[[noreturn]] void throwNotRead(const std::type_info& wanted, const std::istream& in, const Streamable* found);

// Reads one object frame and checks it is a T.
template <class T>
Ref<T> readObject(std::istream& in)
{
    Ref<Streamable> object = ClassRegistry::instance().readObject(in);
    Ref<T> typed = refCast<T>(object);
    if (!typed)
        throwNotRead(typeid(T), in, object.get());
    return typed;
}

template <class T>
void writeObject(std::ostream& out, const Ref<T>& object)
{
    ClassRegistry::instance().writeObject(out, Ref<Streamable>(object.get()));
}

} // namespace Core
