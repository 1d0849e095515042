// Per-frame parameter evaluation: the twenty formulas of tests/Core/SelFormulas.h
// compiled once and evaluated per frame by SEL and, in the same run, by muparser; and a
// parameter table of 50 variables with envelopes, functions and expressions evaluated
// by key. The counters give the time per formula and per variable. The evaluation-cost rows
// time one variable of each costly kind at its limit against the element updates its
// evaluationCost() counts: ns_per_update should stay near what a particle's pass through
// one operator takes (an update of the frame budget, a few ns).
#include "Core/budget/MemoryBudget.h"
#include "Core/stream/ClassRegistry.h"
#include "Core/variables/EnumVariable.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/sel/SEL.h"
#include "Core/SelMuparser.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/Value.h"
#include "Core/variables/VariableMap.h"
#include "Core/variables/VectorValue.h"
#include "Core/variables/VectorVariable.h"
#include "Math/Envelope.h"
#include "Math/FFTFunction.h"
#include "Math/MathRegistration.h"
#include "Math/PeriodicFunction.h"
#include "Math/VectorEnvelope.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Each benchmark builds its programs, parsers, variables or serialised bytes before its timed
// loop. The formula, table and cost benchmarks then step a frame counter through frameTime(), so
// they all see the same sequence of times. curve(), sine() and expression() make the envelopes and
// functions that makeVariable() and costlyVariable() attach to variables. Results are summed or
// handed to DoNotOptimize so that the evaluations cannot be dropped. Counters set after the loop
// turn iteration time into time per formula, variable or update.
constexpr int formulaCount = int(std::size(SelReference::formulas));

