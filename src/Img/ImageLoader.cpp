/*
 * Decides whether a loader claims a file name by walking its colon-separated extension list.
 */
#include "Img/ImageLoader.h"

namespace Img {

bool ImageLoader::handlesExtension(const std::string& name) const
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string extension = name.substr(dot + 1);
    size_t start = 0;
    for (;;) {
        const size_t end = extensions_.find(':', start);
        // Compares the whole entry, not a prefix: with "jpg:jpeg", "jp" matches neither. The last
        // entry has no ":" after it and runs to the end.
        if (extensions_.compare(start, end == std::string::npos ? std::string::npos : end - start,
                                extension) == 0)
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

} // namespace Img
