/*
 * Reads a screen's size and CRTCs over XRandR and puts a saved, possibly partial, layout back. A
 * restore reads the present layout under a server grab, lets RestorePlan derive the steps from the
 * difference, runs them in order and reads the screen again to see what took. CRTCs that still
 * differ go through a second plan, back to the state read first, and whatever remains wrong
 * becomes text for the caller. One XErrorScope serves all steps, so each step takes its own error
 * before the next runs.
 */
#include "Rend/platform/ScreenLayout.h"

#include "Rend/platform/RestorePlan.h"
#include "Rend/platform/XErrorScope.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

namespace Rend {

namespace {

using Resources = std::unique_ptr<XRRScreenResources, decltype(&XRRFreeScreenResources)>;

// The major number decides first: 2.0 passes although its minor is below 2, while 1.1 fails.
bool hasRandr12(Display* display)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    return XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 2));
}

// Brings the connection's record of the screen up to date: Xlib keeps the size and the
// millimetres the connection opened with until an RRScreenChangeNotify event says otherwise.
// The first call selects those events; the connection's record is fresh until then.
void followScreenChanges(Display* display)
{
    int eventBase = 0, errorBase = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase))
        return;
    XRRSelectInput(display, DefaultRootWindow(display), RRScreenChangeNotifyMask);
    // The round trip brings in change events already on their way, so the loop below finds them;
    // False keeps all other events queued.
    XSync(display, False);
    XEvent event;
    while (XCheckTypedEvent(display, eventBase + RRScreenChangeNotify, &event))
        XRRUpdateConfiguration(&event);
}

// Why a step failed: the X error it met, or the status the server answered; empty when it did not.
std::string failure(XErrorScope& errors, Status status)
{
    // The error is looked at before the status, because sizing the screen yields no status: run
    // passes RRSetConfigSuccess there and only the error can tell.
    if (const int code = errors.take())
        return errors.text(code);
    switch (status) {
    case RRSetConfigSuccess:
        return {};
    case RRSetConfigInvalidConfigTime:
    case RRSetConfigInvalidTime:
        return "the screen's configuration changed meanwhile";
    default:
        return "the server refused it";
    }
}

std::string describe(const ScreenLayout::Crtc& crtc)
{
    if (crtc.mode == 0)
        return "off";
    return std::to_string(crtc.width) + "x" + std::to_string(crtc.height) + "+" + std::to_string(crtc.x) + "+" +
           std::to_string(crtc.y);
}

// Where a CRTC that could not be put back is left, against how the show left it.
std::string whereItIs(const ScreenLayout::Crtc& crtc, const ScreenLayout::Crtc& showsState)
{
    if (crtc == showsState)
        return "it stays as the show left it, at " + describe(crtc);
    return crtc.mode != 0 ? "it is at " + describe(crtc) : "it is dark";
}

// The names of the outputs `crtc` drives, as the user knows them ("DUMMY0").
std::string outputNames(Display* display, XRRScreenResources* resources, const ScreenLayout::Crtc& crtc)
{
    std::string names;
    for (RROutput output : crtc.outputs)
        if (XRROutputInfo* info = XRRGetOutputInfo(display, resources, output)) {
            names += (names.empty() ? "" : ", ") + std::string(info->name, static_cast<size_t>(info->nameLen));
            XRRFreeOutputInfo(info);
        }
    // A CRTC to be turned off may list no outputs, so its id stands in for a name.
    return names.empty() ? "CRTC " + std::to_string(crtc.id) : names;
}

// Filled with emplace, which keeps the first reason for a CRTC: a failed switch-off is not
// overwritten when setting the same CRTC fails later.
struct Failures {
    std::map<RRCrtc, std::string> parts; // why each CRTC's step failed
    std::string size;                     // why the screen's did
};

Status setCrtc(Display* display, XRRScreenResources* resources, const ScreenLayout::Crtc& crtc)
{
    std::vector<RROutput> outputs = crtc.outputs;
    // Off is sent without outputs or position, whatever the record still holds, since the server
    // rejects outputs that come without a mode.
    if (crtc.mode == 0)
        return XRRSetCrtcConfig(display, resources, crtc.id, CurrentTime, 0, 0, 0, RR_Rotate_0, nullptr, 0);
    return XRRSetCrtcConfig(display, resources, crtc.id, CurrentTime, crtc.x, crtc.y, crtc.mode, crtc.rotation,
                            outputs.data(), static_cast<int>(outputs.size()));
}

// Takes `plan`'s steps in order, each checked; returns why those that failed did.
Failures run(Display* display, XRRScreenResources* resources, const RestorePlan& plan, XErrorScope& errors)
{
    Failures why;
    errors.take(); // earlier requests' errors are no step's
    // The server refuses a screen size that cuts off a lit CRTC, and a CRTC that reaches past the
    // screen. Hence lit ones in the way go dark first, the size changes next and the new settings
    // come last. A failed step does not stop the later ones.
    for (RRCrtc id : plan.switchOff) {
        ScreenLayout::Crtc off;
        off.id = id;
        if (std::string reason = failure(errors, setCrtc(display, resources, off)); !reason.empty())
            why.parts.emplace(id, "turning it off for the screen's new size: " + reason);
    }
    if (plan.size) {
        XRRSetScreenSize(display, DefaultRootWindow(display), plan.size->width, plan.size->height,
                         plan.size->widthMm, plan.size->heightMm);
        // Sizing gets no reply, so this round trip makes sure that its error has arrived before
        // failure looks for it.
        XSync(display, False);
        why.size = failure(errors, RRSetConfigSuccess);
    }
    for (const ScreenLayout::Crtc& part : plan.set)
        if (std::string reason = failure(errors, setCrtc(display, resources, part)); !reason.empty())
            why.parts.emplace(part.id, reason);
    return why;
}

} // namespace

