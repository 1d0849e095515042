// The image library (loader choice by extension, naming, lookup, cube-map texts) and the
// image resource read from a container written by our own writer.
#include "Core/stream/ClassRegistry.h"
#include "Core/container/PPCFormat.h"
#include "Core/container/Property.h"
#include "Core/container/ResourceReader.h"
#include "DDSWriter.h"
#include "Img/Image1D.h"
#include "Img/Image2D.h"
#include "Img/Image3D.h"
#include "Img/ImageCubeMap.h"
#include "Img/ImageLibrary.h"
#include "Img/ImageResource.h"
#include "Img/PixelFormat.h"
#include "JPEGWriter.h"
#include "PNGWriter.h"
#include "TestResource.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <png.h>

#include <sstream>
#include <string>
#include <stdexcept>
#include <typeinfo>

using namespace Img;
using ImgTest::makeResource;

namespace {

// Runs the image library from encoded bytes to finished images: a resource's name picks the
// loader, the decoded image joins the library, and later lookups find it by name or alias. Cube
// maps are built from texts that refer to images already in the library, and reading a container
// of image resources fills the library as a side effect. The library and the class registry are
// process-wide singletons, so the fixture registers the core classes before each test and destroys
// both afterwards. The library has to be created before image resources are read, because creating
// it registers their class.
class Library : public testing::Test {
protected:
    void SetUp() override { Core::ClassRegistry::instance().registerCoreClasses(); }
    void TearDown() override
    {
        // Dropping both instances keeps one test's images and registrations from being seen by the
        // next.
        ImageLibrary::destroyInstance();
        Core::ClassRegistry::destroyInstance();
    }
    // instance() builds a fresh library on first use and again after destroyInstance, so tests
    // call this each time rather than hold a reference across a destroy.
    ImageLibrary& library() { return ImageLibrary::instance(); }
};

// An 8-bit RGB picture. The small default size serves the tests in which only success or failure
// of loading counts.
std::vector<uint8_t> pngBytes(uint32_t width = 4, uint32_t height = 3)
{
    return ImgTest::encodePNG(ImgTest::makePNGPicture(width, height, PNG_COLOR_TYPE_RGB, 8));
}

// --- loader choice ---

struct ExtensionCase {
    const char* name;
    const char* fileName;
    int loader; // index in the library's list (JPEG, PNG, TARGA, TIFF, DDS), -1 for none
    friend void PrintTo(const ExtensionCase& c, std::ostream* os) { *os << c.name; }
};

// Takes the parameter interface separately, because the fixture already derives from testing::Test
// through Library.
class LibraryExtensions : public Library, public testing::WithParamInterface<ExtensionCase> {};

TEST_P(LibraryExtensions, FirstLoaderClaimingTheLastExtension)
{
    int claimed = -1;
    const auto& loaders = library().getLoaders();
    // Stops at the first claim, so the order of the list decides if two loaders accept the same
    // name.
    for (size_t i = 0; i < loaders.size() && claimed < 0; ++i)
        if (loaders[i]->handlesExtension(GetParam().fileName))
            claimed = int(i);
    EXPECT_EQ(claimed, GetParam().loader);
}

// Extensions match in all lower or all upper case, but not mixed. Only the text after the last dot
// counts: a.tar.png is a PNG, while the extension of a.png:PNG is png:PNG, two valid spellings
// joined, which must match neither.
INSTANTIATE_TEST_SUITE_P(Names, LibraryExtensions,
                         testing::Values(ExtensionCase{"dds", "a.dds", 4}, ExtensionCase{"DDS", "a.DDS", 4},
                                         ExtensionCase{"MixedCaseDds", "a.Dds", -1}, ExtensionCase{"jpg", "a.jpg", 0},
                                         ExtensionCase{"JPG", "a.JPG", 0}, ExtensionCase{"jpeg", "a.jpeg", 0},
                                         ExtensionCase{"JPEG", "a.JPEG", 0}, ExtensionCase{"tarPng", "a.tar.png", 1},
                                         ExtensionCase{"PNG", "dir.x/a.PNG", 1}, ExtensionCase{"tga", "a.tga", 2},
                                         ExtensionCase{"TIFF", "a.TIFF", 3}, ExtensionCase{"tif", "a.tif", -1},
                                         ExtensionCase{"NoDot", "png", -1}, ExtensionCase{"EndsInDot", "a.", -1},
                                         ExtensionCase{"OnlyExtension", ".png", 1},
                                         ExtensionCase{"DotInsideExtensionList", "a.png:PNG", -1}),
                         ImgTest::CaseName());

TEST_F(Library, LoadsNamesAndKeepsTheImage)
{
    const Core::Ref<Image> image = library().load2DFromResource(makeResource("pic.png", pngBytes()), RGB);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getName(), "pic.png");
    // Loading directly from a resource sets only the name; the alias stays empty until someone
    // sets it.
    EXPECT_TRUE(image->getAlias().empty());
    EXPECT_TRUE(library().containsImage(image));
    EXPECT_EQ(library().findImage("pic.png"), image);