// Seconds per item (formula or variable), printed beside the per-iteration time.
benchmark::Counter perItem(int items)
{
    // The invariant rate is items * iterations / time, and kInvert flips it to time / (items *
    // iterations). An iteration of 2 us over 20 items therefore prints 100 ns.
    return benchmark::Counter(double(items), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Turns a frame number into seconds at 60 frames a second, wrapping every 600 frames: frame 90
// gives 1.5, frame 599 about 9.98 and frame 600 gives 0 again. The remainder is taken on the
// integer, so precision does not fall off as the iteration count grows.
float frameTime(int64_t frame)
{
    return float(frame % 600) * (1.0f / 60.0f);
}

void BM_SelFormulas(benchmark::State& state)
{
    SelReference::fillSpectrum();
    std::vector<Core::Ref<Core::SEL>> programs;
    for (const auto& f : SelReference::formulas) {
        programs.emplace_back(new Core::SEL);
        programs.back()->setSource(f.sel);
    }
    int64_t frame = 0;
    for (auto _ : state) {
        const float time = frameTime(frame++);
        float sum = 0;
        for (auto& program : programs)
            sum += program->evaluate(time);
        // One sink for the whole sum keeps every evaluation alive at the cost of one addition
        // each.
        benchmark::DoNotOptimize(sum);
    }
    state.counters["per_formula"] = perItem(formulaCount);
}
BENCHMARK(BM_SelFormulas);

void BM_MuparserFormulas(benchmark::State& state)
{
    SelReference::fillSpectrum();
    double time = 0;
    // Sized once and never grown, so the parsers stay where they are while they are set up and
    // used.
    std::vector<mu::Parser> parsers(formulaCount);
    for (int i = 0; i < formulaCount; ++i) {
        // Every parser gets the address of the same `time`, which must therefore outlive them and
        // is the only input that changes between frames.
        SelReference::setUp(parsers[size_t(i)], &time);
        parsers[size_t(i)].SetExpr(SelReference::formulas[i].muparser);
        parsers[size_t(i)].Eval(); // muparser compiles on the first evaluation
    }
    int64_t frame = 0;
    for (auto _ : state) {
        // Eval() takes no argument; the new time reaches the parsers through the address given to
        // setUp().
        time = frameTime(frame++);
        double sum = 0;
        for (auto& parser : parsers)
            sum += parser.Eval();
        benchmark::DoNotOptimize(sum);
    }
    state.counters["per_formula"] = perItem(formulaCount);
}
BENCHMARK(BM_MuparserFormulas);

// One formula at a time (the argument indexes the table), to see the worst ratio.
void BM_SelFormula(benchmark::State& state)
{
    SelReference::fillSpectrum();
    // Compiles straight to a SELProgram, without the SEL function object that BM_SelFormulas
    // evaluates through.
    Core::SELProgram program = Core::SELProgram::compile(SelReference::formulas[state.range(0)].sel);
    int64_t frame = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(program.evaluate(frameTime(frame++)));
    state.SetLabel(SelReference::formulas[state.range(0)].name);
}
// DenseRange includes both ends, hence the - 1. Row n here and row n of BM_MuparserFormula use the
// same table entry and label, so they can be compared directly.
BENCHMARK(BM_SelFormula)->DenseRange(0, formulaCount - 1);

void BM_MuparserFormula(benchmark::State& state)
{
    SelReference::fillSpectrum();
    double time = 0;
    mu::Parser parser;
    SelReference::setUp(parser, &time);
    parser.SetExpr(SelReference::formulas[state.range(0)].muparser);
    // The first evaluation is made here so that muparser's compilation stays out of the timed
    // loop.
    parser.Eval();
    int64_t frame = 0;
    for (auto _ : state) {
        time = frameTime(frame++);
        benchmark::DoNotOptimize(parser.Eval());
    }
    state.SetLabel(SelReference::formulas[state.range(0)].name);
}
BENCHMARK(BM_MuparserFormula)->DenseRange(0, formulaCount - 1);

// Times compilation alone: each iteration compiles the whole table afresh and evaluates nothing,
// so per_formula is the mean compile time of one formula.
void BM_SelCompile(benchmark::State& state)
{
    for (auto _ : state)
        for (const auto& f : SelReference::formulas)
            benchmark::DoNotOptimize(Core::SELProgram::compile(f.sel));
    state.counters["per_formula"] = perItem(formulaCount);
}
BENCHMARK(BM_SelCompile);

// ---- a parameter table as a busy effect has it

Core::Ref<Math::Envelope> curve(int keys, int32_t shape)
{
    // Tangents for the Hermite kinds; for 2-D Bezier keys, handles a third of a span long.
    const bool handles = shape == Math::Envelope::KeyShape::Bezier2D;
    Core::Ref<Math::Envelope> envelope(new Math::Envelope);
    // Keys stand 1.5 apart and their values cycle 0, 1, 2. Four keys end at 4.5, five at 6, six at
    // 7.5 and eight at 10.5.
    for (int k = 0; k < keys; ++k)
        envelope->insertKey(handles ? Math::Envelope::makeKey(shape, float(k % 3), float(k) * 1.5f, 0, 0, 0, -0.5f, 0.2f, 0.5f, -0.2f)
                                    : Math::Envelope::makeKey(shape, float(k % 3), float(k) * 1.5f, 0, 0, 0, 0.5f, 0.5f, 0, 0));
    // Frame times run to about 9.98, so curves of four to six keys are also evaluated past their
    // last key, where a behaviour set here decides the result. Curves of eight keys are not.
    envelope->setBehaviours(Math::Envelope::Behaviour::Repeat, Math::Envelope::Behaviour::Oscillate);
    return envelope;
}

Core::Ref<Core::Function> sine()
{
    Core::Ref<Math::SinusFunction> f(new Math::SinusFunction);
    f->setFrequency(0.5f);
    return f;
}

Core::Ref<Core::Function> expression(const char* text)
{
    Core::Ref<Core::SEL> sel(new Core::SEL);
    sel->setSource(text);
    // sine() leaves its function's combine mode at the default; expressions set theirs explicitly.
    sel->setCombineMode(Core::Function::Multiply);
    return sel;
}

// Kinds of the 50 parameters, in a repeating mix of twelve.
enum class Kind { FloatTCB, FloatLinearSine, FloatExpression, FloatPlain, FloatBezier2D, IntegerStepped, Enum, FloatFft,
                  FloatHermite, String, Colour, Position };
// Indexed by i % 12, so the order matters: 50 is 4 * 12 + 2, which gives the first two kinds five
// variables each and the other ten four each.
constexpr Kind mix[] = {Kind::FloatTCB, Kind::FloatLinearSine, Kind::FloatExpression, Kind::FloatPlain,
                        Kind::FloatBezier2D, Kind::IntegerStepped, Kind::Enum, Kind::FloatFft,
                        Kind::FloatHermite, Kind::String, Kind::Colour, Kind::Position};

// Works in two passes. The first switch returns the kinds that are not floats; the rest fall
// through to one shared FloatVariable of value 1.5, which the second switch decorates. FloatPlain
// has no case there and stays a bare constant. A kind added here with another value type also
// needs a case in BM_VariableMap50, which picks the Value to read into.
Core::Ref<Core::Variable> makeVariable(Kind kind)
{
    switch (kind) {
    case Kind::IntegerStepped: {
        Core::Ref<Core::IntegerVariable> v(new Core::IntegerVariable);
        v->setEnvelope(curve(6, Math::Envelope::KeyShape::Stepped));
        return v;
    }
    case Kind::Enum: {
        Core::Ref<Core::EnumVariable> v(new Core::EnumVariable);
        for (int i = 0; i < 4; ++i)
            v->addEntry("Mode" + std::to_string(i), i * 10);
        v->setEnvelope(curve(4, Math::Envelope::KeyShape::Linear));
        return v;
    }
    case Kind::String: {
        Core::Ref<Core::StringVariable> v(new Core::StringVariable);
        v->setValue("texture");
        return v;
    }
    case Kind::Colour: {
        // Called once per component, so the colour has four separate envelopes to evaluate, not
        // one shared four times.
        const auto component = [] { return curve(4, Math::Envelope::KeyShape::Linear); };
        Core::Ref<Core::Vector4Variable> v(new Core::Vector4Variable);
        v->setEnvelope(new Math::Vector4Envelope(component(), component(), component(), component()));
        return v;
    }
    case Kind::Position: {
        Core::Ref<Core::Vector3Variable> v(new Core::Vector3Variable);
        v->setValue({1, 2, 3});
        // Only component 1 gets a function; the other two stay constant.
        v->setFunction(1, sine());
        return v;
    }
    default: break;
    }
    Core::Ref<Core::FloatVariable> v(new Core::FloatVariable);
    v->setValue(1.5f);
    switch (kind) {
    case Kind::FloatTCB: v->setEnvelope(curve(8, Math::Envelope::KeyShape::TCB)); break;
    case Kind::FloatLinearSine:
        v->setEnvelope(curve(5, Math::Envelope::KeyShape::Linear));
        v->setFunction(sine());
        break;
    case Kind::FloatExpression: v->setFunction(expression("sin(time * 2 * pi) * 0.5 + 0.5")); break;
    case Kind::FloatBezier2D: v->setEnvelope(curve(4, Math::Envelope::KeyShape::Bezier2D)); break;
    case Kind::FloatFft: {
        Core::Ref<Math::FFTFunction> fft(new Math::FFTFunction);
        fft->setBand(4);
        fft->setHistoryLength(8);
        v->setFunction(fft);
        break;
    }
    case Kind::FloatHermite: v->setEnvelope(curve(8, Math::Envelope::KeyShape::Hermite)); break;
    default: break;
    }
    return v;
}

// Keys like the effects' own ("Radius", "DrawMode", ...): most differ early.
const char* const keyNames[50] = {
    "Alpha", "Amount", "Angle", "BlendMode", "Blur", "Brightness", "Center", "Color", "Contrast", "Count",
    "Decay", "Density", "Depth", "Direction", "DrawMode", "End", "Exposure", "Fade", "Font", "Frequency",
    "Gamma", "Glow", "Height", "Intensity", "Iterations", "Length", "Mode", "Noise", "Offset", "Opacity",
    "Passes", "Phase", "Position", "Radius", "Rotation", "Scale", "Seed", "Size", "Source", "Speed",
    "Spread", "Start", "Steps", "Strength", "Target", "Text", "Texture", "Threshold", "Width", "Zoom"};

void BM_VariableMap50(benchmark::State& state)
{
    SelReference::fillSpectrum();
    Core::Ref<Core::VariableMap> map(new Core::VariableMap);
    // The kind is kept beside each key so that the timed loop knows which Value type to pass
    // without asking the map.
    std::vector<std::pair<std::string, Kind>> keys;
    for (int i = 0; i < 50; ++i) {
        const Kind kind = mix[i % 12];
        std::string key = keyNames[i];
        map->addVariable(key, makeVariable(kind), "benchmark parameter");
        // The key is moved only after addVariable() has used it.
        keys.emplace_back(std::move(key), kind);
    }
    int64_t frame = 0;
    for (auto _ : state) {
        const float time = frameTime(frame++);
        float sum = 0;
        for (const auto& [key, kind] : keys) {
            switch (kind) {
            case Kind::IntegerStepped:
            case Kind::Enum: {
                // The Value objects are made anew for each read, so their construction counts
                // towards the time per variable.
                Core::IntegerValue value;
                map->evaluate(key, time, &value);
                sum += float(value.getValue());
                break;
            }
            case Kind::String: {
                Core::StringValue value;
                map->evaluate(key, time, &value);
                // Only the length joins the sum, 7 for "texture".
                sum += float(value.getValue().size());
                break;
            }
            case Kind::Colour: {
                Core::Vector4Value value;
                map->evaluate(key, time, &value);
                sum += value.getValue().w;
                break;
            }
            case Kind::Position: {
                Core::Vector3Value value;
                map->evaluate(key, time, &value);
                sum += value.getValue().y;
                break;
            }
            // Takes the seven float kinds, whatever envelope or function they carry.
            default: {
                Core::FloatValue value;
                map->evaluate(key, time, &value);
                sum += value.getValue();
            }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["per_variable"] = perItem(int(keys.size()));
}
BENCHMARK(BM_VariableMap50);

// ---- one variable of each costly kind at its limit, against its counted cost

enum class Costly { Sine, FftNoHistory, FftLongestHistory, LongExpression, ManyKeys, Bezier2DKeys, LongText };

// Returns a FloatVariable for all kinds but LongText, which returns a StringVariable.
// BM_EvaluationCost relies on that split when it chooses the Value to evaluate into.
Core::Ref<Core::Variable> costlyVariable(Costly kind)
{
    Core::Ref<Core::FloatVariable> v(new Core::FloatVariable);
    switch (kind) {
    case Costly::Sine: v->setFunction(sine()); break;
    case Costly::FftNoHistory:
    case Costly::FftLongestHistory: {
        Core::Ref<Math::FFTFunction> fft(new Math::FFTFunction);
        fft->setBand(4);
        // The two FFT rows differ only in history length, so the gap between them is the cost of
        // the history.
        fft->setHistoryLength(kind == Costly::FftLongestHistory ? Math::FFTFunction::maxHistoryLength : 0);
        v->setFunction(fft);
        break;
    }
    case Costly::LongExpression: {
        std::string text = "time";
        // The text starts "time * sin(time + 0) + fft(1) + fft(2) * sin(time + 3)" and goes on to
        // 334 sines and 666 fft calls. The remainder keeps the fft argument within 0 to 511: i =
        // 514 gives fft(2).
        for (int i = 0; i < 1000; ++i)
            text += i % 3 == 0 ? " * sin(time + " + std::to_string(i) + ")" : " + fft(" + std::to_string(i % 512) + ")";
        v->setFunction(expression(text.c_str()));
        break;
    }
    case Costly::ManyKeys: v->setEnvelope(curve(1 << 16, Math::Envelope::KeyShape::Linear)); break;
    case Costly::Bezier2DKeys: {
        // Handles that make the time curve nearly flat: the bisection runs its every step.
        Core::Ref<Math::Envelope> envelope(new Math::Envelope);
        // Keys stand 1 apart with handles a million long, their signs the reverse of those in
        // curve().
        for (int k = 0; k < 4; ++k)
            envelope->insertKey(Math::Envelope::makeKey(Math::Envelope::KeyShape::Bezier2D, float(k % 2), float(k),
                                                        0, 0, 0, 1e6f, 0, -1e6f, 0));
        v->setEnvelope(envelope);
        break;
    }
    case Costly::LongText: {
        Core::Ref<Core::StringVariable> text(new Core::StringVariable);
        text->setValue(std::string(1 << 16, 'x'));
        return text;
    }
    }
    return v;
}

void BM_EvaluationCost(benchmark::State& state)
{
    SelReference::fillSpectrum();
    const Core::Ref<Core::Variable> variable = costlyVariable(Costly(state.range(0)));
    const bool text = Costly(state.range(0)) == Costly::LongText;
    Core::FloatValue number;
    Core::StringValue words;
    int64_t frame = 0;
    for (auto _ : state) {
        // The cast gives both branches of the conditional the common type Core::Value*.
        variable->evaluate(frameTime(frame++), text ? static_cast<Core::Value*>(&words) : &number);
        benchmark::DoNotOptimize(number);
        benchmark::DoNotOptimize(words);
    }
    const double updates = variable->evaluationCost().updates;
    state.counters["updates"] = updates;
    // The factor 1e-9 makes the inverted rate read in nanoseconds: 2 us an iteration over 1,000
    // updates is 2e-6 / (1e-9 * 1000) = 2.
    state.counters["ns_per_update"] = benchmark::Counter(
        1e-9 * updates, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Reading a table of `range(0)` float variables, each with a spectrum function of the
// longest history (256 KB): 2,048 fill the memory budget and load; 20,000 are refused at
// the 2,049th, before its history is taken. The time is one read (and, for the refused
// one, the unwinding).
void BM_SpectrumHistoriesRead(benchmark::State& state)
{
    Core::ClassRegistry::instance().registerCoreClasses();
    Math::registerClasses();
    std::string bytes;
    {
        // All the variables share this one function while the table is written, so building even
        // 20,000 of them takes a single history. The enclosing block frees it and the map before
        // the timed reads; only the bytes remain.
        Core::Ref<Math::FFTFunction> longest(new Math::FFTFunction);
        longest->setHistoryLength(Math::FFTFunction::maxHistoryLength);
        Core::VariableMap map;
        for (int64_t i = 0; i < state.range(0); ++i) {
            Core::Ref<Core::FloatVariable> v(new Core::FloatVariable);
            v->setFunction(longest);
            map.addVariable("Level" + std::to_string(i), v, "");
        }
        std::ostringstream out;
        map.write(out);
        bytes = out.str();
    }
    bool refused = false;
    double heldBytes = 0;
    for (auto _ : state) {
        // Each read starts from an empty account, so what an earlier iteration charged cannot
        // bring the refusal forward.
        Core::MemoryBudget::reset();
        Core::VariableMap map;
        std::istringstream in(bytes);
        try {
            map.read(in);
        } catch (const std::runtime_error&) {
            // Only a runtime_error counts as a refusal; another kind of exception would end the
            // benchmark.
            refused = true;
        }
        // Taken while `map` is still alive, so it includes what the table holds. For 2,048
        // variables the histories alone come to 2,048 * 256 KB = 512 MB.
        heldBytes = std::max(heldBytes, Core::MemoryBudget::held());
        benchmark::DoNotOptimize(map);
    }
    state.counters["refused"] = refused;
    state.counters["held_MB"] = heldBytes / (1024 * 1024); // the account after the read
}
BENCHMARK(BM_SpectrumHistoriesRead)->Arg(2048)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Runs every value from Sine to LongText, so a new kind must stand between these two in the enum
// to get a row.
BENCHMARK(BM_EvaluationCost)
    ->ArgName("kind")
    ->DenseRange(int(Costly::Sine), int(Costly::LongText));

} // namespace
