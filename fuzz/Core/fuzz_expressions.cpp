// Feeds arbitrary bytes to the parameter system. First byte even: the rest is an SEL
// expression, compiled, bounded over spans of time and evaluated at a few times. Odd: the
// rest is a variable map stream (variables with envelopes, functions and expressions), read,
// bounded over spans of time, evaluated into every value kind (unless that would pass the
// frame budget's updates), time-edited and written back. Any exception other than
// std::runtime_error, or any sanitizer report, is a bug.
#include "FuzzBudget.h"
#include "FuzzSeeds.h"
#include "Core/budget/FrameBudget.h"
#include "Core/budget/MemoryBudget.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/variables/EnumVariable.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/sel/SEL.h"
#include "Core/sel/SELRange.h"
#include "Core/SelFormulas.h" // from tests/: realistic formulas for the seeds
#include "Core/variables/StringVariable.h"
#include "Core/variables/Value.h"
#include "Core/variables/VariableMap.h"
#include "Core/variables/VectorValue.h"
#include "Core/variables/VectorVariable.h"
#include "Math/Envelope.h"
#include "Math/FFTFunction.h"
#include "Math/MathRegistration.h"
#include "Math/PeriodicFunction.h"
#include "Math/RandomFunction.h"
#include "Math/VectorEnvelope.h"

#include <cmath>
#include <limits>
#include <sstream>

namespace {

const float times[] = {0.0f, 0.5f, 2.0f, -3.25f, 1e30f, std::numeric_limits<float>::quiet_NaN()};

void evaluateExpression(const std::string& text)
{
    Core::SELProgram program;
    try {
        program = Core::SELProgram::compile(text);
    } catch (const std::runtime_error&) {
        return;
    }
    for (float t : times)
        Core::SELRange::of(program.code(), t, t + 10.0f);
    for (float t : times)
        program.evaluate(t);
}

void evaluateMap(const std::string& bytes)
{
    Core::Ref<Core::VariableMap> map(new Core::VariableMap);
    std::istringstream in(bytes);
    try {
        map->read(in);
    } catch (const std::runtime_error&) {
    }
    // Each variable is evaluated 8 times at each of the times: a map whose evaluations would
    // pass the update budget would not load in a show, so it is not evaluated here either.
    const double evaluations = 8.0 * double(std::size(times));
    static const Core::VariableMap::Variables none;
    const bool withinBudget = map->evaluationCost().updates * evaluations <= Core::FrameBudget::updates();
    for (const auto& [key, variable] : map->getVariables())
        for (float t : times)
            variable->reach(t, t + 10.0f); // load-time work, linear in the keys and the code
    for (const auto& [key, variable] : withinBudget ? map->getVariables() : none) {
        for (float t : times) {
            Core::FloatValue f;
            Core::IntegerValue i;
            Core::EnumValue e;
            Core::StringValue s;
            Core::Vector2Value v2;
            Core::Vector3Value v3;
            Core::Vector4Value v4;
            for (Core::Value* out : {(Core::Value*)&f, (Core::Value*)&i, (Core::Value*)&e, (Core::Value*)&s,
                                     (Core::Value*)&v2, (Core::Value*)&v3, (Core::Value*)&v4, (Core::Value*)nullptr})
                variable->evaluate(t, out);
        }
    }
    map->shiftTime(1.5f);
    map->scaleTime(0.5f, -2.0f);
    std::ostringstream out;
    map->write(out);
}

// A map with every variable kind, every key shape and behaviour, and every function.
std::string sampleMapBytes()
{
    Core::Ref<Core::VariableMap> map(new Core::VariableMap);
    int n = 0;
    for (int32_t shape = 0; shape <= 6; ++shape) {
        Core::Ref<Math::Envelope> envelope(new Math::Envelope);
        for (int k = 0; k < 4; ++k)
            envelope->insertKey(Math::Envelope::makeKey(shape, float(k * k), float(k), 0.1f, 0.2f, 0.3f, -0.3f, 0.5f, 0.3f, 0.5f));
        envelope->setBehaviours(shape % 6, (shape + 2) % 6);
        Core::Ref<Core::FloatVariable> v(new Core::FloatVariable);
        v->setEnvelope(envelope);
        map->addVariable("Float" + std::to_string(n++), v, "");
    }
    Core::Ref<Core::Function> functions[] = {new Math::RandomFunction, new Math::SinusFunction, new Math::SawToothFunction,
                                             new Math::InvSawToothFunction, new Math::TriangleFunction,
                                             new Math::QuadFunction, new Math::FFTFunction, new Core::SEL};
    Core::refCast<Math::FFTFunction>(functions[6])->setHistoryLength(4);
    Core::refCast<Core::SEL>(functions[7])->setSource("if time <= 1 then fft(2) else sin(time) endif");
    for (auto& function : functions) {
        Core::Ref<Core::IntegerVariable> v(new Core::IntegerVariable);
        v->setFunction(function);
        map->addVariable("Integer" + std::to_string(n++), v, "");
    }
    Core::Ref<Core::EnumVariable> mode(new Core::EnumVariable);
    mode->addEntry("Add", 1);
    mode->addEntry("Multiply", 2);
    map->addVariable("Mode", mode, "");
    Core::Ref<Core::Vector2Variable> size(new Core::Vector2Variable);
    size->setEnvelope(new Math::Vector2Envelope);
    size->setFunction(1, new Math::SinusFunction);
    map->addVariable("Size", size, "");
    Core::Ref<Core::Vector3Variable> position(new Core::Vector3Variable);
    position->setFunction(2, new Math::TriangleFunction);
    map->addVariable("Position", position, "");
    Core::Ref<Core::Vector4Variable> colour(new Core::Vector4Variable);
    colour->setEnvelope(new Math::Vector4Envelope);
    colour->setFunction(3, new Math::QuadFunction);
    map->addVariable("Color", colour, "");
    Core::Ref<Core::StringVariable> text(new Core::StringVariable);
    text->setValue("logo");
    map->addVariable("Texture", text, "");
    std::ostringstream out;
    map->write(out);
    return out.str();
}

// Float variables each with a spectrum function of the longest history once read, one more
// than the memory budget takes; written from one shared function.
std::string historiesOverBudgetBytes()
{
    Core::Ref<Math::FFTFunction> longest(new Math::FFTFunction);
    longest->setHistoryLength(Math::FFTFunction::maxHistoryLength);
    const double historyBytes = Math::FFTFunction::maxHistoryLength * sizeof(float);
    Core::Ref<Core::VariableMap> map(new Core::VariableMap);
    for (int i = 0; i <= int(Core::MemoryBudget::bytes() / historyBytes); ++i) {
        Core::Ref<Core::FloatVariable> v(new Core::FloatVariable);
        v->setFunction(longest);
        map->addVariable("Level" + std::to_string(i), v, "");
    }
    std::ostringstream out;
    map->write(out);
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzBudget::apply();
    Core::ClassRegistry::instance().registerCoreClasses();
    Math::registerClasses();
    FuzzSeeds::writeIfAsked([](const std::string& folder) {
        for (const auto& f : SelReference::formulas)
            FuzzSeeds::writeSeed(folder, std::string("expression_") + f.name, '\0', f.sel);
        FuzzSeeds::writeSeed(folder, "map", '\1', sampleMapBytes());
        FuzzSeeds::writeLargestFieldSeeds(folder, "map", '\1', sampleMapBytes(), 0, 100);
        FuzzSeeds::writeSeed(folder, "map-histories-over-budget", '\1', historiesOverBudgetBytes());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0)
        evaluateExpression(bytes);
    else
        evaluateMap(bytes);
    return 0;
}