    const Core::Ref<Image> row = library().load1DFromResource(makeResource("row.png", pngBytes()), RGBA);
    // The same two-dimensional picture becomes an Image1D when asked for as 1D: the caller chooses
    // the kind, not the file.
    EXPECT_TRUE(ImgTest::hasExactType<Image1D>(row));
    // A PNG cannot give a volume. The result is null rather than an exception, and nothing is
    // added, so the count below stays at 2.
    EXPECT_FALSE(library().load3DFromResource(makeResource("vol.png", pngBytes()), RGB));
    EXPECT_EQ(library().getImages().size(), 2u);
}

TEST_F(Library, ClaimedNamesReachNoOtherLoader)
{
    // The bytes are a valid PNG every time. Only the name is wrong, which shows that loaders are
    // chosen by extension and the content is not tried with another one.
    for (const char* name : {"pic.tga", "pic.TIFF", "pic", "pic.gif"})
        EXPECT_FALSE(library().load2DFromResource(makeResource(name, pngBytes()), RGB)) << name;
    // Here the name is right and the content is not: the PNG loader fails with null and no
    // half-read image stays behind.
    EXPECT_FALSE(library().load2DFromResource(makeResource("bad.png", std::string("not a picture")), RGB));
    EXPECT_TRUE(library().getImages().empty());
}

TEST_F(Library, FindsTheFirstImageByNameOrAlias)
{
    const Core::Ref<Image> first = library().load2DFromResource(makeResource("same.png", pngBytes()), RGB);
    // A repeated name is not an error and does not replace the first image. Both stay, and lookup
    // returns the one added earlier.
    const Core::Ref<Image> second = library().load2DFromResource(makeResource("same.png", pngBytes()), RGB);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(library().findImage("same.png"), first);

    // An earlier image found by its alias wins over a later one found by its name.
    first->setAlias("alias-name");
    const Core::Ref<Image> named(new Image2D());
    named->setName("alias-name");
    library().addImage(named);
    EXPECT_EQ(library().findImage("alias-name"), first);
    // Lookup is case-sensitive.
    EXPECT_FALSE(library().findImage("ALIAS-NAME"));

    // The local reference keeps the image alive, so the test can still ask whether the library
    // contains it. Both lookups then move on to the later matches that the first image was hiding.
    library().removeImage(first);
    EXPECT_FALSE(library().containsImage(first));
    EXPECT_EQ(library().findImage("same.png"), second);
    EXPECT_EQ(library().findImage("alias-name"), named);
}

TEST_F(Library, ReaderFormsFetchByName)
{
    Core::Ref<Core::PPCFormat> container(new Core::PPCFormat());
    container->add(makeResource("pic.png", pngBytes()));
    Core::ResourceReaderPPC reader(container);
    EXPECT_TRUE(library().load2D(reader, "pic.png", RGB));
    // A name the reader does not have gives null, for pictures and cube maps alike, rather than an
    // exception.
    EXPECT_FALSE(library().load2D(reader, "missing.png", RGB));
    EXPECT_FALSE(library().loadCubeMap(reader, "missing.cube"));
}

