// The terrain stage: a low flight over a landscape of rolling hills, made from a grey height
// picture and coloured by a map painted from the same heights (grass in the valleys, rock
// on the slopes, snow on the tops), lit by a low warm sun.
#include "show/stages/Stages.h"

#include "show/TrackParts.h"
#include "show/stages/StageParts.h"

#include "Core/variables/EnumVariable.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/VectorVariable.h"
#include "Img/Image2D.h"
#include "Img/PixelFormat.h"
#include "Rend/states/MaterialState.h"
#include "Rend/states/TextureState.h"
#include "SG/core/TransformController.h"
#include "SG/geometry/Terrain.h"
#include "SG/geometry/TerrainController.h"
#include "SG/light/DirectionalLight.h"

#include <algorithm>

namespace Show {

namespace {

constexpr int kMapSize = 257;
const char* const kHeightImage = "terrain_hills.png";
const char* const kColourImage = "terrain_colours.png";

Rgba mix(Rgba a, Rgba b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    auto channel = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x + (y - x) * t); };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), 255};
}

// Grass below, rock above, snow on the highest tops, by the height's grey level.
Picture colourMap(const Picture& heights)
{
    const Rgba valley{58, 120, 44}, meadow{150, 180, 70}, rock{150, 118, 84}, snow{245, 245, 250};
    Picture colours(heights.width, heights.height);
    for (int y = 0; y < heights.height; ++y) {
        for (int x = 0; x < heights.width; ++x) {
            const float h = heights.pixels[static_cast<size_t>(y) * heights.width + x].r / 255.0f;
            Rgba c = mix(valley, meadow, (h - 0.15f) / 0.3f);
            c = mix(c, rock, (h - 0.5f) / 0.15f);
            colours.at(x, y) = mix(c, snow, (h - 0.72f) / 0.08f);
        }
    }
    return colours;
}

// The height picture as the RGB image the player loads it as (the blue byte is the level).
Core::Ref<Img::Image2D> heightImage(const Picture& heights)
{
    Core::Ref<Img::Image2D> image(new Img::Image2D);
    image->setName(kHeightImage);
    image->create(heights.width, heights.height, Img::RGB);
    for (int y = 0; y < heights.height; ++y)
        for (int x = 0; x < heights.width; ++x)
            image->setPixel(x, y, heights.pixels[static_cast<size_t>(y) * heights.width + x].r);
    return image;
}

Core::Ref<Rend::Shader> groundShader()
{
    Core::Ref<Rend::Shader> shader(new Rend::Shader("terrain ground"));
    Core::Ref<Rend::MaterialState> material(new Rend::MaterialState);
    material->setAmbient({0.55f, 0.55f, 0.6f, 1});
    material->setDiffuse({1, 1, 1, 1});
    shader->addState(material);
    Core::Ref<Rend::TextureState> colours(new Rend::TextureState);
    colours->setEnabled(true);
    colours->setTexture(ShowWriter::imageTexture(kColourImage));
    shader->addState(colours);
    return shader;
}

Core::Ref<SG::Terrain> landscape(const Core::Ref<Rend::Shader>& shader, const Picture& heights)
{
    auto terrain = named<SG::Terrain>("terrain land");
    const Math::Vector3 scale(1, 0.2f, 1);
    terrain->setPatchSize(17);
    terrain->setScale(scale);
    terrain->setShader(shader);
    terrain->setHeightMap(heightImage(heights));

    Core::Ref<SG::TerrainController> controller(new SG::TerrainController);
    variable<Core::Vector3Variable>(*controller, "Scale")->setValue(scale);
    variable<Core::EnumVariable>(*controller, "PatchSize")->setValue(17);
    variable<Core::FloatVariable>(*controller, "Movement Delta")->setValue(2);
    variable<Core::FloatVariable>(*controller, "Rotation Delta")->setValue(0.03f);
    terrain->addController(controller);
    return terrain;
}

// Gliding north over the hills, drifting east and turning gently, looking ahead and down.
Core::Ref<SG::PerspectiveCamera> flyingCamera()
{
    auto camera = named<SG::PerspectiveCamera>("terrain camera");
    camera->setFieldOfView(60);
    camera->setNear(0.5f);
    camera->setFar(400);
    Core::Ref<SG::TransformController> transform(new SG::TransformController);
    auto position = variable<Core::Vector3Variable>(*transform, "Position");
    position->setFunction(0, expression("time * 9 - 30"));
    position->setFunction(1, expression("68 - time * 4"));
    position->setFunction(2, expression("95 - time * 34"));
    auto rotation = variable<Core::Vector3Variable>(*transform, "Rotation");
    rotation->setFunction(0, expression("0.35 - time * 0.12"));
    rotation->setFunction(1, expression("0.55 - time * 0.04"));
    camera->addController(transform);
    return camera;
}

} // namespace

Core::Ref<SG::Scene> makeTerrainStage(StageKit& kit)
{
    const Picture heights = hills(kMapSize, kMapSize);
    kit.writer.addImage(kHeightImage, heights);
    kit.writer.addImage(kColourImage, colourMap(heights));
    const Core::Ref<Rend::Shader> shader = groundShader();
    kit.writer.addShader(shader);

    Core::Ref<SG::Scene> scene = emptyScene("terrain");
    SG::Node& root = *scene->getRoot();
    auto sun = sunLight("terrain sun", {-80, 70, -30}, {1.0f, 0.88f, 0.7f, 1});
    sun->setPosition({-80, 70, -30});
    sun->setAmbient({0.42f, 0.44f, 0.52f, 1});
    root.addChild(sun);
    root.addChild(landscape(shader, heights));
    auto camera = flyingCamera();
    root.addChild(camera);
    scene->addCameraKey(0, camera);
    return scene;
}

} // namespace Show
