/*
 * Turns nine text arguments into an LWO2 terrain object. The numbers are parsed first, then the
 * image is loaded, so a bad number is reported without touching the file. The terrain then takes
 * its settings, picks detail levels for the eye, builds indices and exports them. Helpers report
 * failure by throwing std::runtime_error, which terrainToLwo turns into one line on the stream and
 * a return of 1.
 */
#include "terrain/TerrainToLwo.h"

#include "Img/Image2D.h"
#include "Img/ImageLibrary.h"
#include "Img/ImageResource.h"
#include "Img/PixelFormat.h"
#include "Math/Matrix4.h"
#include "SG/geometry/Terrain.h"
#include "Vis/Frustum.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace TerrainTool {

namespace {

const char* const kUsage = "usage: terrain_to_lwo <height image> <patch size> <scale x> <scale y> <scale z> "
                           "<eye x> <eye y> <eye z> <output.lwo>";

float number(const std::string& text, const char* what)
{
    // Counts the characters stof consumed, so trailing text is refused: "12px" gives 2 against a
    // size of 4.
    size_t used = 0;
    float value = 0;
    try {
        value = std::stof(text, &used);
    } catch (const std::exception&) {
        // stof throws logic_error types, which the runtime_error handler in terrainToLwo would not
        // catch. Zero sends them to the throw below, and also rejects empty text, whose size is 0
        // too.
        used = 0;
    }
    if (used == 0 || used != text.size() || !std::isfinite(value))
        throw std::runtime_error(std::string(what) + ": \"" + text + "\" is not a finite number");
    return value;
}

int32_t patchSize(const std::string& text)
{
    const float value = number(text, "patch size");
    // The range is tested before the cast, since converting a float that int32_t cannot hold is
    // undefined. The message spells out the limit, so keep it in step with kMaxGridSize.
    if (value != std::floor(value) || value < 2 || value > SG::Terrain::kMaxGridSize)
        throw std::runtime_error("patch size: " + text + " is not a whole number from 2 to 4097");
    return static_cast<int32_t>(value);
}

Core::Ref<Img::Image2D> loadHeightMap(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(path + ": cannot open the file");
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // setData is given a 32-bit size; a file of 4294967296 bytes would be cast to 0.
    if (bytes.size() > UINT32_MAX)
        throw std::runtime_error(path + ": the file is too large");
    Core::Ref<Img::ImageResource> resource(new Img::ImageResource);
    resource->setName(path);
    resource->setData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    Core::Ref<Img::Image2D> image;
    try {
        image = Core::refCast<Img::Image2D>(Img::ImageLibrary::instance().load2DFromResource(resource, Img::RGB));
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
    if (!image)
        throw std::runtime_error(path + ": not an image the loaders read");
    const int32_t width = image->getWidth();
    if (width < 2 || width > SG::Terrain::kMaxGridSize)
        throw std::runtime_error(path + ": " + std::to_string(width) + " pixels wide; a height map is 2 to 4097");
    return image;
}

} // namespace

int terrainToLwo(const std::vector<std::string>& args, std::ostream& errors)
{
    if (args.size() != 9) {
        errors << kUsage << "\n";
        return 1;
    }
    try {
        const int32_t size = patchSize(args[1]);
        // Argument evaluation order is unspecified, so with two bad scales either may be the one
        // reported.
        const Math::Vector3 scale(number(args[2], "scale x"), number(args[3], "scale y"), number(args[4], "scale z"));
        const Math::Vector3 eye(number(args[5], "eye x"), number(args[6], "eye y"), number(args[7], "eye z"));
        const Core::Ref<Img::Image2D> image = loadHeightMap(args[0]);

        Core::Ref<SG::Terrain> terrain(new SG::Terrain);
        terrain->setPatchSize(size);
        terrain->setScale(scale);
        terrain->setHeightMap(image);
        Math::Matrix4 identity;
        terrain->selectLOD(Vis::Frustum(), eye, Math::Matrix4::identity(identity)); // every patch in view
        terrain->buildIndices();
        // Tested before exporting, so an empty mesh ends in an error and exportLWO is not called.
        if (terrain->getIndices().empty())
            throw std::runtime_error(args[0] + ": no triangles (the map is narrower than the patch size)");
        if (terrain->exportLWO(args[8]) != 0)
            throw std::runtime_error(args[8] + ": cannot write the object file");
    } catch (const std::runtime_error& e) {
        errors << "terrain_to_lwo: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace TerrainTool
