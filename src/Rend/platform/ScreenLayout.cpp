#include "Rend/platform/ScreenLayout.h"

#include <algorithm>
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

const ScreenLayout::Crtc* ScreenLayout::find(RRCrtc id) const
{
    for (const Crtc& crtc : crtcs)
        if (crtc.id == id)
            return &crtc;
    return nullptr;
}

void ScreenLayout::set(const Crtc& crtc)
{
    for (Crtc& held : crtcs)
        if (held.id == crtc.id) {
            held = crtc;
            return;
        }
    crtcs.push_back(crtc);
}

void ScreenLayout::erase(RRCrtc id)
{
    crtcs.erase(std::remove_if(crtcs.begin(), crtcs.end(), [id](const Crtc& crtc) { return crtc.id == id; }),
                crtcs.end());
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
    layout.size = Size{static_cast<int>(rootWidth), static_cast<int>(rootHeight),
                       DisplayWidthMM(display, DefaultScreen(display)),
                       DisplayHeightMM(display, DefaultScreen(display))};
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
        crtc.width = info->width;
        crtc.height = info->height;
        layout.crtcs.push_back(std::move(crtc));
        XRRFreeCrtcInfo(info);
    }
    return layout;
}

void ScreenLayout::restore(Display* display) const
{
    if (empty())
        return;
    const ScreenLayout now = read(display);
    const bool resize = size && now.size && *size != *now.size;
    std::vector<const Crtc*> changing; // this layout's CRTCs that the display shows otherwise
    for (const Crtc& wanted : crtcs)
        if (const Crtc* current = now.find(wanted.id); current && *current != wanted)
            changing.push_back(&wanted);
    if (!resize && changing.empty())
        return;
    const Window root = DefaultRootWindow(display);
    XGrabServer(display);
    const Resources resources(XRRGetScreenResourcesCurrent(display, root), XRRFreeScreenResources);
    if (resources) {
        // Each CRTC that is to change goes off first, so that the screen may take its old
        // size whatever the CRTCs show now.
        for (const Crtc* wanted : changing)
            if (now.find(wanted->id)->mode != 0)
                XRRSetCrtcConfig(display, resources.get(), wanted->id, CurrentTime, 0, 0, 0, RR_Rotate_0, nullptr, 0);
        if (resize)
            XRRSetScreenSize(display, root, size->width, size->height, size->widthMm, size->heightMm);
        for (const Crtc* wanted : changing) {
            if (wanted->mode == 0)
                continue;
            std::vector<RROutput> outputs = wanted->outputs;
            XRRSetCrtcConfig(display, resources.get(), wanted->id, CurrentTime, wanted->x, wanted->y, wanted->mode,
                             wanted->rotation, outputs.data(), static_cast<int>(outputs.size()));
        }
    }
    XUngrabServer(display);
    XSync(display, False);
}

} // namespace Rend