TEST_F(Library, DestroyInstanceStartsAnEmptyLibrary)
{
    // The returned reference is dropped at once, so the library is the only holder the test
    // leaves.
    library().load2DFromResource(makeResource("pic.png", pngBytes()), RGB);
    ImageLibrary::destroyInstance();
    EXPECT_TRUE(library().getImages().empty());
    // The loaders belong to the instance and are set up again with the new one.
    EXPECT_EQ(library().getLoaders().size(), 5u);
}

// --- cube maps ---

class CubeMapText : public Library {
protected:
    void SetUp() override
    {
        // Must come first, so that the core classes are registered before addFace creates the
        // library.
        Library::SetUp();
        for (int i = 0; i < 6; ++i)
            addFace("f" + std::to_string(i), 8, 8, RGB);
    }
    // Puts a blank image straight into the library, without a loader, since cube-map texts find
    // their faces by lookup. The returned reference shares the image with the library.
    Core::Ref<Image2D> addFace(const std::string& name, int32_t width, int32_t height, int32_t format)
    {
        Core::Ref<Image2D> face(new Image2D());
        face->create(width, height, format);
        face->setName(name);
        library().addImage(face);
        return face;
    }
    Core::Ref<Image> load(const std::string& text)
    {
        return library().loadCubeMapFromResource(makeResource("sky.cube", text));
    }
    // Builds one line per face: posx with f0 becomes posx ("f0") followed by a carriage return and
    // a line feed, so the parser also has to cope with Windows line ends.
    static std::string entries(const std::vector<std::pair<std::string, std::string>>& faces)
    {
        std::string text;
        for (const auto& [token, name] : faces)
            text += token + " (\"" + name + "\")\r\n";
        return text;
    }
    // Tokens in face order: posx is face 0 and negz is face 5, which lets the tests compare face i
    // with image "f" + i.
    static std::string standardText()
    {
        return entries({{"posx", "f0"}, {"negx", "f1"}, {"posy", "f2"}, {"negy", "f3"}, {"posz", "f4"}, {"negz", "f5"}});
    }
};

TEST_F(CubeMapText, SixEntriesBuildANamedCube)
{
    const auto cube = Core::refCast<ImageCubeMap>(load(standardText()));
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->getName(), "sky.cube");
    // Unlike a directly loaded picture, a cube map gets its own name as alias too.
    EXPECT_EQ(cube->getAlias(), "sky.cube");
    EXPECT_EQ(cube->getFormat(), RGB);
    EXPECT_EQ(library().findImage("sky.cube"), Core::Ref<Image>(cube));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(cube->getFace(i), library().findImage("f" + std::to_string(i))) << i;
}

TEST_F(CubeMapText, TokensChooseTheFaceWhateverTheOrder)
{
    // The tokens run backwards while the images run forwards, so f0 must land in face 5 and f5 in
    // face 0. A parser that filled faces by position would swap them.
    const auto cube = Core::refCast<ImageCubeMap>(
        load(entries({{"negz", "f0"}, {"posz", "f1"}, {"negy", "f2"}, {"posy", "f3"}, {"negx", "f4"}, {"posx", "f5"}})));
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->getFace(5), library().findImage("f0"));
    EXPECT_EQ(cube->getFace(0), library().findImage("f5"));
}

