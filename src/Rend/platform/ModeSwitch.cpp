/*
 * Brackets a mode switch between two readings of the layout, both through a connection separate
 * from the window's. The constructor reads the first, then starts the guard's note and the error
 * scope; finish() closes the error scope, takes the second reading and corrects the density, and
 * only then ends the guard's note. undo() works from the difference between the readings.
 */
#include "Rend/platform/ModeSwitch.h"

#include "Rend/platform/ModeChanges.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>

namespace Rend {

namespace {

std::string describe(const ScreenLayout::Crtc* crtc)
{
    if (!crtc || crtc->mode == 0)
        return "it is dark";
    return "it shows " + std::to_string(crtc->width) + "x" + std::to_string(crtc->height);
}

} // namespace

ModeSwitch::ModeSwitch(SDL_Window* window, unsigned long monitorOutput, int switchWidth, int switchHeight)
    : output(monitorOutput), width(switchWidth), height(switchHeight)
{
    if (own)
        before = ScreenLayout::read(own.get());
    noted.emplace(width, height, output);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    XSync(info.info.x11.display, False); // errors of earlier requests are not the switch's
    windowErrors.emplace(info.info.x11.display);
}

ModeSwitch::~ModeSwitch()
{
    finish();
}

std::string ModeSwitch::finish()
{
    // undo() and the destructor call this too; later calls just repeat the first result.
    if (finished)
        return result;
    finished = true;
    std::string error;
    if (windowErrors) {
        // Waits for the server's answers, so that an error still on its way is counted here.
        windowErrors->sync();
        if (const int code = windowErrors->take())
            error = "X error " + windowErrors->text(code);
        windowErrors.reset();
    }
    if (own && !before.empty()) {
        after = ScreenLayout::read(own.get());
        keepDensity();
    }
    noted.reset(); // the guard reads the layout as the switch left it
    result = refusal(error);
    return result;
}

std::string ModeSwitch::refusal(const std::string& error) const
{
    // With no reading or no known monitor, the X error is all there is to judge by.
    if (after.empty() || output == 0)
        return error;
    const ScreenLayout::Crtc* shown = after.driving(output);
    // The size shown decides: once it is right, an X error on the way is not reported.
    if (shown && shown->mode != 0 && shown->width == static_cast<unsigned>(width) &&
        shown->height == static_cast<unsigned>(height))
        return {};
    return error.empty() ? describe(shown) : error;
}

void ModeSwitch::keepDensity()
{
    if (!before.size || !after.size || *after.size == *before.size)
        return;
    const ScreenLayout::Size kept = after.size->atDensityOf(*before.size);
    if (kept.widthMm == after.size->widthMm && kept.heightMm == after.size->heightMm)
        return;
    Display* display = own.get();
    XRRSetScreenSize(display, DefaultRootWindow(display), kept.width, kept.height, kept.widthMm, kept.heightMm);
    // Read again so that undo() compares the screen with the corrected size.
    after = ScreenLayout::read(display);
}

void ModeSwitch::undo()
{
    finish();
    if (after.empty())
        return;
    // A fresh record holds this switch alone, so earlier ones are not undone with it.
    ModeChanges changes;
    changes.note(before, after, static_cast<unsigned>(width), static_cast<unsigned>(height), output);
    Display* display = own.get();
    for (const std::string& failure : changes.undoing(ScreenLayout::read(display)).restore(display))
        std::fprintf(stderr, "mode switch: %s\n", failure.c_str());
}

} // namespace Rend
