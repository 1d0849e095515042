// make_sample_show: writes the sample show, "demo.ppz" in the working directory (or the
// file named by the first argument; a name without ".ppz" is written uncompressed).
#include "show/SampleShow.h"
#include "show/ShowWriter.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    const std::string fileName = argc > 1 ? argv[1] : "demo.ppz";
    try {
        Show::ShowWriter writer;
        Show::writeSampleShow(writer, Show::SampleShowDesc());
        writer.save(fileName);
        std::printf("wrote %s (%zu resources)\n", fileName.c_str(), writer.container().getEntries().size());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_sample_show: %s\n", e.what());
        return 1;
    }
}
