#include "SG/geometry/Pipe.h"

#include "Core/stream/Stream.h"
#include "Core/variables/VectorValue.h"
#include "Core/variables/VectorVariable.h"
#include "Rend/Renderer.h"
#include "Rend/programs/ShaderLibrary.h"
#include "SG/core/Controller.h"
#include "SG/core/ShaderTransparency.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace SG {

namespace {

constexpr float kTwoPi = 6.2831855f;

bool isZero(const Math::Vector3& v)
{
    return v.x == 0 && v.y == 0 && v.z == 0;
}

// The coordinate axis least aligned with v (the lower index on ties).
Math::Vector3 leastAlignedAxis(const Math::Vector3& v)
{
    int axis = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(v[i]) < std::fabs(v[axis]))
            axis = i;
    Math::Vector3 unit;
    unit[axis] = 1;
    return unit;
}

// The ring frame (u, n) for the unit tangent t, carried on from the reference b; a
// reference parallel to t (or zero) gives way to the axis least aligned with t.
void ringFrame(const Math::Vector3& t, const Math::Vector3& b, Math::Vector3& u, Math::Vector3& n)
{
    u = b.cross(t).normalize();
    if (isZero(u))
        u = t.cross(leastAlignedAxis(t)).normalize().cross(t).normalize();
    n = t.cross(u).normalize();
}

class PathSampler {
public:
    explicit PathSampler(Core::Variable& position) : position_(position) {}
    Math::Vector3 at(float timeSec)
    {
        position_.evaluate(timeSec, &value_);
        return value_.getValue();
    }

private:
    Core::Variable& position_;
    Core::Vector3Value value_;
};

// The node's "Transform" controller's "Position" variable, when it is a vector one.
Core::Variable* findPath(const Node& node)
{
    const Core::Ref<Controller> transform = node.findController("Transform");
    if (!transform)
        return nullptr;
    Core::Variable* position = transform->findVariable("Position").get();
    return dynamic_cast<Core::Vector3Variable*>(position);
}

} // namespace

void superformula(float a, float b, float m, float n1, float n2, float n3, float phi, float& x, float& y)
{
    const float u = m * phi / 4;
    const float p = std::pow(std::fabs(std::cos(u) / a), n2);
    const float q = std::pow(std::fabs(std::sin(u) / b), n3);
    const float s = std::pow(p + q, 1 / n1);
    if (std::fabs(s) == 0) {
        x = y = 0;
        return;
    }
    x = std::cos(phi) / s;
    y = std::sin(phi) / s;
}

Pipe::Pipe()
{
    setDrawable(true);
}

void Pipe::setShader(const Core::Ref<Rend::Shader>& shader)
{
    shader_ = shader;
    takeTransparencyFrom(*this, shader_.get());
}

void Pipe::setTimeRange(float start, float end)
{
    startTime_ = start;
    endTime_ = end;
}

void Pipe::getTimeRange(float& start, float& end) const
{
    start = startTime_;
    end = endTime_;
}

void Pipe::setShape(float a, float b, float m, float n1, float n2, float n3, float radius)
{
    a_ = a;
    b_ = b;
    m_ = m;
    n1_ = n1;
    n2_ = n2;
    n3_ = n3;
    radius_ = std::max(radius, 0.0001f);
}

void Pipe::getShape(float& a, float& b, float& m, float& n1, float& n2, float& n3, float& radius) const
{
    a = a_;
    b = b_;
    m = m_;
    n1 = n1_;
    n2 = n2_;
    n3 = n3_;
    radius = radius_;
}

void Pipe::setSides(int32_t n)
{
    sides_ = std::max(n, 3);
}

void Pipe::setSamples(int32_t n)
{
    samples_ = std::max(n, 1);
}

void Pipe::clearGeometry()
{
    vertices_.clear();
    normals_.clear();
    indices_.clear();
}

