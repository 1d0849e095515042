/*
 * Checks a full-screen show from its pixels alone. pixelsOf copies an area of a drawable into a
 * row-by-row vector, pictureIn works out where the scaled picture must stand in that area, and
 * letterboxFault compares the two. It tests the bars first, then the picture's content, then its
 * edges, and returns the first fault as text, so an empty string is a pass. Positions in its
 * messages count from the area's corner, not the screen's.
 */
#include "Player/support/ShownPicture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <functional>

namespace PlayerTest {

namespace {

constexpr uint32_t kBlack = 0;

// `area`'s pixels with their coordinates within it.
struct Pixels {
    // Both members are references, so the area and the vector must outlive this view;
    // letterboxFault keeps them as locals beside it.
    const ScreenRect& area;
    const std::vector<uint32_t>& values;
    // The same order in which pixelsOf appends: in an area 1920 wide, (5, 2) is value 3845.
    uint32_t at(int x, int y) const { return values[static_cast<size_t>(y) * area.width + x]; }
};

// The first pixel of `part` (within the area) for which `wrong` holds, as "(x, y)", or empty.
std::string firstWhere(const Pixels& pixels, const ScreenRect& part, const std::function<bool(uint32_t)>& wrong)
{
    // A part with no width or no height runs no step and gives the empty string, so a bar of no
    // size passes as black.
    for (int y = part.y; y < part.y + part.height; ++y)
        for (int x = part.x; x < part.x + part.width; ++x)
            if (wrong(pixels.at(x, y)))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return "";
}

bool notBlack(uint32_t pixel)
{
    return pixel != kBlack;
}

} // namespace

ScreenRect pictureIn(const ScreenRect& area)
{
    // The wider of the two fills its width; the other its height.
    if (static_cast<long>(area.width) * kShowHeight > static_cast<long>(area.height) * kShowWidth) {
        // 1920x1080 comes here: the width is 1080 * 1024 / 768 = 1440, centred at x = 240.
        const int width = static_cast<int>(static_cast<long>(area.height) * kShowWidth / kShowHeight);
        return {width, area.height, (area.width - width) / 2, 0};
    }
    // 1280x1024 comes here: the height is 1280 * 768 / 1024 = 960, at y = 32. Equal proportions do
    // too, and 800x600 is then filled with no bars.
    const int height = static_cast<int>(static_cast<long>(area.width) * kShowHeight / kShowWidth);
    return {area.width, height, 0, (area.height - height) / 2};
}

std::vector<uint32_t> pixelsOf(Display* display, XDrawable drawable, const ScreenRect& area)
{
    std::vector<uint32_t> pixels;
    if (area.width <= 0 || area.height <= 0)
        return pixels;
    XImage* image = XGetImage(display, drawable, area.x, area.y, static_cast<unsigned>(area.width),
                              static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    pixels.reserve(static_cast<size_t>(area.width) * area.height);
    // The mask drops what lies above the 24 colour bits, such as a 32-bit visual's alpha, which
    // would make black differ from kBlack.
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
    XDestroyImage(image);
    return pixels;
}

std::string letterboxFault(Display* display, XDrawable drawable, const ScreenRect& area)
{
    const std::vector<uint32_t> values = pixelsOf(display, drawable, area);
    if (values.empty())
        return "the pixels of " + area.text() + " could not be read";
    // The pixels start at the area's own corner, so its place on the drawable is dropped from here
    // on.
    const ScreenRect within{area.width, area.height, 0, 0};
    const Pixels all{within, values};
    const ScreenRect picture = pictureIn(within);
    // The bars: left and right of the picture, or above and below it.
    const ScreenRect bars[] = {
        {picture.x, area.height, 0, 0},
        {area.width - picture.x - picture.width, area.height, picture.x + picture.width, 0},
        {area.width, picture.y, 0, 0},
        {area.width, area.height - picture.y - picture.height, 0, picture.y + picture.height},
    };
    // Two of the four bars have no size: on 1920x1080 the side bars are 240 wide, at x = 0 and x =
    // 1680, and the others have height 0. An odd remainder goes to the right or lower bar.
    for (const ScreenRect& bar : bars)
        if (const std::string at = firstWhere(all, bar, notBlack); !at.empty())
            return "the bar " + bar.text() + " beside the picture " + picture.text() + " is not black at " + at;
    const uint32_t first = all.at(picture.x, picture.y);
    if (firstWhere(all, picture, [&](uint32_t pixel) { return pixel != first; }).empty())
        return "the picture " + picture.text() + " is all one colour";
    const ScreenRect edges[] = {
        {picture.width, 1, picture.x, picture.y},
        {picture.width, 1, picture.x, picture.y + picture.height - 1},
        {1, picture.height, picture.x, picture.y},
        {1, picture.height, picture.x + picture.width - 1, picture.y},
    };
    // Here finding nothing is the fault: one pixel that is not black is enough for an edge to
    // pass, so the show's picture may be dark along most of it.
    for (const ScreenRect& edge : edges)
        if (firstWhere(all, edge, notBlack).empty())
            return "the picture " + picture.text() + " is black all along its edge " + edge.text() +
                   ": it does not fill its place";
    return "";
}

} // namespace PlayerTest
