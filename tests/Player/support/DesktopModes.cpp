#include "Player/support/DesktopModes.h"

#include "Player/support/PlayerProcess.h"

#include "show/Images.h"
#include "show/Music.h"
#include "show/OggVorbisEncoder.h"
#include "show/ShowWriter.h"
#include "show/TrackParts.h"

#include "Core/variables/StringVariable.h"
#include "EFX/EFXRegistration.h"
#include "EFX/procedural/TunnelEffect.h"
#include "EFX/track/Track.h"
#include "EFX/track/TrackResource.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cmath>
#include <cstdio>

namespace PlayerTest {

namespace {

struct ScreenMetrics {
    int width = 0, height = 0, widthMM = 0, heightMM = 0;
};

// The screen as a fresh connection is told it: a connection keeps the size and millimetres
// it opened with, however the screen changed since. All zero where the server cannot be reached.
ScreenMetrics freshMetrics(const std::string& displayName)
{
    ScreenMetrics metrics;
    if (Display* fresh = XOpenDisplay(displayName.c_str())) {
        const int screen = DefaultScreen(fresh);
        metrics = {DisplayWidth(fresh, screen), DisplayHeight(fresh, screen), DisplayWidthMM(fresh, screen),
                   DisplayHeightMM(fresh, screen)};
        XCloseDisplay(fresh);
    }
    return metrics;
}

} // namespace

std::string currentMode(Display* display)
{
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    std::string found = "off";
    for (int i = 0; resources && i < resources->ncrtc && found == "off"; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        for (int m = 0; crtc && crtc->mode && m < resources->nmode; ++m)
            if (resources->modes[m].id == crtc->mode)
                found = std::to_string(resources->modes[m].width) + "x" + std::to_string(resources->modes[m].height);
        if (crtc)
            XRRFreeCrtcInfo(crtc);
    }
    if (resources)
        XRRFreeScreenResources(resources);
    return found;
}

void setMode(Display* display, const std::string& name, bool resizeScreen)
{
    const Window root = DefaultRootWindow(display);
    const ScreenMetrics now = resizeScreen ? freshMetrics(DisplayString(display)) : ScreenMetrics{};
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    bool set = false;
    for (int i = 0; resources && i < resources->ncrtc && !set; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        for (int m = 0; crtc && crtc->mode && m < resources->nmode && !set; ++m) {
            const XRRModeInfo& mode = resources->modes[m];
            if (name != mode.name)
                continue;
            XRRSetCrtcConfig(display, resources, resources->crtcs[i], CurrentTime, 0, 0, 0, RR_Rotate_0, nullptr, 0);
            if (resizeScreen && now.width > 0 && now.height > 0)
                XRRSetScreenSize(display, root, static_cast<int>(mode.width), static_cast<int>(mode.height),
                                 static_cast<int>(std::lround(double(mode.width) * now.widthMM / now.width)),
                                 static_cast<int>(std::lround(double(mode.height) * now.heightMM / now.height)));
            XRRSetCrtcConfig(display, resources, resources->crtcs[i], CurrentTime, 0, 0, mode.id, crtc->rotation,
                             crtc->outputs, crtc->noutput);
            set = true;
        }
        if (crtc)
            XRRFreeCrtcInfo(crtc);
    }
    if (resources)
        XRRFreeScreenResources(resources);
    XSync(display, False);
}

std::string outputState(Display* display, const std::string& output)
{
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    std::string state = "off";
    for (int i = 0; resources && i < resources->noutput; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (info && output == std::string(info->name, static_cast<size_t>(info->nameLen)) && info->crtc)
            if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, info->crtc)) {
                if (crtc->mode)
                    state = std::to_string(crtc->width) + "x" + std::to_string(crtc->height) + "+" +
                            std::to_string(crtc->x) + "+" + std::to_string(crtc->y);
                XRRFreeCrtcInfo(crtc);
            }
        if (info)
            XRRFreeOutputInfo(info);
    }
    if (resources)
        XRRFreeScreenResources(resources);
    return state;
}

std::string screenSize(Display* display)
{
    // The root window's geometry is the server's current size; Xlib's screen record keeps the
    // size the connection opened with.
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height, &border, &depth);
    return std::to_string(width) + "x" + std::to_string(height);
}

ScreenDensity screenDensity(const std::string& displayName)
{
    const ScreenMetrics metrics = freshMetrics(displayName);
    const double mmPerInch = 25.4;
    ScreenDensity density;
    if (metrics.widthMM > 0 && metrics.heightMM > 0)
        density = {metrics.width * mmPerInch / metrics.widthMM, metrics.height * mmPerInch / metrics.heightMM};
    return density;
}

bool runXrandr(const std::string& displayName, const std::string& arguments, std::string& why)
{
    // The shell writes xrandr's status last: a test that reaps every child of its own (as
    // PlayerProcess::stopWhen does) may take the shell's from pclose.
    const std::string command = "xrandr -d " + displayName + " " + arguments;
    const std::string marker = "\nxrandr status ";
    FILE* pipe = popen((command + " 2>&1; printf '" + marker.substr(1) + "%d' $?").c_str(), "r");
    if (!pipe) {
        why = "could not run " + command;
        return false;
    }
    std::string output = "\n";
    char chunk[256];
    while (const size_t got = fread(chunk, 1, sizeof chunk, pipe))
        output.append(chunk, got);
    pclose(pipe);
    const size_t at = output.rfind(marker);
    const std::string status = at == std::string::npos ? "unknown" : output.substr(at + marker.size());
    why = output.substr(1, at == std::string::npos ? std::string::npos : at - 1);
    if (status == "0")
        return true;
    why = command + " failed (status " + status + "): " + why;
    return false;
}

void writeTunnelShow(const PlayerProcess& player, bool withMusic)
{
    Show::ShowWriter writer;
    EFX::registerClasses();
    if (withMusic) {
        Show::MusicDesc music;
        music.seconds = 3;
        writer.addMusic("music.ogg", Show::encodeOggVorbis(Show::synthesiseMusic(music), 2, music.sampleRate));
    }
    writer.addImage("clouds.png", Show::plasma(64, 64));
    writer.addRendererResource(); // the picture's texture
    auto track = Show::timedNode<EFX::Track>("show", 0, 3);
    auto tunnel = Show::timedNode<EFX::TunnelEffect>("tunnel", 0, 3);
    Show::parameter<Core::StringVariable>(*tunnel, "Texture")->setValue("clouds.png"); // a picture on the screen
    track->addChild(tunnel);
    writer.add(Core::Ref<Core::Resource>(new EFX::TrackResource(track)), EFX::TrackResource::kLoadOrder);
    writer.save(player.folder() + "/demo.ppc");
}

} // namespace PlayerTest
