/*
 * Exercises the show container from end to end: byte layout, entry order, progress, plain and
 * compressed files, memory accounting and the wording of errors. Each test runs in ContainerTest,
 * which adds a scratch folder to the fresh class registry of RegistryTest. Damaged input starts as
 * valid bytes from sampleContainerBytes() or claimingDataSize(), is patched or cut, goes through
 * gzipOf() where the compressed path is meant, and is then loaded. loadError() turns the resulting
 * exception into text to compare.
 */
#include "ContainerFixture.h"
#include "Core/budget/MemoryBudget.h"
#include "Core/container/GzStream.h"
#include "Core/container/ResourceReader.h"
#include "Core/stream/Stream.h"
#include "RegistryFixture.h"

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Appends each progress value to a vector of the test. The container takes the recorder itself by
// unique_ptr, so the test keeps only the vector to look at afterwards.
struct Recorder : Core::ProgressCallback {
    std::vector<float>* calls;
    explicit Recorder(std::vector<float>* c) : calls(c) {}
    void progress(float f) override { calls->push_back(f); }
};

class ContainerTest : public RegistryTest {
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        // The running test's name is part of the folder's name, so two different tests do not meet
        // in one folder.
        dir = fs::path(::testing::TempDir()) /
              ("container_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        fs::remove_all(dir);
        RegistryTest::TearDown();
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    void writeFile(const std::string& name, const std::string& bytes) const
    {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the caller opens it.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    static std::string readFile(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Gives the message of a failed load, or "no error" so that a load that wrongly succeeds shows
    // up in the comparison. Only std::runtime_error is caught; a std::length_error passes through
    // to the caller.
    static std::string loadError(Core::PPCFormat& c, const std::string& p)
    {
        try {
            c.load(p);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "no error";
    }
    fs::path dir;
};

TEST_F(ContainerTest, EmptyContainerIsTheTenByteHeader)
{
    Core::Ref<Core::PPCFormat> c(new Core::PPCFormat);
    std::vector<float> calls;
    c->setProgressCallbacks(std::make_unique<Recorder>(&calls), nullptr);
    std::ostringstream out;
    c->write(out);
    // The explicit length 10 is needed because the literal holds zero bytes, at the first of which
    // a plain conversion would stop.
    EXPECT_EQ(out.str(), std::string("PPFS\x10\0\0\0\0\0", 10));
    std::istringstream in(out.str());
    c->read(in);
    EXPECT_TRUE(c->getEntries().empty());
    // Progress is reported per entry, so with no entries neither the write nor the read calls the
    // recorder.
    EXPECT_TRUE(calls.empty());
}

TEST_F(ContainerTest, WritingSortsStablyByLoadOrder)
{
    Core::Ref<Core::PPCFormat> c(new Core::PPCFormat);
    c->add(makeResource("track", "t", 100000));
    c->add(makeResource("first", "a", 0));
    c->add(makeResource("rend", "r", 100));
    c->add(makeResource("second", "b", 0));
    std::ostringstream out;
    c->write(out);

    // write() sorts the container's own list, so the new order can be read from its entries
    // afterwards.
    std::vector<std::string> order;
    for (auto& e : c->getEntries())
        order.push_back(e.name);
    // "first" and "second" share load order 0 and keep the order they were added in, although
    // "track" and "rend" were added before and between them.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "rend", "track"}));
    // The first entry starts right behind the ten header bytes.
    EXPECT_EQ(c->getEntries()[0].offset, 10u);

    Core::Ref<Core::PPCFormat> back(new Core::PPCFormat);
    std::istringstream in(out.str());
    back->read(in);
    std::vector<std::string> read;
    back->forEach([&](const Core::Ref<Core::Resource>& r) { read.push_back(r->getName()); });
    EXPECT_EQ(read, order);
}

TEST_F(ContainerTest, WrittenBytesFollowTheFormatFieldByField)
{
    Core::Ref<Core::PPCFormat> c(new Core::PPCFormat);
    // Added first but with the higher load order, so the expected bytes also depend on the
    // sorting.
    auto late = makeResource("b", "", 5);
    late->addProperty(Core::Ref<Core::Property>(new Core::FloatProperty("Speed", -2.0f)));
    c->add(late);
    auto early = makeResource("a", "xyz", 0);
    // Four different bytes, so a wrong byte order cannot go unnoticed.
    early->addProperty(Core::Ref<Core::Property>(new Core::IntegerProperty("Height", 0x01020304)));
    early->addProperty(Core::Ref<Core::Property>(new Core::StringProperty("Alias", "q")));
    c->add(early);
    std::ostringstream out;
    c->write(out);

    using namespace std::string_literals;
    // The s suffix keeps the zero bytes inside each piece; without it a piece would end at its
    // first zero.
    const std::string expected = "PPFS\x10\0"s + "\x02\0\0\0"s // magic, version, flags, entry count
        // "a" first: load order 0 before 5
        + "Resource\0"s + "\x02\0\0\0"s                                 // class, property count
        + "IntegerProperty\0Height\0"s + "\x04\x03\x02\x01"s           // little-endian value
        + "StringProperty\0Alias\0q\0"s                                  //
        + "a\0"s + "\x03\0\0\0"s + "xyz"                                 // name, size, data
        + "Resource\0"s + "\x01\0\0\0"s                                 //
        + "FloatProperty\0Speed\0"s + "\0\0\0\xc0"s                      // -2.0f
        + "b\0"s + "\0\0\0\0"s;                                          // no data bytes
    EXPECT_EQ(out.str(), expected);
    EXPECT_EQ(c->getEntries()[0].resource, early);
    // The second entry's offset is the header plus the whole first entry: 10 header, 9 class name,
    // 4 property count, 27 integer property (16 + 7 + 4), 23 string property (15 + 6 + 2), 2 name,
    // 4 size and 3 data bytes, 82 in all.
    EXPECT_EQ(c->getEntries()[1].offset, 10u + 9 + 4 + 27 + 23 + 2 + 4 + 3);
}

TEST_F(ContainerTest, ReadReportsProgressAfterEachEntry)
{
    Core::Ref<Core::PPCFormat> c(new Core::PPCFormat);
    std::vector<float> calls;
    c->setProgressCallbacks(std::make_unique<Recorder>(&calls), nullptr);
    std::istringstream in(sampleContainerBytes());
    c->read(in);
    // The value is the number of entries before this one over the count, so three entries give 0,
    // 1/3 and 2/3, and the read does not report 1.
    EXPECT_EQ(calls, (std::vector<float>{0.0f, 1.0f / 3.0f, 2.0f / 3.0f}));
    EXPECT_EQ(c->find("track.efx")->findPropertyAs<Core::StringProperty>("Alias")->getValue(), "main");
    // "not really a font" is 17 characters, stored without a closing zero.
    EXPECT_EQ(c->find("font.ttf")->getSize(), 17u);
}

TEST_F(ContainerTest, EntriesAreDistinctAndKeepTheirNames)
{
    Core::Ref<Core::PPCFormat> c(new Core::PPCFormat);
    auto r = makeResource("old", "x");
    c->add(r);
    // Neither the second add of the same resource nor the null one adds an entry.
    c->add(r);
    c->add(Core::Ref<Core::Resource>());
    EXPECT_EQ(c->getEntries().size(), 1u);
    r->setName("new");
    // The entry keeps the name the resource had when it was added; renaming the resource later
    // does not change what find() looks for.
    EXPECT_EQ(c->find("old"), r);
    EXPECT_FALSE(c->find("new"));
    // A null resource counts as contained although no entry holds one.
    EXPECT_TRUE(c->contains(Core::Ref<Core::Resource>()));
    c->remove(r);
    EXPECT_FALSE(c->contains(r));
}

TEST_F(ContainerTest, SaveAndLoadPlainAndCompressed)
{
    const std::string plainPath = path("demo.ppc");
    const std::string gzPath = path("demo.ppz.bak"); // ".ppz" anywhere means compressed
    Core::Ref<Core::PPCFormat> c(new Core::PPCFormat);
    {
        std::istringstream in(sampleContainerBytes());
        c->read(in);
    }
    c->save(plainPath);
    c->save(gzPath);
    // Both saves succeed, and the container goes by the file of the last one.
    EXPECT_EQ(c->getFileName(), gzPath);
    // 0xffffffff is -1 in 32 bits, and -1 is what a standard stream gives for a position it cannot
    // tell.
    for (auto& e : c->getEntries())
        EXPECT_EQ(e.offset, 0xffffffffu) << "a compressed stream has no position";

    const std::string plain = readFile(plainPath);
    // The container was read from these same bytes, so reading and saving must lose and reorder
    // nothing.
    EXPECT_EQ(plain, sampleContainerBytes());
    const std::string gz = readFile(gzPath);
    // A gzip file starts with the bytes 1f 8b.
    EXPECT_EQ(gz.substr(0, 2), "\x1f\x8b");
    Core::gzifstream unpacked(gzPath.c_str(), std::ios::in | std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(unpacked), {}), plain);

    Core::Ref<Core::PPCFormat> back(new Core::PPCFormat);
    Core::Ref<Core::ResourceReader> reader(new Core::ResourceReaderPPC(back));
    reader->open(gzPath);
    EXPECT_EQ(reader->get("font.ttf")->getSize(), 17u);
    EXPECT_EQ(back->getFileName(), gzPath);
    reader->close();
    // Closing the reader leaves the loaded entries in the container.
    EXPECT_EQ(back->getEntries().size(), 3u);
}

TEST_F(ContainerTest, WriterAddsToAnExistingContainer)
{
    Core::Ref<Core::PPCFormat> c(new Core::PPCFormat);
    c->add(makeResource("a", "1"));
    c->save(path("w.ppc"));

    Core::Ref<Core::PPCFormat> again(new Core::PPCFormat);
    Core::Ref<Core::ResourceWriter> writer(new Core::ResourceWriterPPC(again));
    // The container behind the writer is still empty here; open() must load "a" into it, or the
    // saved file would end up with "b" alone.
    writer->open(path("w.ppc"));
    writer->add(makeResource("b", "2"));
    // No path is given: save() writes back to the file that was opened.
    writer->save();
    Core::Ref<Core::PPCFormat> check(new Core::PPCFormat);
    check->load(path("w.ppc"));
    EXPECT_EQ(check->getEntries().size(), 2u);
}

TEST_F(ContainerTest, ImportNamesAfterTheLastBackslashPart)
{
    writeFile("in.bin", "payload");
    Core::Ref<Core::PPCFormat> c(new Core::PPCFormat);
    auto r = c->importFile(path("in.bin"));
    EXPECT_EQ(r->getName(), path("in.bin")); // forward slashes are not separators
    EXPECT_EQ(r->getSize(), 7u);
    // Where the backslash is no path separator this is a single file with backslashes in its name,
    // so no folders have to be made for it.
    const std::string windowsish = "dir\\sub\\in.bin";
    writeFile(windowsish, "x");
    auto named = c->importFile(path(windowsish));
    EXPECT_EQ(named->getName(), "in.bin");
    EXPECT_THROW(c->importFile(path("absent")), std::runtime_error);
}

// The bytes of a gzip file holding `bytes`, made by our compressed stream.
std::string gzipOf(const std::string& bytes, const std::string& scratchPath)
{
    {
        // The inner block ends the stream before the file is read back; the end of the compressed
        // data and the gzip trailer are complete only once it is closed.
        Core::gzofstream out(scratchPath.c_str(), std::ios::out | std::ios::trunc | std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::ifstream in(scratchPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A container of one resource "big" whose data size field is patched to claim `size` bytes.
std::string claimingDataSize(uint32_t size)
{
    Core::Ref<Core::PPCFormat> c(new Core::PPCFormat);
    c->add(makeResource("big", "abcd"));
    std::ostringstream out;
    c->write(out);
    std::string bytes = out.str();
    std::ostringstream field;
    Core::writeU32(field, size);
    // The last resource ends with its 4-byte size and the 4 data bytes "abcd", so the size field
    // starts 8 bytes before the end. The data stays as it is.
    bytes.replace(bytes.size() - 8, 4, field.str());
    return bytes;
}

TEST_F(ContainerTest, BadFilesFailWithClearMessages)
{
    const std::string valid = sampleContainerBytes();
    auto patched = [&](size_t at, char byte) {
        std::string s = valid;
        s[at] = byte;
        return s;
    };
    std::string hugeCount = valid;
    // The entry count sits at byte 6, behind 4 magic bytes, the version and the flags.
    hugeCount.replace(6, 4, std::string("\xff\xff\xff\xff", 4));
    const std::string noZero = valid.substr(0, 10) + "Resource"; // class name never ends
    const std::string gz = gzipOf(valid, path("scratch.ppz"));
    std::string badCrc = gz;
    // A gzip file ends with a 4-byte checksum and a 4-byte length, so this is the checksum's first
    // byte. One flipped bit leaves the data itself intact.
    badCrc[badCrc.size() - 8] = static_cast<char>(badCrc[badCrc.size() - 8] ^ 1); // trailer checksum
    std::string badDeflate = gz;
    // Starts behind the 10 bytes of the fixed gzip header and stops before the trailer, so the
    // damage hits the compressed data and not the checksum.
    for (size_t i = 12; i < badDeflate.size() - 8; i += 5)
        badDeflate[i] = static_cast<char>(badDeflate[i] ^ 0x5a);
    std::string unknownClass = valid;
    // Byte 17 is the 10 header bytes plus 7, the last letter of "Resource".
    unknownClass[17] = 'f'; // the first entry's class "Resource" becomes "Resourcf"
    const std::string resourceError = "unable to read Core::Resource but found Core::Streamable*";
    // The file holds three real entries, which are read before the fourth is missed, so the huge
    // count is reported at entry 4.
    const std::string beyondCount = resourceError + " (entry 4 of 4294967295: the file ends before it)";
    // Left open after "at most" because the bound for a compressed file is not a fixed number;
    // 0xfffffff0 is 4294967280.
    const std::string hugeData = "resource \"big\" data: expected 4294967280 bytes, at most ";
    const std::string cutShort = " (the file is cut short inside this resource)";
    const std::string dataCut = valid.substr(0, valid.size() - 2); // inside the last resource's 6 bytes
    // Shared by two cases that end differently: a plain file knows beforehand that 4 bytes are
    // left, a compressed one finds 4 while reading.
    const std::string cutData = "resource \"track.efx\" data: expected 6 bytes, ";
    const std::string notPPFS = "Unknown file type (not a show container: it does not start with the header \"PPFS\")";
    const std::string empty = "Unknown file type (not a show container: the file is empty)";
    const std::string corrupt = "Corrupt PPZ file (its compressed data is damaged or cut short)";

    struct Case {
        const char* name;
        const char* file;
        std::string bytes;
        std::string message; // the error starts with the file's path, ": " and this
    };
    const Case cases[] = {
        {"empty file", "bad.ppc", "", empty},
        {"wrong magic", "bad.ppc", patched(0, 'X'), notPPFS},
        {"version 0x11", "bad.ppc", patched(4, 0x11),
         "Unsupported file version (version 0x11; this player reads version 0x10)"},
        {"version 0x00", "bad.ppc", patched(4, 0x00),
         "Unsupported file version (version 0x00; this player reads version 0x10)"},
        {"flags 1", "bad.ppc", patched(5, 1),
         "Unsupported file properties (flags 0x01; this player reads none set)"},
        {"header cut after the flags", "bad.ppc", valid.substr(0, 6),
         "Truncated file header (the file ends inside its first 10 bytes)"},
        {"entry count beyond the file", "bad.ppc", hugeCount, beyondCount},
        {"class name with no zero byte", "bad.ppc", noZero,
         resourceError + " (entry 1 of 3: the file ends before it)"},
        {"entry of no resource class", "bad.ppc", unknownClass,
         resourceError + " (entry 1 of 3: its class \"Resourcf\" is no kind of resource this player knows)"},
        {"data size beyond the file", "bad.ppc", claimingDataSize(0xfffffff0u), hugeData + "4 left" + cutShort},
        {"data cut short", "bad.ppc", dataCut, cutData + "at most 4 left" + cutShort},
        {"empty compressed file", "bad.ppz", "", empty},
        {"compressed, entry count beyond the file", "bad.ppz", gzipOf(hugeCount, path("scratch.ppz")), beyondCount},
        {"compressed, data size beyond the file", "bad.ppz",
         gzipOf(claimingDataSize(0xfffffff0u), path("scratch.ppz")), hugeData},
        // A compressed stream can only bound what is left: the data is found short as it is read.
        {"compressed, data cut short", "bad.ppz", gzipOf(dataCut, path("scratch.ppz")),
         cutData + "found 4" + cutShort},
        {"compressed, wrong checksum", "bad.ppz", badCrc, corrupt},
        {"compressed, corrupt deflate data", "bad.ppz", badDeflate, corrupt},
        {"compressed, cut in half", "bad.ppz", gz.substr(0, gz.size() / 2), corrupt},
    };
    for (const Case& c : cases) {
        writeFile(c.file, c.bytes);
        Core::Ref<Core::PPCFormat> container(new Core::PPCFormat);
        const std::string error = loadError(*container, path(c.file));
        const std::string expected = path(c.file) + ": " + c.message;
        // Compares only the start, as some expected messages stop before a part that varies; the
        // closing bracket is checked separately for that reason.
        EXPECT_EQ(error.substr(0, expected.size()), expected) << c.name << ": " << error;
        EXPECT_EQ(error.back(), ')') << c.name << ": ends without its plain words: " << error;
        // A failed load must not take over the name of the file it failed on.
        EXPECT_EQ(container->getFileName(), "default.ppc") << c.name;
    }
}

// The bytes a container's entries hold are on the memory account while they are held.
// A compressed container may inflate a thousandfold: one of 4 MB that says its entry holds
// 4,000,000,000 bytes passes the check against the file's size, and is refused at the
// account before they are taken (a 4 GB buffer would end a sanitized test).
TEST_F(ContainerTest, EntryBytesAreOnTheAccountWhileHeldAndAClaimPastItIsRefusedFirst)
{
    Core::MemoryBudget::reset();
    {
        Core::Ref<Core::PPCFormat> written(new Core::PPCFormat);
        written->add(makeResource("a", std::string(1000, 'a')));
        written->add(makeResource("b", std::string(24, 'b')));
        written->save(path("small.ppz"));
        // Clears whatever making and saving the first container put on the account, so the 1000 +
        // 24 = 1024 bytes below come from the loaded one alone.
        Core::MemoryBudget::reset();
        Core::PPCFormat container;
        container.load(path("small.ppz"));
        EXPECT_EQ(Core::MemoryBudget::held(), 1024);
    }
    // The loaded container ended with the block and must have given its bytes back.
    EXPECT_EQ(Core::MemoryBudget::held(), 0);

    // Noise hardly compresses, so the packed file stays near 4 MB. The claim of 4,000,000,000
    // bytes is then about 954 times its size, below the thousandfold the size check lets through;
    // a well-compressing filler would be refused there and miss the account.
    std::string noise(4u << 20, '\0');
    uint32_t state = 1;
    for (char& byte : noise) {
        // The fixed start value gives the same bytes on every run. The unsigned product wraps at
        // 32 bits, and the top byte is used because the low bits of such a generator repeat after
        // few steps.
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    std::string bytes = claimingDataSize(4000000000u);
    // Puts the noise in place of the four bytes "abcd"; the size field in front keeps its false
    // claim.
    bytes.replace(bytes.size() - 4, 4, noise);
    writeFile("vast.ppz", gzipOf(bytes, path("scratch.ppz")));
    Core::PPCFormat container;
    EXPECT_EQ(loadError(container, path("vast.ppz")),
              path("vast.ppz") + ": resource \"big\" data of 4000000000 bytes: 4000000000 bytes more would make the "
                                 "show hold 4000000000 bytes, over the budget of 1073741824");
    // The refused claim must not stay on the account.
    EXPECT_EQ(Core::MemoryBudget::held(), 0);
}

// A resource whose content, a row count after its name, fails to read as a std::length_error:
// too many rows, or none when the file ends inside the count.
class OverlongResource : public Core::Resource {
public:
    void read(std::istream& in) override
    {
        // The base part, with the name, is read before the throw, so the error can be given the
        // resource's name.
        Core::Resource::read(in);
        Core::readU32(in);
        // Tells a count cut off by the end of the file from a complete one; both ways throw the
        // same type, and the row number in the message is fixed text, not the value read.
        if (!in)
            throw std::length_error("stream ends inside its row count");
        throw std::length_error("1000000 rows, at most 4096");
    }
    void write(std::ostream& out) override
    {
        Core::Resource::write(out);
        Core::writeU32(out, 1000000);
    }
};

TEST_F(ContainerTest, ContentErrorsNameTheFileAndTheResourceAndKeepTheirType)
{
    // The reader makes entries by class name from the registry, which is fresh for each test, so
    // the class has to be registered here.
    Core::ClassRegistry::instance().registerClass<OverlongResource>("OverlongResource");
    struct Case {
        const char* resourceName;
        // The count is 4 bytes long, so a cut of 2 leaves half of it.
        size_t cut;          // bytes taken off the end of the file, inside the row count
        std::string context; // between the file's name and the resource's message
        std::string message;
    };
    const Case cases[] = {
        {"rows.bin", 0, "resource \"rows.bin\"", "1000000 rows, at most 4096"},
        {"", 0, "entry 2 of 2", "1000000 rows, at most 4096"}, // no name to tell it by: its place
        // A message that does not say the file ended gains the words that say so.
        {"rows.bin", 2, "resource \"rows.bin\"",
         "stream ends inside its row count (the file is cut short inside this resource)"},
    };
    for (const Case& c : cases) {
        Core::Ref<Core::PPCFormat> written(new Core::PPCFormat);
        written->add(makeResource("first", "fine"));
        Core::Ref<Core::Resource> failing(new OverlongResource);
        failing->setName(c.resourceName);
        // Added last, so its row count forms the final bytes of the file and the cut falls inside
        // it.
        written->add(failing);
        std::ostringstream out;
        written->write(out);
        const std::string bytes = out.str();
        writeFile("rows.ppz", gzipOf(bytes.substr(0, bytes.size() - c.cut), path("scratch.ppz")));
        Core::PPCFormat container;
        // Only std::length_error is caught, so an error whose type was changed on the way out
        // would escape and fail the test.
        try {
            container.load(path("rows.ppz"));
            ADD_FAILURE() << c.context << ": no error";
        } catch (const std::length_error& e) {
            EXPECT_EQ(e.what(), path("rows.ppz") + ": " + c.context + ": " + c.message);
        }
    }
}

TEST_F(ContainerTest, MissingFilesAndFoldersCannotBeOpened)
{
    // Folders with container names, so the path exists but cannot be read as a file.
    fs::create_directories(path("folder.ppc"));
    fs::create_directories(path("folder.ppz"));
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"missing.ppc", "Unable to open PPC file (there is no such file)"},
        {"missing.ppz", "Unable to open PPZ file (there is no such file)"},
        {"folder.ppc", "Unable to open PPC file (it is a folder, not a file)"},
        {"folder.ppz", "Unable to open PPZ file (it is a folder, not a file)"},
    };
    for (const Case& c : cases) {
        const std::string expected = path(c.file) + ": " + c.message;
        Core::PPCFormat container;
        EXPECT_EQ(loadError(container, path(c.file)), expected) << c.file;
        // The writer opens through a container of its own and must report the same words as a
        // direct load.
        Core::Ref<Core::ResourceWriter> writer(new Core::ResourceWriterPPC(Core::Ref<Core::PPCFormat>(new Core::PPCFormat)));
        try {
            writer->open(path(c.file));
            ADD_FAILURE() << c.file << ": the writer opened it";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), expected) << c.file;
        }
    }
}

TEST_F(ContainerTest, SaveReportsFilesThatCannotBeWritten)
{
    // /dev/full is a Linux device that can be opened but answers writes with "no space left";
    // elsewhere the test is skipped.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    fs::create_directories(path("folder.ppc"));
    // The link gives the device a name with ".ppz" in it, so the compressed path is taken and
    // meets the same write failure.
    fs::create_symlink("/dev/full", path("full.ppz"));
    Core::Ref<Core::PPCFormat> c(new Core::PPCFormat);
    c->add(makeResource("a", std::string(100000, 'a')));
    struct Case {
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        {path("folder.ppc"), "Unable to open PPC file " + path("folder.ppc")},
        {"/dev/full", "Unable to write PPC file /dev/full"},
        {path("full.ppz"), "Unable to write PPZ file " + path("full.ppz")},
    };
    for (const Case& k : cases) {
        try {
            c->save(k.file);
            ADD_FAILURE() << k.file << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), k.message);
        }
        // One container serves all the cases, so its name must survive each failed save for the
        // next check to hold.
        EXPECT_EQ(c->getFileName(), "default.ppc") << k.file;
    }
}

// Every cut of a valid file fails with one of the reader's own messages, after the file's
// name when it was loaded from a file, ending with what is wrong in plain words in brackets.
bool isTruncationMessage(std::string error, const std::string& file = "")
{
    if (!file.empty()) {
        if (error.rfind(file + ": ", 0) != 0)
            return false;
        // Drops the file name and the two characters ": ", leaving the text the prefixes below are
        // compared with.
        error.erase(0, file.size() + 2);
    }
    // The test for an empty message comes first because back() on an empty string is undefined.
    if (error.empty() || error.back() != ')')
        return false;
    for (const char* prefix : {"Unknown file type", "Truncated file header", "Truncated entry ",
                               "unable to read Core::", "resource \"", "entry ", "Corrupt PPZ file"})
        if (error.rfind(prefix, 0) == 0)
            return true;
    return false;
}

TEST_F(ContainerTest, EveryTruncationFails)
{
    const std::string valid = sampleContainerBytes();
    // Stops one byte short of the full size, since the whole file is valid and would load.
    for (size_t keep = 0; keep < valid.size(); ++keep) {
        Core::Ref<Core::PPCFormat> c(new Core::PPCFormat);
        std::istringstream in(valid.substr(0, keep));
        try {
            c->read(in);
            ADD_FAILURE() << "kept " << keep << " bytes: no error";
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(isTruncationMessage(e.what())) << "kept " << keep << ": " << e.what();
        }
    }
}

TEST_F(ContainerTest, EveryTruncationOfACompressedFileFails)
{
    const std::string gz = gzipOf(sampleContainerBytes(), path("good.ppz"));
    // The cuts reach into the gzip trailer too: losing only its last byte must fail, even though
    // all the packed data is there.
    for (size_t keep = 0; keep < gz.size(); ++keep) {
        // Opening for output empties the file first, so nothing of the previous cut remains.
        writeFile("cut.ppz", gz.substr(0, keep));
        Core::PPCFormat cut;
        const std::string error = loadError(cut, path("cut.ppz"));
        EXPECT_TRUE(isTruncationMessage(error, path("cut.ppz"))) << "kept " << keep << ": " << error;
        EXPECT_EQ(cut.getFileName(), "default.ppc");
    }
}

} // namespace
