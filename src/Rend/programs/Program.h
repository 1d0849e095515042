// Program: the base of the renderer's named GPU programs, kept in the renderer's program
// list and bound through it. Not streamed; GLSLProgram is the one kind.
#pragma once

#include "Core/Countable.h"
#include "Core/Ref.h"
#include "Core/container/Resource.h"
#include "Rend/GlObject.h"
#include "Rend/programs/ProgramWeight.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Rend {

class Program : public virtual Core::Countable {
public:
    ~Program() override = default;

    virtual void bind() = 0;    // compiles first when needed, then makes the program current
    virtual void unbind() = 0;
    virtual void compile() = 0;
    virtual void release() = 0; // deletes the GL program object
    virtual void loadFromResource(const Core::Ref<Core::Resource>& resource) {}

    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    uint32_t getHandle() const { return handle.get(); } // 0 while not compiled
    // What a pixel drawn through the program costs, in plain textured pixels (at least 1):
    // measured when it compiles (ProgramWeight), kUnmeasured before or where it cannot be.
    double getWeight() const { return weight; }
    // Gives the weight instead: it is kept from then on, through later compiles, and no
    // compile times the program. For a caller that knows the cost better than a timing on
    // this machine, now, would tell (a test whose frame sits at the fill budget's edge).
    // Clamped to [1, ProgramWeight::kMaxWeight]; not a number counts as the largest.
    void setWeight(double given)
    {
        weight = std::isnan(given) ? ProgramWeight::kMaxWeight : std::clamp(given, 1.0, ProgramWeight::kMaxWeight);
        weightGiven = true;
    }

protected:
    GlShaderObject handle; // the linked program object
    double weight = ProgramWeight::kUnmeasured;
    bool weightGiven = false; // by setWeight: compile() leaves it

private:
    std::string name_;
};

} // namespace Rend
