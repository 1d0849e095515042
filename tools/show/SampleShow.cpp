#include "show/SampleShow.h"

#include "show/Music.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace Show {

namespace {

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void addImages(ShowWriter& writer)
{
    writer.addImage("plasma.png", plasma(256, 256));
    writer.addImage("rings.png", rings(256, 256));
    writer.addImage("checker.png", checker(256, 256, 8));
    writer.addImage("stripes.png", stripes(256, 256, 12));
}

} // namespace

void writeSampleShow(ShowWriter& writer, const SampleShowDesc& desc)
{
    addImages(writer);
    (void)readFile; // the font joins once the font resource exists
    MusicDesc music;
    music.seconds = desc.musicSeconds;
    writer.addMusic("music.ogg", encodeOggVorbis(synthesiseMusic(music), music.sampleRate));
    // The effects track joins here once the effects module is in.
}

} // namespace Show
