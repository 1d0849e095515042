/*
 * Builds a chain of joints as a doubly linked list and bends it towards a target by small
 * rotations. Init reads the shape parameters at time zero, allocates the joints and lays them out
 * in a straight line. Update then changes angles, directions and positions in place, so the bend
 * reached in one call is where the next one starts. Render and the cost estimate only walk the
 * finished list. A null first joint means there is no chain, and update, render and the cost
 * estimate return early on it.
 */
#include "EFX/procedural/TentacleEffect.h"

#include "EFX/track/EffectCost.h"
#include "Core/variables/FloatVariable.h"
#include "Core/variables/IntegerVariable.h"
#include "Core/variables/StringVariable.h"
#include "Core/variables/Value.h"
#include "Core/variables/VectorValue.h"
#include "Core/variables/VectorVariable.h"
#include "EFX/track/DrawWithMode.h"
#include "EFX/draw/EffectDrawScope.h"
#include "EFX/track/NameLookup.h"
#include "EFX/procedural/ProceduralLimits.h"
#include "EFX/draw/ScreenPlacement.h"
#include "EFX/draw/ScreenSpace.h"
#include "Math/Scalar.h"
#include "Rend/Renderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace EFX {

namespace {
constexpr float kMinTurn = 0.000001f; // smaller turns leave the joints beyond in place
} // namespace

Math::Vector2 perpendicular(const Math::Vector2& v)
{
    return {-v.y, v.x};
}

// The sine is negated because y grows downwards: a quarter turn gives (0, -1), which points up on
// the screen.
Math::Vector2 directionFromAngle(float radians)
{
    return {std::cos(radians), -std::sin(radians)};
}

float radiansToDegrees(float radians)
{
    return radians * 57.29578f;
}

float angleBetween(const Math::Vector2& a, const Math::Vector2& b)
{
    // A zero vector makes this 0 / 0, which is not a number; it fails both comparisons below and
    // so ends in the 0 branch.
    const float c = a.dot(b) / (a.length() * b.length());
    return (c >= -1.0f && c <= 1.0f) ? std::acos(c) : 0.0f;
}

// The smart pointer holds just the base joint, and the links between joints are raw pointers, so
// this has to free the whole chain. The next pointer is read before its joint is deleted.
void TentacleEffect::JointDeleter::operator()(Joint* first) const
{
    while (first) { // one by one along the chain: no recursion however long
        Joint* next = first->next;
        delete first;
        first = next;
    }
}

