// A scene counts one evaluation of every controller's parameters, and a pipe counts its
// path once per ring at what one evaluation of the path costs: a pipe of 100,000 rings
// whose path components are spectrum functions of the longest history does not load.
#include "Core/budget/FrameBudget.h"
#include "Core/sel/SEL.h"
#include "Core/stream/ClassRegistry.h"
#include "Math/FFTFunction.h"
#include "SG/scene/Scene.h"
#include "SG/support/LibraryFixture.h"
#include "SG/support/PipeFixtures.h"
#include "SG/support/StreamFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using Core::Ref;

Ref<Core::Function> longestSpectrum()
{
    Ref<Math::FFTFunction> fft(new Math::FFTFunction);
    fft->setHistoryLength(Math::FFTFunction::maxHistoryLength);
    return fft;
}

// A pipe of `rings` rings (8 sides) whose path has a spectrum function on every component.
Ref<SG::Pipe> spectrumPipe(int rings)
{
    Ref<SG::Pipe> pipe = PipeFixtures::pipe(0, float(rings - 1) / 100, 100, 8);
    const Ref<Core::Vector3Variable> path = PipeFixtures::positionOf(PipeFixtures::transformOf(pipe));
    for (int i = 0; i < 3; ++i)
        path->setFunction(i, longestSpectrum());
    return pipe;
}

Ref<SG::Scene> sceneOf(const Ref<SG::Node>& root)
{
    Ref<SG::Scene> scene(new SG::Scene);
    scene->setName("paths");
    scene->setRoot(root);
    return scene;
}

Ref<SG::Scene> readBack(const Ref<SG::Scene>& scene)
{
    std::ostringstream out;
    Core::writeObject(out, scene);
    return SGFixtures::readFrame<SG::Scene>(out.str());
}

class ParameterCostTest : public SGTest::LibraryFixture {};

TEST_F(ParameterCostTest, SceneCountsEachControllerParameterOnce)
{
    Ref<SG::Pipe> pipe = PipeFixtures::pipe(0, 1, 10, 8);
    const double plain = sceneOf(pipe)->frameCost().updates;
    const Ref<SG::TransformController> transform = PipeFixtures::transformOf(pipe);
    const Ref<Core::Vector3Variable> rotation = Core::refCast<Core::Vector3Variable>(transform->findVariable("Rotation"));
    const double before = rotation->evaluationCost().updates;
    rotation->setFunction(1, longestSpectrum());
    EXPECT_EQ(sceneOf(pipe)->frameCost().updates - plain, rotation->evaluationCost().updates - before);
    EXPECT_EQ(sceneOf(pipe)->frameCost().bytes - sceneOf(PipeFixtures::pipe(0, 1, 10, 8))->frameCost().bytes,
              Math::FFTFunction::maxHistoryLength * sizeof(float));
}

TEST_F(ParameterCostTest, PipeCountsItsPathAtEveryRing)
{
    for (int rings : {2, 101, 1000}) {
        // A plain path costs one update an evaluation: the plain pipe's count is its evaluations.
        const double evaluations = PipeFixtures::pipe(0, float(rings - 1) / 100, 100, 8)->frameCost().updates;
        EXPECT_GE(evaluations, rings);
        const Ref<SG::Pipe> pipe = spectrumPipe(rings);
        const double path = PipeFixtures::positionOf(PipeFixtures::transformOf(pipe))->evaluationCost().updates;
        EXPECT_GT(path, 3 * 4096) << "three histories of 65536 samples";
        EXPECT_EQ(pipe->frameCost().updates, evaluations * path) << rings << " rings";
    }
}

// 100 rings of such a path load; 100,000 are refused, naming the updates.
TEST_F(ParameterCostTest, PipeOfSpectrumPathIsRefusedPastTheUpdateBudget)
{
    EXPECT_NO_THROW(readBack(sceneOf(spectrumPipe(100))));
    const Ref<SG::Scene> huge = sceneOf(spectrumPipe(100000));
    const double updates = huge->frameCost().updates;
    ASSERT_GT(updates, Core::FrameBudget::updates());
    char message[160];
    std::snprintf(message, sizeof message, "scene \"paths\": a frame would make %.0f element updates, over the budget of %.0f",
                  updates, Core::FrameBudget::updates());
    try {
        readBack(huge);
        FAIL() << "the pipe loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

} // namespace
