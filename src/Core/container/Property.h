// Property: a named, typed setting carried by a resource ("Height", "Flags", ...).
// Stream form: name, then the value.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/stream/Streamable.h"

#include <cstdint>
#include <string>

namespace Core {

// Holds only the name; each derived class adds one value and calls this class's read and write
// first, so the name leads in the stream.
class Property : public virtual Streamable {
public:
    // There is no default constructor, so a derived class has to supply a name.
    explicit Property(const std::string& name) : name_(name) {}

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    // PropertyList compares names at lookup time, so a rename takes effect there at once.
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

private:
    std::string name_;
};

class IntegerProperty : public Property {
public:
    // "Integer" is a placeholder that stands until read or setName replaces it.
    IntegerProperty() : Property("Integer") {}
    explicit IntegerProperty(const std::string& name) : Property(name) {}
    IntegerProperty(const std::string& name, int32_t value) : Property(name), value_(value) {}

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    void setValue(int32_t value) { value_ = value; }
    int32_t getValue() const { return value_; }

private:
    // Stays zero when only a name is given.
    int32_t value_ = 0;
};

// The value is a single-precision float in memory and is streamed with readFloat and writeFloat.
class FloatProperty : public Property {
public:
    FloatProperty() : Property("Float") {}
    explicit FloatProperty(const std::string& name) : Property(name) {}
    FloatProperty(const std::string& name, float value) : Property(name), value_(value) {}

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    void setValue(float value) { value_ = value; }
    float getValue() const { return value_; }

private:
    float value_ = 0.0f;
};

class StringProperty : public Property {
public:
    StringProperty() : Property("String") {}
    explicit StringProperty(const std::string& name) : Property(name) {}
    StringProperty(const std::string& name, const std::string& value) : Property(name), value_(value) {}

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    void setValue(const std::string& value) { value_ = value; }
    // The reference follows later setValue and read calls and is valid only while the property
    // lives.
    const std::string& getValue() const { return value_; }

private:
    std::string value_;
};

using IntegerPropertyCreator = CreatorOf<IntegerProperty>;
using FloatPropertyCreator = CreatorOf<FloatProperty>;
using StringPropertyCreator = CreatorOf<StringProperty>;

} // namespace Core
