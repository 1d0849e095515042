// FuzzSeeds: writes seed files into the folder the FUZZ_WRITE_SEEDS variable names. The
// fuzzers make the seed bytes with our own writers; this only puts them on disk.
#pragma once

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace FuzzSeeds {

// Calls write(folder) when FUZZ_WRITE_SEEDS names a folder, else does nothing.
template <typename Write>
void writeIfAsked(Write write)
{
    if (const char* folder = std::getenv("FUZZ_WRITE_SEEDS"))
        write(std::string(folder));
}

// One seed file holding the bytes as they are. Throws when the file cannot be written: a
// missing seed must fail the run that asked for it.
inline void writeSeed(const std::string& folder, const std::string& name, const std::string& bytes)
{
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out << bytes;
    out.close();
    if (!out)
        throw std::runtime_error("cannot write the seed " + folder + "/" + name);
}

// One seed file: the selector byte that picks the fuzzer's path, then the input.
inline void writeSeed(const std::string& folder, const std::string& name, char selector, const std::string& bytes)
{
    writeSeed(folder, name, std::string(1, selector) + bytes);
}

// Seeds "<name>-largest-<offset>": the bytes with the little-endian 32-bit field at each
// offset in [first, last) set to 0xFFFFFFFF in turn. Every count or length a reader meets
// there is pushed to the largest value it can declare, one at a time.
inline void writeLargestFieldSeeds(const std::string& folder, const std::string& name, char selector,
                                   const std::string& bytes, size_t first, size_t last)
{
    for (size_t offset = first; offset < last && offset + 4 <= bytes.size(); ++offset) {
        std::string patched = bytes;
        patched.replace(offset, 4, 4, '\xFF');
        writeSeed(folder, name + "-largest-" + std::to_string(offset), selector, patched);
    }
}

} // namespace FuzzSeeds
