// A muparser that reads SEL's names (time, pi, e, fft, floor, ceil, deg, rad and %),
// to compare SEL against in tests and benchmarks.
#pragma once

#include "Core/SelFormulas.h"
#include "Core/Spectrum.h"

#include <muParser.h>

#include <cmath>

namespace SelReference {

inline double fft(double x)
{
    const double band = std::floor(x + 0.5);
    return band >= 0 && band < Core::spectrumSize ? Core::musicGetSpectrum()[int(band)] : 0.0;
}
inline double floorOf(double x) { return std::floor(x); }
inline double ceilOf(double x) { return std::ceil(x); }
inline double deg(double x) { return x * 57.2957763671875; }
inline double rad(double x) { return x * 0.01745329238474369; }
inline double mod(double a, double b) { return std::fmod(a, b); }

inline void setUp(mu::Parser& parser, double* time)
{
    parser.DefineVar("time", time);
    parser.DefineConst("pi", 3.1415927);
    parser.DefineConst("e", 2.7182817);
    parser.DefineFun("fft", fft, false);
    parser.DefineFun("floor", floorOf);
    parser.DefineFun("ceil", ceilOf);
    parser.DefineFun("deg", deg);
    parser.DefineFun("rad", rad);
    parser.DefineOprt("%", mod, mu::prMUL_DIV, mu::oaLEFT);
}

// A spectrum with a distinct value in each band, falling with the band.
inline void fillSpectrum()
{
    float* spectrum = Core::musicGetSpectrum();
    for (int i = 0; i < Core::spectrumSize; ++i)
        spectrum[i] = 1.0f / float(i + 2) + 0.001f * float(i % 7);
}

} // namespace SelReference