// What init reads carries kNotify. "Num. Iterations", "Max. Change", "Effector" and "Color" do
// not: update or render evaluates them again on each call, so they need no rebuilt chain.
TentacleEffect::TentacleEffect()
{
    setDrawModeNotify();
    addParameter<Core::StringVariable>("Texture", "texture", std::string(), kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Length", "total tentacle length", 320.0f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Spacing", "space between each joints", 1.0f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Start Size", "start quad size", 16.0f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("End Size", "end quad size", 4.0f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Width", "quad width", 1.0f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Height", "quad height", 1.0f, kFlag1 | kNotify);
    addParameter<Core::IntegerVariable>("Num. Joints", "number of joints", 8, kFlag1 | kNotify);
    addParameter<Core::IntegerVariable>("Num. Iterations", "number of IK iterations", 10, kFlag1);
    addParameter<Core::FloatVariable>("Direction", "initial direction", 0.0f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Max. Change", "max change per iteration", 0.002f, kFlag1);
    addParameter<Core::FloatVariable>("Min. Angle", "min. joint angle", -0.39269909f, kFlag1 | kNotify);
    addParameter<Core::FloatVariable>("Max. Angle", "max. joint angle", 0.39269909f, kFlag1 | kNotify);
    addParameter<Core::Vector2Variable>("Position", "position", Math::Vector2(0.0f, 240.0f), kFlag1 | kNotify);
    addParameter<Core::Vector2Variable>("Effector", "position", Math::Vector2(320.0f, 240.0f));
    addParameter<Core::Vector4Variable>("Color", "RGBA color", Math::Vector4(1.0f, 1.0f, 1.0f, 1.0f));
}

TentacleEffect::~TentacleEffect() = default;

void TentacleEffect::freeJoints()
{
    firstJoint_.reset();
}

// Can be called again on a built effect: the old chain and texture are dropped first. The angle
// offsets are kept in members because update needs them whenever it moves a joint's window.
void TentacleEffect::init()
{
    freeJoints();
    texture_ = nullptr;
    storeDrawMode();
    texture_ = findTextureNamedBy(*this, "Texture");
    Core::IntegerValue joints;
    Core::FloatValue length, startSize, endSize, minAngle, maxAngle, width, height, direction;
    Core::Vector2Value position;
    evaluate("Num. Joints", 0.0f, &joints);
    evaluate("Length", 0.0f, &length);
    evaluate("Start Size", 0.0f, &startSize);
    evaluate("End Size", 0.0f, &endSize);
    evaluate("Min. Angle", 0.0f, &minAngle);
    evaluate("Max. Angle", 0.0f, &maxAngle);
    evaluate("Width", 0.0f, &width);
    evaluate("Height", 0.0f, &height);
    evaluate("Position", 0.0f, &position);
    evaluate("Direction", 0.0f, &direction);
    minAngleOffset_ = minAngle.getValue();
    maxAngleOffset_ = maxAngle.getValue();

    // With zero joints the loop below is skipped, so nothing is divided by n and the chain stays
    // null.
    const int n = Math::clamp(joints.getValue(), 0, kMaxTentacleJoints);
    Joint* tip = nullptr;
    for (int i = 0; i < n; ++i) {
        // The fraction stops short of 1, so the last joint does not quite reach "End Size": with 8
        // joints from 16 to 4, the tip gets 16 - 12 * 7/8 = 5.5.
        const float size = Math::lerp(startSize.getValue(), endSize.getValue(), float(i) / float(n));
        Joint* joint = new Joint;
        joint->length = length.getValue() / float(n);
        joint->width = width.getValue() * size;
        joint->height = height.getValue() * size;
        // The first joint goes to the owning pointer; each later one is hung behind the current
        // tip, with both links set.
        joint->previous = tip;
        if (tip)
            tip->next = joint;
        else
            firstJoint_.reset(joint);
        tip = joint;
    }
    resetJoints(firstJoint_.get(), position.getValue(), direction.getValue());
}

void TentacleEffect::release()
{
    texture_ = nullptr;
    freeJoints();
}

// Lays the joints from the given one onwards in a straight line, all at one angle, with each
// window centred on it. Each root is the previous root plus direction times length: from (0, 240)
// at angle 0 with length 40, the roots fall at x = 0, 40, 80 and so on.
void TentacleEffect::resetJoints(Joint* joint, Math::Vector2 position, float angle)
{
    for (; joint; joint = joint->next) {
        joint->position = position;
        joint->angle = angle;
        joint->minAngle = angle + minAngleOffset_;
        joint->maxAngle = angle + maxAngleOffset_;
        joint->direction = directionFromAngle(angle);
        joint->direction.normalize();
        joint->normal = perpendicular(joint->direction);
        joint->normal.normalize();
        position = position + joint->direction * joint->length;
    }
}

void TentacleEffect::update(float timeSec)
{
    Joint* first = firstJoint_.get();
    if (!first)
        return;
    Core::Vector2Value effector, position;
    Core::FloatValue direction, maxChange;
    Core::IntegerValue iterations;
    evaluate("Effector", timeSec, &effector);
    evaluate("Position", timeSec, &position);
    evaluate("Direction", 0.0f, &direction);
    // At or beyond either end of the interval the chain is straightened at the current "Position"
    // before the solve runs. In between, nothing writes the base joint's position, so a moving
    // "Position" has no effect there.
    if (timeSec <= getTimeInterval().getStart() || timeSec >= getTimeInterval().getEnd())
        resetJoints(first, position.getValue(), direction.getValue());
    evaluate("Num. Iterations", 0.0f, &iterations);
    evaluate("Max. Change", 0.0f, &maxChange);
    const float m = maxChange.getValue();

    Joint* tip = first;
    int jointCount = 1;
    for (; tip->next; tip = tip->next)
        ++jointCount;
    // A round can re-lay the outer joints once per turned joint, so its work grows with the square
    // of the chain length; the limit therefore takes the joint count too.
    const int rounds = clampTentacleIterations(iterations.getValue(), jointCount);
    const Math::Vector2 target = effector.getValue();
    // A chain of one joint has no joint before the tip, so the inner loop does nothing and that
    // joint keeps its angle.
    for (int round = 0; round < rounds; ++round)
        for (Joint* joint = tip->previous; joint; joint = joint->previous) {
            // The dot product is how far the target lies off the joint's axis, in pixels, and its
            // sign picks the side. At angle 0 with the target 100 pixels lower it is -100, so the
            // step is limited to -m and the joint turns downwards. Within one pixel of the axis
            // the step shrinks in proportion, which lets the joint settle instead of swinging
            // about it.
            const float step = Math::clamp(joint->normal.dot(joint->position - target) * m, -m, m);
            const float angle = Math::clamp(joint->angle + step, joint->minAngle, joint->maxAngle);
            // Taken after the window limit, so the outer joints follow the turn really made and
            // not the one asked for.
            const float turn = angle - joint->angle;
            joint->angle = angle;
            joint->direction = directionFromAngle(angle);
            joint->normal = perpendicular(joint->direction);
            // Written as a negated comparison so that a turn that is not a number is skipped as
            // well.
            if (!(std::fabs(turn) > kMinTurn))
                continue;
            // Must run outwards, since each root is placed from the joint before it, already
            // updated. The outer joints turn rigidly by the same amount, and their windows are
            // re-centred on their new angles. The base is never re-laid here, so its window stays
            // where resetJoints put it.
            for (Joint* after = joint->next; after; after = after->next) {
                const Joint& before = *after->previous;
                after->position = before.position + before.direction * before.length;
                after->angle += turn;
                after->minAngle = after->angle + minAngleOffset_;
                after->maxAngle = after->angle + maxAngleOffset_;
                after->direction = directionFromAngle(after->angle);
                after->normal = perpendicular(after->direction);
            }
        }
}

void TentacleEffect::render(Rend::Renderer* renderer, float timeSec)
{
    if (!renderer || !firstJoint_)
        return;
    Core::Vector4Value color;
    evaluate("Color", timeSec, &color);

    const EffectDrawScope drawScope;
    const ScreenScope screen;
    if (texture_) {
        renderer->bindTexture(0, texture_);
        setTextureWrap(GL_TEXTURE_2D, GL_CLAMP);
        setPlainTextureEnvironment();
    }
    glLineWidth(2);
    glEnable(GL_LINE_SMOOTH);
    double joints = 0;
    for (const Joint* joint = firstJoint_.get(); joint; joint = joint->next)
        ++joints;
    drawWithMode(getDrawMode(), [&] {
        // Each joint a quad and a loop of four segments.
        if (!admitEffectDraw(renderer, 2 * joints, Rend::Renderer::viewportViews(), 4 * joints))
            return;
        // Reads four floats starting at x, so the vector's components must lie next to each other
        // in memory.
        glColor4fv(&color.getValue().x);
        drawJoints();
    });
    // Puts back fixed values, width 1 and no smoothing, rather than whatever was set before the
    // draw.
    glLineWidth(1);
    glDisable(GL_LINE_SMOOTH);
    if (texture_)
        renderer->unbindTexture(0);
}

// The quad starts at the joint's root and is centred across its axis: a joint 16 wide and 16 high
// covers x from 0 to 16 and y from -8 to 8 before it is moved and turned.
void TentacleEffect::drawJoints() const
{
    for (const Joint* joint = firstJoint_.get(); joint; joint = joint->next) {
        const float w = joint->width, h = joint->height * 0.5f;
        const float corners[4][4] = {{1, 1, w, h}, {0, 1, 0, h}, {0, 0, 0, -h}, {1, 0, w, -h}}; // s, t, x, y
        glPushMatrix();
        glTranslatef(joint->position.x, joint->position.y, 0);
        // The angle is negated to agree with directionFromAngle: a quarter turn becomes -90
        // degrees, which carries the x axis to (0, -1).
        glRotatef(radiansToDegrees(-joint->angle), 0, 0, 1);
        for (const GLenum primitive : {GLenum(GL_QUADS), GLenum(GL_LINE_LOOP)}) {
            glBegin(primitive);
            for (const auto& corner : corners) {
                glTexCoord2f(corner[0], corner[1]);
                glVertex2f(corner[2], corner[3]);
            }
            glEnd();
        }
        glPopMatrix();
    }
}

Core::FrameCost TentacleEffect::frameCost(SharedCosts&) const
{
    if (!firstJoint_)
        return {};
    double joints = 0, fill = 0;
    for (const Joint* joint = firstJoint_.get(); joint; joint = joint->next) {
        joints += 1;
        // Sizes come straight from parameters and may be negative; the covered area may not.
        const double w = std::fabs(double(joint->width)), h = std::fabs(double(joint->height));
        fill += EffectCost::views(w * h) + EffectCost::views(2 * (w + h) * 2); // the quad, its 2-pixel outline
    }
    Core::FrameCost cost;
    cost.triangles = joints * (2 * EffectCost::kEffectTriangle + 4 * EffectCost::kLineSegment); // a quad, a loop
    cost.draws = joints * 2;
    cost.vertices = joints * 8;
    cost.fill = std::max(fill, 1.0); // each pass tallies a whole view: the joints can land anywhere
    // The pass count is applied before updates and bytes are filled in, because drawing in several
    // passes repeats neither the solve nor the memory.
    cost = cost * double(EffectCost::passes(getDrawMode()));
    const double most = double(kMaxTentacleJointUpdates);
    const double iterations = EffectCost::count(EffectCost::reach(*this, "Num. Iterations", most, 0, 0), most); // read at 0
    const int rounds = clampTentacleIterations(int(iterations), int(joints));
    // An upper bound on the joints touched: 8 joints allow 64 per round, while a round really
    // solves 7 and re-lays at most 28.
    cost.updates = double(rounds) * joints * joints;
    cost.bytes = joints * sizeof(Joint);
    return cost;
}

} // namespace EFX
