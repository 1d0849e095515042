// ParameterCostSeeds: the scene fuzzer's seed of a pipe whose path components are spectrum
// functions of the longest history, one ring more than the update budget takes (its path
// is evaluated once a ring), refused as it is read.
#pragma once

#include "AnimationBudgetSeeds.h"
#include "Core/FuzzSeeds.h"
#include "SG/support/AnimationBudgetScenes.h"
#include "SG/support/PipeFixtures.h"

#include "Math/FFTFunction.h"

#include <string>

namespace ParameterCostSeeds {

// A scene of one pipe of samples + 1 rings whose path has a spectrum function on every axis.
inline Core::Ref<SG::Scene> spectrumPipe(int samples)
{
    Core::Ref<SG::Pipe> pipe = PipeFixtures::pipe(0, float(samples) / 100, 100, 8);
    const Core::Ref<Core::Vector3Variable> path = PipeFixtures::positionOf(PipeFixtures::transformOf(pipe));
    for (int i = 0; i < 3; ++i) {
        Core::Ref<Math::FFTFunction> fft(new Math::FFTFunction);
        fft->setHistoryLength(Math::FFTFunction::maxHistoryLength);
        path->setFunction(i, fft);
    }
    return AnimationBudget::sceneOf("spectrum pipe", pipe);
}

// "over-budget-spectrum-pipe", a bare scene resource after the selector byte.
inline void write(const std::string& folder, char resourcePath)
{
    const AnimationBudget::Make make = spectrumPipe;
    FuzzSeeds::writeSeed(folder, "over-budget-spectrum-pipe", resourcePath,
                         AnimationBudgetSeeds::resourceOf(make(AnimationBudget::largestWithinBudget(make) + 1)));
}

} // namespace ParameterCostSeeds