TEST_F(CubeMapText, UnusableTextsGiveNoCube)
{
    const std::string text = standardText();
    // All of these give null, not an exception. The face named twice still has six entries, but
    // leaves negx without an image. The entry without quotes spoils the text although six good
    // entries follow it. The zero byte ends the text early, so only two of its six entries count.
    const std::pair<const char*, std::string> cases[] = {
        {"third image missing", entries({{"posx", "f0"}, {"negx", "f1"}, {"posy", "nope"}, {"negy", "f3"}, {"posz", "f4"}, {"negz", "f5"}})},
        {"five entries", entries({{"posx", "f0"}, {"negx", "f1"}, {"posy", "f2"}, {"negy", "f3"}, {"posz", "f4"}})},
        {"face named twice", entries({{"posx", "f0"}, {"posx", "f1"}, {"posy", "f2"}, {"negy", "f3"}, {"posz", "f4"}, {"negz", "f5"}})},
        {"entry without quotes", "posx (f0)\n" + text},
        {"zero byte after two entries", text.substr(0, text.find("posy")) + '\0' + text.substr(text.find("posy"))},
        {"empty", ""},
    };
    for (const auto& [what, body] : cases)
        EXPECT_FALSE(load(body)) << what;
    // A cube that could not be completed must not be added to the library either.
    EXPECT_EQ(library().getImages().size(), 6u) << "only the faces stay in the library";
}

TEST_F(CubeMapText, FacesOfMixedFormatsGiveNoCube)
{
    // Same size as the others, so ImageCubeMap::setFace would take it; the library itself has to
    // compare the formats and answer null.
    addFace("rgba", 8, 8, RGBA);
    EXPECT_FALSE(load(entries({{"posx", "f0"}, {"negx", "f1"}, {"posy", "f2"}, {"negy", "f3"}, {"posz", "f4"}, {"negz", "rgba"}})));
}