void Pipe::postUpdate(float timeSec)
{
    clearGeometry();
    if (!(timeSec >= startTime_) || sides_ <= 0 || samples_ <= 0)
        return;

    // The counts in single precision, as the window and rate are floats: a 0.7 s window at
    // 10 a second is 7 steps of 0.1, where double arithmetic finds 6.9999999 and 6 steps.
    // The checks on them in double, before anything is reserved: a hostile window or sample
    // rate must neither overflow an int nor ask for a giant build.
    const float samples = static_cast<float>(samples_);
    const float duration = endTime_ - startTime_;
    const double total = std::trunc(duration * samples);
    const float elapsed = std::min(timeSec, endTime_) - startTime_;
    const double due = std::ceil(samples * elapsed);
    if (!(due >= 2) || !(total >= 1) || total > INT_MAX)
        return;
    const double vertexCount = due * sides_ + 2.0 * sides_ + 2;
    if (vertexCount > double(kMaxVertices))
        return;
    const int32_t rings = static_cast<int32_t>(due);

    Core::Variable* path = findPath(*this);
    if (!path)
        return;
    PathSampler position(*path);

    // Room for the whole pipe, as it stands at its end, from the first frame on: a pipe
    // growing while it plays then never reallocates. Past the vertex limit, room for now.
    const double fullRings = std::max(due, total + 1); // the last ring may round up
    const double roomRings = fullRings * sides_ + 2.0 * sides_ + 2 <= double(kMaxVertices) ? fullRings : due;
    const size_t sides = static_cast<size_t>(sides_);
    const size_t room = static_cast<size_t>(roomRings);
    vertices_.reserve(room * sides + 2 * sides + 2);
    normals_.reserve(room * sides + 2 * sides + 2);
    indices_.reserve(6 * (room + 1) * sides); // the sides between rings and the two caps

    const float dt = duration / static_cast<float>(total);
    Math::Vector3 previous = position.at(startTime_);
    const Math::Vector3 next = position.at(startTime_ + dt);
    // The sum of the first two samples serves as the first reference direction.
    Math::Vector3 reference = (next - previous).normalize().cross((next + previous).normalize()).normalize();
    Math::Vector3 u(0, 1, 0), n(0, 0, 1); // the frame of a path that starts paused
    Math::Vector3 boxMin = previous, boxMax = previous;

    buildCrossSection();
    for (int32_t i = 0; i < rings; ++i) {
        const float ti = i == rings - 1 ? timeSec : startTime_ + static_cast<float>(i) * dt;
        const Math::Vector3 p = position.at(ti + dt);
        const Math::Vector3 tangent = (p - previous).normalize();
        if (!isZero(tangent)) // a pause keeps the previous ring's frame
            ringFrame(tangent, reference, u, n);
        for (int c = 0; c < 3; ++c) {
            boxMin[c] = std::min(boxMin[c], p[c]);
            boxMax[c] = std::max(boxMax[c], p[c]);
        }
        previous = p;
        reference = n;
        for (const Math::Vector2& point : crossSection_) {
            vertices_.push_back(p + u * point.x + n * point.y);
            normals_.push_back(Math::Vector3());
        }
    }
    ringCount_ = rings;

    buildCaps();
    buildSideIndices(rings);
    computeNormals();
    setPosition(Math::Vector3());
    setRotation(Math::Vector3());
    fitBoundingSphere(boxMin, boxMax);
}

void Pipe::buildCrossSection()
{
    crossSection_.clear();
    if (sides_ <= 0)
        return;
    crossSection_.reserve(static_cast<size_t>(sides_));
    for (int32_t i = 0; i < sides_; ++i) {
        const float phi = static_cast<float>(i) * kTwoPi / static_cast<float>(sides_);
        float x, y;
        superformula(a_, b_, m_, n1_, n2_, n3_, phi, x, y);
        crossSection_.emplace_back(x * radius_, y * radius_);
    }
}

void Pipe::buildCaps()
{
    if (sides_ <= 0 || vertices_.size() < static_cast<size_t>(sides_))
        return;
    const uint32_t sides = static_cast<uint32_t>(sides_);
    const uint32_t first = static_cast<uint32_t>(vertices_.size());
    const uint32_t last = first - sides; // the last ring's first vertex
    const float inverseSides = 1.0f / static_cast<float>(sides);

    // The first cap takes ring 0 backwards, so it winds opposite to the second.
    vertices_.emplace_back();
    normals_.emplace_back();
    Math::Vector3 sum;
    for (uint32_t s = sides; s-- > 0;) {
        sum += vertices_[s];
        vertices_.push_back(vertices_[s]);
        normals_.emplace_back();
        indices_.insert(indices_.end(), {first, first + s + 1, first + (s + 1) % sides + 1});
    }
    vertices_[first] = sum * inverseSides;

    const uint32_t second = first + sides + 1;
    vertices_.emplace_back();
    normals_.emplace_back();
    sum = Math::Vector3();
    for (uint32_t p = 0; p < sides; ++p) {
        sum += vertices_[last + p];
        vertices_.push_back(vertices_[last + p]);
        normals_.emplace_back();
        indices_.insert(indices_.end(), {second, second + p + 1, second + (p + 1) % sides + 1});
    }
    vertices_[second] = sum * inverseSides;
}

