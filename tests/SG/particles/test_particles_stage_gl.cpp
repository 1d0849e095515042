// The show's particles stage draws its particle systems: a frame a second and a half in
// differs clearly from the same frame without them (the floor, lights and camera stay).
#include "SG/support/StageGLTest.h"

#include "SG/particles/Particles.h"

namespace {

class ParticlesStage : public StageGLTest {};

TEST_F(ParticlesStage, TheSystemsShow)
{
    loadStage("particles");
    ASSERT_TRUE(scene);
    const std::vector<uint8_t> with = frameAt(1.5f);
    for (const char* name : {"particles water", "particles fire", "particles dice"}) {
        const auto system = Core::refCast<SG::Particles>(scene->getRoot()->findNode(name));
        ASSERT_TRUE(system) << name;
        EXPECT_GT(system->getParticles().size(), 0u) << name;
    }
    removeNodes({"particles water", "particles fire", "particles dice"});
    const std::vector<uint8_t> without = frameAt(1.5f);
    EXPECT_GT(differingPixels(with, without), size_t(640 * 480 / 100));
    EXPECT_EQ(glError(), 0u);
}

} // namespace
