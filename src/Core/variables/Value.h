// Value: the typed result of evaluating one parameter at a time. A consumer makes a
// local value of the kind it expects, hands it to VariableMap::evaluate and reads it.
// Values are plain caller-owned objects: not counted, not streamed, not registered.
// The vector kinds live in Core/variables/VectorValue.h.
#pragma once

#include <cstdint>
#include <string>

namespace Core {

class Value {
public:
    virtual ~Value() = default;
};

class IntegerValue final : public Value {
public:
    int32_t getValue() const { return value_; }
    void setValue(int32_t value) { value_ = value; }

private:
    int32_t value_ = 0;
};

class FloatValue final : public Value {
public:
    float getValue() const { return value_; }
    void setValue(float value) { value_ = value; }

private:
    float value_ = 0.0f;
};

// The chosen entry of an enumeration: its name and its value.
class EnumValue final : public Value {
public:
    int32_t getValue() const { return value_; }
    const std::string& getName() const { return name_; }
    void setValue(const std::string& name, int32_t value)
    {
        name_ = name;
        value_ = value;
    }

private:
    std::string name_;
    int32_t value_ = 0;
};

class StringValue final : public Value {
public:
    const std::string& getValue() const { return value_; }
    void setValue(const std::string& value) { value_ = value; }

private:
    std::string value_;
};

} // namespace Core
