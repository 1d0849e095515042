// Renderer: the frame's tally of what it submits, the draw bound it enforces, and the
// screen area of a draw's bounds under the current GL matrices.
#include "Rend/Renderer.h"

#include "Core/budget/FrameBudget.h"
#include "Rend/IndexBatch.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace Rend {

namespace {

// True for the first cut of the run only: it alone is reported.
bool firstCut()
{
    static bool reported = false;
    return !std::exchange(reported, true);
}

void reportCut(const char* what, double limit, const char* unit)
{
    if (!firstCut())
        return;
    std::fprintf(stderr, "frame cut: it would %s more than %.0f %s\n", what, limit, unit);
}

void reportSharedCut(double views, double triangles)
{
    if (!firstCut())
        return;
    std::fprintf(stderr,
                 "frame cut: it would cover %.0f views of the screen and draw %.0f triangles, more than a frame's "
                 "budget of the two together (%.0f views, or %.0f triangles)\n",
                 views, triangles, Core::FrameBudget::fill(), Core::FrameBudget::triangles());
}

// Screen rectangle of points under one clip-space transform, in normalised device
// coordinates clipped to the viewport; its area in views of the window (a pass into a
// smaller viewport or target covers less of it, a larger target more).
class ScreenRect {
public:
    ScreenRect()
    {
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        const Renderer* renderer = currentRenderer;
        if (renderer && renderer->getWindowWidth() > 0 && renderer->getWindowHeight() > 0 && viewport[2] > 0 &&
            viewport[3] > 0)
            viewsPerViewport_ = double(viewport[2]) * double(viewport[3]) /
                                (double(renderer->getWindowWidth()) * double(renderer->getWindowHeight()));
        float m[16], p[16]; // OpenGL's column order: row r, column c at [c * 4 + r]
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        glGetFloatv(GL_PROJECTION_MATRIX, p);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                clip_[c * 4 + r] = p[r] * m[c * 4] + p[4 + r] * m[c * 4 + 1] + p[8 + r] * m[c * 4 + 2] +
                                   p[12 + r] * m[c * 4 + 3];
    }

    // False once a point is not finite: the view then counts whole. A point behind the
    // near plane (clip z < -w) is kept for views, which clips the bounds there. w = 0 is a
    // point at infinity, in the direction (x, y, z).
    bool add(float x, float y, float z, float w = 1)
    {
        const float c[4] = {clip_[0] * x + clip_[4] * y + clip_[8] * z + clip_[12] * w,
                            clip_[1] * x + clip_[5] * y + clip_[9] * z + clip_[13] * w,
                            clip_[2] * x + clip_[6] * y + clip_[10] * z + clip_[14] * w,
                            clip_[3] * x + clip_[7] * y + clip_[11] * z + clip_[15] * w};
        if (!std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2]) || !std::isfinite(c[3]))
            return false;
        if (count_ < kKept)
            std::copy(c, c + 4, kept_[count_]);
        ++count_;
        if (c[2] + c[3] < 0) {
            ++behind_;
            return true;
        }
        return project(c);
    }

    // The rectangle's area. Bounds partly behind the near plane are cut there: each edge
    // from a point in front to one behind ends on the plane (for at most kKept points; past
    // that, the whole view). Nothing when every point lies behind it.
    double views()
    {
        if (behind_ == count_ && count_ > 0)
            return 0;
        if (behind_ > 0) {
            if (count_ > kKept)
                return viewsPerViewport_;
            for (int i = 0; i < count_; ++i)
                for (int j = 0; j < count_; ++j) {
                    const float* a = kept_[i];
                    const float* b = kept_[j];
                    const float da = a[2] + a[3], db = b[2] + b[3];
                    if (!(da >= 0 && db < 0))
                        continue;
                    const float t = da / (da - db);
                    const float c[4] = {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2]),
                                        a[3] + t * (b[3] - a[3])};
                    if (!project(c))
                        return viewsPerViewport_;
                }
        }
        const double width = std::min(maxX_, 1.0f) - std::max(minX_, -1.0f);
        const double height = std::min(maxY_, 1.0f) - std::max(minY_, -1.0f);
        return width > 0 && height > 0 ? width * height / 4 * viewsPerViewport_ : 0;
    }

    double wholeView() const { return viewsPerViewport_; }

private:
    static constexpr int kKept = 16; // a box's corners, and each of them at infinity

    // Widens the rectangle by a clip-space point in front of the eye; false when the point
    // does not project (at or behind the eye, or overflowing): the view then counts whole.
    bool project(const float* c)
    {
        if (!(c[3] > 0))
            return false;
        const float sx = c[0] / c[3], sy = c[1] / c[3];
        if (!std::isfinite(sx) || !std::isfinite(sy))
            return false;
        minX_ = std::min(minX_, sx), maxX_ = std::max(maxX_, sx);
        minY_ = std::min(minY_, sy), maxY_ = std::max(maxY_, sy);
        return true;
    }

    double viewsPerViewport_ = 1;
    int count_ = 0, behind_ = 0;
    float kept_[kKept][4];
    float clip_[16];
    float minX_ = 2, maxX_ = -2, minY_ = 2, maxY_ = -2;
};

} // namespace

