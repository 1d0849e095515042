// TentacleEffect: a chain of textured quads, largest at the base, that bends towards a
// moving target ("Effector") by a simple iterative inverse kinematics: every update turns
// the joints from the one before the tip back to the base, each by a small bounded step
// inside its angle window, and re-lays the joints beyond each turned one. Drawn in the
// 640 x 480 view. The chain is built by init; update and render allocate nothing.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "EFX/track/Effect.h"
#include "Math/Vector2.h"
#include "Rend/textures/Texture.h"

#include <memory>

namespace EFX {

// (−v.y, v.x): v turned by a quarter turn.
Math::Vector2 perpendicular(const Math::Vector2& v);
// (cos a, −sin a): the unit direction of angle a in the y-down view.
Math::Vector2 directionFromAngle(float radians);
float radiansToDegrees(float radians);
// The angle between a and b; 0 when it is not defined (a zero vector, rounding past ±1).
float angleBetween(const Math::Vector2& a, const Math::Vector2& b);

class TentacleEffect : public Effect {
public:
    struct Joint {
        Math::Vector2 position{0, 0};  // the joint's root, in pixels
        Math::Vector2 direction{1, 0}; // directionFromAngle(angle)
        Math::Vector2 normal{0, 1};    // perpendicular(direction)
        float angle = 0;               // radians
        float minAngle = 0, maxAngle = 0; // the window the solve may move the angle in
        float width = 0, height = 0;   // the quad, in pixels
        float length = 0;              // from this root to the next one's
        Joint* previous = nullptr;
        Joint* next = nullptr;
    };

    TentacleEffect();
    ~TentacleEffect() override;

    void init() override;
    void release() override;
    void update(float timeSec) override;
    void render(Rend::Renderer* renderer, float timeSec) override;
    Core::FrameCost frameCost(SharedCosts& shared) const override; // see EFX/track/EffectCost.h

    // The chain, base first; null without joints.
    const Joint* getFirstJoint() const { return firstJoint_.get(); }

private:
    void resetJoints(Joint* joint, Math::Vector2 position, float angle);
    void drawJoints() const;
    void freeJoints();

    struct JointDeleter {
        void operator()(Joint* first) const;
    };

    Core::Ref<Rend::Texture> texture_;
    std::unique_ptr<Joint, JointDeleter> firstJoint_;
    float minAngleOffset_ = 0;
    float maxAngleOffset_ = 0;
};

using TentacleEffectCreator = Core::CreatorOf<TentacleEffect>;

} // namespace EFX