TEST_F(CubeMapText, BadTokensAndFacesThrow)
{
    addFace("small", 4, 4, RGB);
    // Never given a size or pixels: the cube map refuses it for its kind alone.
    Core::Ref<Image1D> row(new Image1D());
    row->setName("row");
    library().addImage(row);
    // None of these texts has six entries, yet they throw instead of giving null, so the error is
    // raised as the bad entry is handled, before completeness matters. posX also shows that tokens
    // are case-sensitive.
    const std::pair<std::string, std::string> cases[] = {
        {entries({{"posx", "f0"}, {"posX", "f1"}}), "Unknown CubeMap token: posX"},
        {entries({{"posx", "f0"}, {"negx", "small"}}), "CubeMap sides must have same size"},
        {entries({{"posx", "row"}}), "CubeMap can only use 2D images"},
    };
    for (const auto& [text, message] : cases) {
        try {
            load(text);
            // Reached only if load returns normally; a null result is not enough here.
            ADD_FAILURE() << "no error for " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
}

TEST_F(CubeMapText, TextWithoutZeroByteIsReadUpToTheDataSize)
{
    const std::string text = standardText();
    // Built by hand rather than with the load helper, so that the buffer is exactly as long as the
    // text.
    Core::Ref<Core::Resource> resource(new Core::Resource());
    resource->setName("exact.cube");
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[text.size()]); // no terminator after the text
    std::copy(text.begin(), text.end(), bytes.get());
    // The resource takes over the buffer. Its size is the only end mark, and a parser looking for
    // a zero byte would run past the allocation.
    resource->setData(std::move(bytes), uint32_t(text.size()));
    EXPECT_TRUE(library().loadCubeMapFromResource(resource));
}

// --- the image resource ---

TEST_F(Library, ImageResourceDefaults)
{
    Core::Ref<ImageResource> resource(new ImageResource());
    EXPECT_EQ(resource->getOrder(), 0);
    ASSERT_EQ(resource->getProperties().size(), 3u);
    EXPECT_EQ(resource->findPropertyAs<Core::StringProperty>("Type")->getValue(), "2D");
    EXPECT_EQ(resource->findPropertyAs<Core::IntegerProperty>("Format")->getValue(), 7);
    // The default alias is this literal text, not an empty string, so a resource whose alias was
    // not changed carries it into the library.
    EXPECT_EQ(resource->findPropertyAs<Core::StringProperty>("Alias")->getValue(), "alias-name");
    // Position matters as well as name: Type comes first and Alias last.
    EXPECT_EQ(resource->getProperties()[0]->getName(), "Type");
    EXPECT_EQ(resource->getProperties()[2]->getName(), "Alias");
}

// A new resource already has its three properties, so they are looked up and changed in place;
// adding them again would create duplicates.
Core::Ref<ImageResource> imageResource(const std::string& name, const std::vector<uint8_t>& bytes,
                                       const std::string& type, int32_t format, const std::string& alias)
{
    Core::Ref<ImageResource> resource(new ImageResource());
    resource->setName(name);
    resource->setData(bytes.data(), uint32_t(bytes.size()));
    resource->findPropertyAs<Core::StringProperty>("Type")->setValue(type);
    resource->findPropertyAs<Core::IntegerProperty>("Format")->setValue(format);
    resource->findPropertyAs<Core::StringProperty>("Alias")->setValue(alias);
    return resource;
}

// Copies by range, so zero bytes inside the text are kept.
std::vector<uint8_t> textBytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST_F(Library, ContainerReadFillsTheLibrary)
{
    library(); // registers "ImageResource"
    // The process id keeps test processes running side by side from overwriting each other's file.
    const std::string path = testing::TempDir() + "images-" + std::to_string(getpid()) + ".ppc";
    {
        Core::Ref<Core::PPCFormat> container(new Core::PPCFormat());
        std::vector<uint8_t> broken = pngBytes();
        // In a PNG, byte 20 is the top byte of the height in the IHDR chunk. Flipping it makes the
        // height absurd and breaks the chunk's checksum, while the signature stays valid.
        broken[20] ^= 0xFF;
        ImgTest::DDSFile volume = ImgTest::makeDDS(4, 4, "", 8, 64);
        // The depth and the volume flag turn the flat DDS description into a 3D picture.
        volume.depth = 4;
        volume.caps2 = ImgTest::ddsVolume;
        // Order matters: the faces come before sky.cube, because its text is resolved against
        // images already loaded. Four entries must give no image: ignored.tga holds PNG bytes,
        // flat.png asks a PNG for a volume, unknown.png spells its type 2d instead of 2D, and
        // broken.png is damaged. The cube names four faces by alias and two by name, so both kinds
        // of lookup are used.
        const std::vector<Core::Ref<ImageResource>> resources = {
            imageResource("photo.jpg", ImgTest::encodeJPEG(ImgTest::makeJPEGPicture(16, 8, 3)), "2D", RGB, "Photo"),
            imageResource("strip.png", pngBytes(5, 3), "1D", RGBA, "alias-name"),
            imageResource("volume.dds", ImgTest::encodeDDS(volume), "3D", RGB, "Fog"),
            imageResource("ignored.tga", pngBytes(), "2D", RGB, "x"),
            imageResource("flat.png", pngBytes(), "3D", RGB, "x"),
            imageResource("unknown.png", pngBytes(), "2d", RGB, "x"),
            imageResource("broken.png", broken, "2D", RGB, "x"),
            imageResource("after.png", pngBytes(), "2D", LUMINANCE, "After"),
            imageResource("f0.png", pngBytes(2, 2), "2D", RGB, "a0"),
            imageResource("f1.png", pngBytes(2, 2), "2D", RGB, "a1"),
            imageResource("f2.png", pngBytes(2, 2), "2D", RGB, "a2"),
            imageResource("f3.png", pngBytes(2, 2), "2D", RGB, "a3"),
            imageResource("f4.png", pngBytes(2, 2), "2D", RGB, "a4"),
            imageResource("f5.png", pngBytes(2, 2), "2D", RGB, "a5"),
            imageResource("sky.cube",
                          textBytes("posx (\"a0\")\nnegx (\"a1\")\nposy (\"a2\")\nnegy (\"a3\")\nposz (\"f4.png\")\n"
                                    "negz (\"f5.png\")\n"),
                          "CubeMap", DXT1, "Sky"),
        };
        for (const auto& resource : resources)
            container->add(resource);
        container->save(path);
    }
    ImageLibrary::destroyInstance(); // writing built nothing; start from an empty library
    ASSERT_TRUE(library().getImages().empty());

    Core::Ref<Core::PPCFormat> container(new Core::PPCFormat());
    // No load function is called: reading each image resource decodes it and adds the image to the
    // library.
    container->load(path);
    // The refused pictures still count as entries; only their images are missing.
    EXPECT_EQ(container->getEntries().size(), 15u);

    std::vector<std::string> names;
    for (const auto& image : library().getImages())
        names.push_back(image->getName());
    // 15 entries less the 4 refused ones leave 11 images, in container order. after.png shows that
    // reading goes on past the broken picture.
    EXPECT_EQ(names, (std::vector<std::string>{"photo.jpg", "strip.png", "volume.dds", "after.png", "f0.png",
                                               "f1.png", "f2.png", "f3.png", "f4.png", "f5.png", "sky.cube"}));

    // Found by the Alias property, while the name still comes from the resource.
    const auto photo = Core::refCast<Image2D>(library().findImage("Photo"));
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->getName(), "photo.jpg");
    EXPECT_EQ(photo->getWidth(), 16);
    EXPECT_EQ(photo->getFormat(), RGB);
    const auto strip = Core::refCast<Image1D>(library().findImage("strip.png"));
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->getAlias(), "alias-name");
    EXPECT_EQ(strip->getWidth(), 5);
    EXPECT_EQ(strip->getFormat(), RGBA);
    const auto fog = Core::refCast<Image3D>(library().findImage("Fog"));
    ASSERT_TRUE(fog);
    EXPECT_EQ(fog->getFormat(), INTENSITY) << "the DDS file decides its format";
    // The picture is stored as RGB, so the Format property made the loader convert it.
    EXPECT_EQ(library().findImage("After")->getFormat(), LUMINANCE);
    const auto sky = Core::refCast<ImageCubeMap>(library().findImage("Sky"));
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky->getName(), "sky.cube");
    EXPECT_EQ(sky->getFormat(), RGB) << "a cube map ignores the Format property";
    // The text says a0 for posx, which is the alias of f0.png, so both routes must lead to the
    // same image.
    EXPECT_EQ(sky->getFace(0), library().findImage("f0.png"));
    std::remove(path.c_str());
}