void Renderer::startTally()
{
    const double nowSec = getTime();
    if (nowSec != tallyClockSec) {
        statistics.tally = FrameTally();
        statistics.cut = false;
    }
    tallyClockSec = nowSec;
}

bool Renderer::admit(double draws, double triangles, double fillViews)
{
    if (statistics.cut)
        return false;
    // Negated, so that a count that is not a number cuts the frame too.
    // Pixels and triangles share one bound: on the software rasteriser a frame at the fill
    // budget takes about as long as one at the triangle budget (an effect's triangles count
    // as many as its frame's estimate does), so a frame may spend either whole, or shares of
    // both that add up to one.
    const FrameTally& t = statistics.tally;
    const double views = t.fill + fillViews, drawn = t.triangles + triangles;
    if (!(views <= Core::FrameBudget::fill()))
        reportCut("cover", Core::FrameBudget::fill(), "views of the screen");
    else if (!(drawn <= Core::FrameBudget::triangles()))
        reportCut("draw", Core::FrameBudget::triangles(), "triangles");
    else if (!(views / Core::FrameBudget::fill() + drawn / Core::FrameBudget::triangles() <= 1))
        reportSharedCut(views, drawn);
    else if (!(t.draws + draws <= 2 * Core::FrameBudget::draws()))
        reportCut("make", 2 * Core::FrameBudget::draws(), "draw calls");
    else if (!(t.vertices <= 2 * Core::FrameBudget::vertices()))
        reportCut("rebuild", 2 * Core::FrameBudget::vertices(), "vertices");
    else {
        statistics.tally.draws += draws;
        statistics.tally.triangles += triangles;
        statistics.tally.fill += fillViews;
        return true;
    }
    statistics.cut = true;
    return false;
}

double Renderer::room(double draws, double fillViews, double trianglesEach, double verticesEach)
{
    startTally();
    const FrameTally& t = statistics.tally;
    const double views = t.fill + fillViews;
    if (statistics.cut || !(views <= Core::FrameBudget::fill()) ||
        !(t.draws + draws <= 2 * Core::FrameBudget::draws()))
        return -1;
    // The triangles' share of the bound that the fill leaves (admit's shared test), and the
    // vertices admit lets the tally reach.
    const double triangles = Core::FrameBudget::triangles() * (1 - views / Core::FrameBudget::fill()) - t.triangles;
    const double vertices = 2 * Core::FrameBudget::vertices() - t.vertices;
    double most = trianglesEach > 0 ? triangles / trianglesEach : HUGE_VAL;
    if (verticesEach > 0)
        most = std::min(most, vertices / verticesEach);
    return std::isnan(most) ? -1 : std::floor(most);
}

bool Renderer::admitDraw(double triangles, double fillViews)
{
    startTally();
    return admit(1, triangles, fillViews);
}

bool Renderer::admitBatches(const std::vector<IndexBatch>& batches, double fillViews)
{
    double triangles = 0;
    for (const IndexBatch& batch : batches)
        triangles += double(batch.getCount() / 3);
    startTally();
    return admit(double(batches.size()), triangles, fillViews);
}

bool Renderer::admitMore(double triangles, double fillViews)
{
    return admit(0, triangles, fillViews);
}

bool Renderer::admitWork(double fillViews)
{
    startTally();
    return admit(0, 0, fillViews);
}

double Renderer::pixelViews(double pixels) const
{
    const double window = double(windowWidth) * double(windowHeight);
    return window > 0 ? pixels / window : 1;
}

double Renderer::viewportViews()
{
    return ScreenRect().wholeView();
}

void Renderer::tallyVertices(double count)
{
    startTally();
    statistics.tally.vertices += count;
}

double Renderer::screenFill(const Math::Vector3* points, size_t count)
{
    ScreenRect rect;
    for (size_t i = 0; i < count; ++i)
        if (!rect.add(points[i].x, points[i].y, points[i].z))
            return rect.wholeView();
    return rect.views();
}

double Renderer::screenFill(const Math::Vector4* points, size_t count)
{
    ScreenRect rect;
    for (size_t i = 0; i < count; ++i)
        if (!rect.add(points[i].x, points[i].y, points[i].z, points[i].w))
            return rect.wholeView();
    return rect.views();
}

double Renderer::screenFill(const Math::Vector3& centre, float radius)
{
    ScreenRect rect;
    if (!std::isfinite(radius))
        return rect.wholeView();
    const float r = std::fabs(radius);
    for (int i = 0; i < 8; ++i)
        if (!rect.add(centre.x + (i & 1 ? r : -r), centre.y + (i & 2 ? r : -r), centre.z + (i & 4 ? r : -r)))
            return rect.wholeView();
    return rect.views();
}

double Renderer::screenFillOfRect(float x0, float y0, float x1, float y1)
{
    ScreenRect rect;
    if (!rect.add(x0, y0, 0) || !rect.add(x1, y0, 0) || !rect.add(x0, y1, 0) || !rect.add(x1, y1, 0))
        return rect.wholeView();
    return rect.views();
}

} // namespace Rend