bool ScreenLayout::Crtc::operator==(const Crtc& other) const
{
    // Width and height are left out: they are what the mode shows, and setCrtc does not send them.
    // The order of the outputs counts.
    return id == other.id && mode == other.mode && x == other.x && y == other.y && rotation == other.rotation &&
           outputs == other.outputs;
}

ScreenLayout::Size ScreenLayout::Size::scaledTo(int newWidth, int newHeight) const
{
    const auto mm = [](int pixels, int ownPixels, int ownMm) {
        // 1920 pixels over 508 mm, scaled to 2560 pixels, give 677.33, rounded to 677 mm. With no
        // pixels to divide by, the millimetres stay as they are.
        return ownPixels > 0 ? static_cast<int>(std::lround(static_cast<double>(pixels) * ownMm / ownPixels)) : ownMm;
    };
    return {newWidth, newHeight, mm(newWidth, width, widthMm), mm(newHeight, height, heightMm)};
}

ScreenLayout::Size ScreenLayout::Size::atDensityOf(const Size& reference) const
{
    const Size scaled = reference.scaledTo(width, height);
    // Scaled up, the reference's rounding (half a millimetre) grows with the ratio.
    const auto close = [](long mm, long scaledMm, long pixels, long referencePixels) {
        // Allows half a millimetre for this size's own rounding plus half times the ratio for the
        // reference's. Against 1920 pixels over 508 mm, 3840 pixels scale to 1016 mm with 1.5 mm
        // allowed: 1015 is kept, 1014 is replaced.
        return 2 * std::abs(mm - scaledMm) * referencePixels <= pixels + referencePixels;
    };
    return close(widthMm, scaled.widthMm, width, reference.width) &&
                   close(heightMm, scaled.heightMm, height, reference.height)
               ? *this
               : scaled;
}

const ScreenLayout::Crtc* ScreenLayout::find(RRCrtc id) const
{
    // The pointer returned leads into crtcs, so adding or erasing a CRTC can invalidate it.
    for (const Crtc& crtc : crtcs)
        if (crtc.id == id)
            return &crtc;
    return nullptr;
}

const ScreenLayout::Crtc* ScreenLayout::driving(RROutput output) const
{
    for (const Crtc& crtc : crtcs)
        if (std::find(crtc.outputs.begin(), crtc.outputs.end(), output) != crtc.outputs.end())
            return &crtc;
    return nullptr;
}

void ScreenLayout::set(const Crtc& crtc)
{
    // Replacing in place keeps the order of the CRTCs, which comparing two layouts depends on.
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
    // DisplayWidth and its kin answer from the connection's own record, so it must be refreshed
    // before they are read.
    followScreenChanges(display);
    const int screen = DefaultScreen(display);
    layout.size = Size{DisplayWidth(display, screen), DisplayHeight(display, screen), DisplayWidthMM(display, screen),
                       DisplayHeightMM(display, screen)};
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources.get(), resources->crtcs[i]);
        // A CRTC that cannot be queried is left out, and a restore then treats it as gone.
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

std::vector<std::string> ScreenLayout::restore(Display* display) const
{
    if (empty())
        return {};
    XErrorScope errors(display); // each step's checked
    // The grab holds until the last read, so `now` stays true while the plan made from it runs.
    XGrabServer(display);
    const ScreenLayout now = read(display);
    const RestorePlan plan = RestorePlan::make(now, *this);
    std::vector<std::string> failures;
    // An empty plan fetches no resources, which skips every step and reports no failure.
    const Resources resources(plan.empty() ? nullptr : XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display)),
                              XRRFreeScreenResources);
    if (resources) {
        Failures why = run(display, resources.get(), plan, errors);
        // What did not take is set again as the show left it: lit, never dark.
        ScreenLayout shown = read(display);
        ScreenLayout asBefore;
        for (const Crtc& part : plan.set)
            if (const Crtc* crtc = shown.find(part.id); crtc && *crtc != part) {
                // The lookup cannot fail: a plan sets only CRTCs that `now` holds.
                asBefore.set(*now.find(part.id));
                why.parts.emplace(part.id, "the server shows " + describe(*crtc)); // unless a step said why
            }
        if (!asBefore.crtcs.empty()) {
            // asBefore names no size, so this plan can only keep or grow the screen. If it shrank
            // to 1920 and a CRTC 1920 wide belongs back at x 1920, it grows to 3840.
            run(display, resources.get(), RestorePlan::make(shown, asBefore), errors);
            shown = read(display);
        }
        for (const Crtc& part : plan.set)
            if (const Crtc* crtc = shown.find(part.id); crtc && *crtc != part)
                failures.push_back(outputNames(display, resources.get(), part) + ": could not be put back at " +
                                   describe(part) + " (" + why.parts[part.id] + "); " +
                                   whereItIs(*crtc, *now.find(part.id)));
        // The size is judged by its step's error, not by comparison, as the second plan may have
        // grown the screen since.
        if (plan.size && shown.size && !why.size.empty())
            failures.push_back("screen: could not be sized " + std::to_string(plan.size->width) + "x" +
                               std::to_string(plan.size->height) + " (" + why.size + "); it is " +
                               std::to_string(shown.size->width) + "x" + std::to_string(shown.size->height));
    }
    XUngrabServer(display);
    // Sends the ungrab at once, so other clients can go on.
    XSync(display, False);
    return failures;
}

} // namespace Rend
