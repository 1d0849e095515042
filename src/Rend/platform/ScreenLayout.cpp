#include "Rend/platform/ScreenLayout.h"

#include <memory>

namespace Rend {

namespace {

using Resources = std::unique_ptr<XRRScreenResources, decltype(&XRRFreeScreenResources)>;

bool hasRandr12(Display* display)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    return XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 2));
}

} // namespace

bool ScreenLayout::Crtc::operator==(const Crtc& other) const
{
    return id == other.id && mode == other.mode && x == other.x && y == other.y && rotation == other.rotation &&
           outputs == other.outputs;
}

bool ScreenLayout::operator==(const ScreenLayout& other) const
{
    return width == other.width && height == other.height && crtcs == other.crtcs;
}

const ScreenLayout::Crtc* ScreenLayout::find(RRCrtc id) const
{
    for (const Crtc& crtc : crtcs)
        if (crtc.id == id)
            return &crtc;
    return nullptr;
}

ScreenLayout ScreenLayout::read(Display* display)
{
    ScreenLayout layout;
    if (!hasRandr12(display))
        return layout;
    const Window root = DefaultRootWindow(display);
    const Resources resources(XRRGetScreenResourcesCurrent(display, root), XRRFreeScreenResources);
    if (!resources)
        return layout;
    // The root window's geometry is the server's current size; Xlib's screen record keeps
    // the size the connection opened with.
    Window ignoredRoot = 0;
    int ignoredX = 0, ignoredY = 0;
    unsigned rootWidth = 0, rootHeight = 0, border = 0, depth = 0;
    XGetGeometry(display, root, &ignoredRoot, &ignoredX, &ignoredY, &rootWidth, &rootHeight, &border, &depth);
    layout.width = static_cast<int>(rootWidth);
    layout.height = static_cast<int>(rootHeight);
    layout.widthMm = DisplayWidthMM(display, DefaultScreen(display));
    layout.heightMm = DisplayHeightMM(display, DefaultScreen(display));
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources.get(), resources->crtcs[i]);
        if (!info)
            continue;
        Crtc crtc;
        crtc.id = resources->crtcs[i];
        crtc.mode = info->mode;
        crtc.x = info->x;
        crtc.y = info->y;
        crtc.rotation = info->rotation;
        crtc.outputs.assign(info->outputs, info->outputs + info->noutput);
        layout.crtcs.push_back(std::move(crtc));
        XRRFreeCrtcInfo(info);
    }
    return layout;
}

void ScreenLayout::restore(Display* display) const
{
    const ScreenLayout now = read(display);
    if (empty() || now == *this)
        return;
    const Window root = DefaultRootWindow(display);
    XGrabServer(display);
    const Resources resources(XRRGetScreenResourcesCurrent(display, root), XRRFreeScreenResources);
    if (resources) {
        // Each CRTC that is to change goes off first, so that the screen may take its old
        // size whatever the CRTCs show now.
        for (const Crtc& current : now.crtcs) {
            const Crtc* wanted = find(current.id);
            if (wanted && !(current == *wanted) && current.mode != 0)
                XRRSetCrtcConfig(display, resources.get(), current.id, CurrentTime, 0, 0, 0, RR_Rotate_0, nullptr, 0);
        }
        if (now.width != width || now.height != height)
            XRRSetScreenSize(display, root, width, height, widthMm, heightMm);
        for (const Crtc& wanted : crtcs) {
            const Crtc* current = now.find(wanted.id);
            if (!current || *current == wanted || wanted.mode == 0)
                continue;
            std::vector<RROutput> outputs = wanted.outputs;
            XRRSetCrtcConfig(display, resources.get(), wanted.id, CurrentTime, wanted.x, wanted.y, wanted.mode,
                             wanted.rotation, outputs.data(), static_cast<int>(outputs.size()));
        }
    }
    XUngrabServer(display);
    XSync(display, False);
}

} // namespace Rend
