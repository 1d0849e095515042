// PrivateFolder: a folder of the object's own in the system's temporary folder, made private
// to its owner (mkdtemp) and removed, with all it holds, when the object goes. Test support.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

namespace PlayerTest {

class PrivateFolder {
public:
    // "xorg" makes /tmp/xorg-XXXXXX.
    explicit PrivateFolder(const std::string& prefix)
        : where((std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string())
    {
        if (!mkdtemp(where.data()))
            throw std::runtime_error("mkdtemp failed");
    }
    ~PrivateFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(where, ignored);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::string& path() const { return where; }
    // What the file `name` in it holds; empty when there is none.
    std::string text(const std::string& name) const
    {
        std::ifstream in(where + "/" + name);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string where;
};

} // namespace PlayerTest