void Pipe::buildSideIndices(int32_t rings)
{
    if (sides_ <= 0)
        return;
    const uint32_t sides = static_cast<uint32_t>(sides_);
    for (uint32_t i = 0; i + 1 < static_cast<uint32_t>(std::max(rings, 0)); ++i) {
        for (uint32_t j = 0; j < sides; ++j) {
            const uint32_t a = i * sides + j;
            const uint32_t b = i * sides + (j + 1) % sides;
            const uint32_t c = (i + 1) * sides + (j + 1) % sides;
            const uint32_t d = (i + 1) * sides + j;
            indices_.insert(indices_.end(), {a, b, c, a, c, d});
        }
    }
}

void Pipe::computeNormals()
{
    for (size_t k = 0; k + 2 < indices_.size(); k += 3) {
        const uint32_t i0 = indices_[k], i1 = indices_[k + 1], i2 = indices_[k + 2];
        const Math::Vector3 face = (vertices_[i1] - vertices_[i0]).cross(vertices_[i2] - vertices_[i0]);
        normals_[i0] += face;
        normals_[i1] += face;
        normals_[i2] += face;
    }
    for (Math::Vector3& normal : normals_)
        normal.normalize();
}

// The box of the path points plus twice the radius, grown to the farthest vertex when the
// cross-section reaches further than that.
void Pipe::fitBoundingSphere(const Math::Vector3& boxMin, const Math::Vector3& boxMax)
{
    const Math::Vector3 centre = Math::lerp(boxMin, boxMax, 0.5f);
    float radius = 0.5f * boxMin.distance(boxMax) + 2 * radius_;
    float farthestSquared = 0;
    for (const Math::Vector3& v : vertices_) {
        const Math::Vector3 d = v - centre;
        farthestSquared = std::max(farthestSquared, d.dot(d));
    }
    radius = std::max(radius, std::sqrt(farthestSquared));
    setBoundingSphere(Vis::BoundingSphere(centre, radius));
}

Core::FrameCost Pipe::frameCost() const
{
    // postUpdate's counts: due = ceil(samples · elapsed) rings, with elapsed ≤ the window,
    // so never more than total + 1; a build past kMaxVertices is not made.
    if (sides_ <= 0 || samples_ <= 0)
        return {};
    const double total = std::trunc((endTime_ - startTime_) * static_cast<float>(samples_));
    if (!(total >= 1) || total > INT_MAX)
        return {};
    const double sides = sides_;
    const double capVertices = 2 * sides + 2;
    const double mostRings = std::floor((double(kMaxVertices) - capVertices) / sides);
    const double rings = std::min(total + 1, mostRings);
    if (!(rings >= 2))
        return {};
    Core::FrameCost cost;
    cost.vertices = rings * sides + capVertices;
    cost.triangles = 2 * sides * (rings - 1) + 2 * sides;
    cost.draws = 1;
    // A path sample per ring and the two that start the build, each at what one evaluation
    // of the path costs (a spectrum function's history, an expression's length); the
    // controller's own count holds one of them.
    const Core::Variable* path = findPath(*this);
    cost.updates = (rings + 1) * (path ? path->evaluationCost().updates : 1);
    // Positions and normals, and the indices, with room for the whole pipe.
    cost.bytes = 2 * sizeof(Math::Vector3) * cost.vertices + 6 * sizeof(uint32_t) * sides * (rings + 1);
    return cost;
}

void Pipe::draw(Rend::Renderer* renderer)
{
    if (renderer)
        renderer->drawPipe(*this);
}

void Pipe::read(std::istream& in)
{
    Node::read(in);
    for (float* field : {&startTime_, &endTime_, &a_, &b_, &m_, &n1_, &n2_, &n3_, &radius_})
        *field = Core::readFloat(in);
    sides_ = Core::readI32(in);
    samples_ = Core::readI32(in);
    setShader(Rend::ShaderLibrary::instance().findShader(Core::readString(in)));
}

void Pipe::write(std::ostream& out)
{
    Node::write(out);
    for (float field : {startTime_, endTime_, a_, b_, m_, n1_, n2_, n3_, radius_})
        Core::writeFloat(out, field);
    Core::writeI32(out, sides_);
    Core::writeI32(out, samples_);
    Core::writeString(out, shader_ ? shader_->getName() : std::string());
}

} // namespace SG
