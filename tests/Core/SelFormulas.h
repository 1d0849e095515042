// Twenty realistic parameter formulas written in SEL and, with the same meaning, for
// muparser (the reference in tests and benchmarks only). SEL groups every operator
// level to the right and writes conditions as if/then/else, so the muparser texts use
// ?: and the SEL texts parenthesise where the grouping would differ. The muparser side
// is set up by SelMuparser.h.
#pragma once

#include <ostream>

namespace SelReference {

struct Formula {
    const char* name;
    const char* sel;
    const char* muparser;
    friend void PrintTo(const Formula& c, std::ostream* os) { *os << c.name; }
};

inline const Formula formulas[] = {
    {"Sine", "sin(time)", "sin(time)"},
    {"PulseOnePerSecond", "sin(time * 2 * pi) * 0.5 + 0.5", "sin(time*2*pi)*0.5+0.5"},
    {"AbsSine", "abs(sin(time * 3))", "abs(sin(time*3))"},
    {"Switch", "if time <= 2 then 1 else 0 endif", "time <= 2 ? 1 : 0"},
    {"Band", "fft(3) * 4", "fft(3)*4"},
    {"BassMean", "(fft(1) + fft(2) + fft(3)) / 3", "(fft(1)+fft(2)+fft(3))/3"},
    {"DampedWave", "exp(0 - time) * cos(time * 10)", "exp(0-time)*cos(time*10)"},
    {"SqrtRamp", "sqrt(time) * 10", "sqrt(time)*10"},
    {"Quantised", "floor(time * 4) / 4", "floor(time*4)/4"},
    {"Modulo", "time % 2", "time % 2"},
    {"DegreesOfAtan", "deg(atan(time))", "deg(atan(time))"},
    {"Radians", "rad(45) * time", "rad(45)*time"},
    {"Wobble", "1 + 0.5 * sin(time * 6.2831855)", "1+0.5*sin(time*6.2831855)"},
    {"Parabola", "((time - 3) ^ 2) * 0.25", "((time-3)^2)*0.25"},
    {"LogRamp", "log(time + 1)", "log(time+1)"},
    {"Fraction", "ceil(time) - time", "ceil(time)-time"},
    {"BeatChoice", "if fft(0) <= 0.5 then sin(time) else cos(time) endif", "fft(0) <= 0.5 ? sin(time) : cos(time)"},
    {"Trig", "tan(time * 0.1) + asin(0.5) + acos(0.5)", "tan(time*0.1)+asin(0.5)+acos(0.5)"},
    {"Gate", "((time * 0.5) <= 1) * 10", "((time*0.5) <= 1)*10"},
    {"Decay", "e ^ (0 - time * 0.5)", "e^(0-time*0.5)"},
};

} // namespace SelReference