TEST_F(Library, MissingOrMistypedPropertiesUseTheirDefaults)
{
    library();
    Core::Ref<ImageResource> resource = imageResource("pic.png", pngBytes(), "1D", RGBA, "Pic");
    resource->removeProperty(resource->findProperty("Type"));     // 2D
    resource->removeProperty(resource->findProperty("Format"));   // replaced by a string: RGB
    // A string where an integer is expected counts as missing. Its text is not parsed either: 8
    // would select a format of four bytes per pixel, not RGB.
    resource->addProperty(Core::Ref<Core::Property>(new Core::StringProperty("Format", "8")));
    std::stringstream stream;
    Core::writeObject(stream, Core::Ref<Core::Resource>(resource));
    // The returned object is not needed; the test looks at the image that reading leaves in the
    // library.
    Core::readObject<Core::Resource>(stream);

    const auto image = Core::refCast<Image2D>(library().findImage("Pic"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getFormat(), RGB);
}

TEST_F(Library, DDSErrorsLeaveTheContainerRead)
{
    library();
    Core::Ref<Core::PPCFormat> container(new Core::PPCFormat());
    // The length is given because the text contains a zero byte after DDS; without it the string
    // would end after three characters.
    container->add(imageResource("bad.dds", textBytes(std::string("DDS\0 and not much else", 22)), "2D", RGB, "x"));
    std::stringstream stream;
    // Writing does not look at the picture data, so the bad bytes pass through here and cause
    // trouble only on reading.
    container->write(stream);
    Core::Ref<Core::PPCFormat> reread(new Core::PPCFormat());
    // Unlike a damaged PNG, which is skipped, a damaged DDS file throws, and the exception passes
    // out of the container's read to the caller.
    EXPECT_THROW(reread->read(stream), std::runtime_error);
}

} // namespace
