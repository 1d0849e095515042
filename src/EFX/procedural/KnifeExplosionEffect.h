// KnifeExplosionEffect: shows a texture on a square and breaks it apart. Init cuts the
// square with "Knives" random straight cuts into convex shards that keep their piece of the
// texture (no GL call); render pushes every shard along its own direction, drops it by
// "Gravity" and spins it, all in proportion to "Explode" (0: the intact square), and can
// trace the shards with a white "Outline". A null renderer or no shards draw nothing.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/Ref.h"
#include "EFX/track/Effect.h"
#include "Math/Plane.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "Math/Vector4.h"
#include "Rend/textures/Texture.h"

#include <list>
#include <vector>

namespace EFX {

class KnifeExplosionEffect : public Effect {
public:
    struct Vertex {
        Math::Vector3 position;
        Math::Vector2 texCoord;
    };

    struct Shard {
        Math::Vector3 centre;    // the pivot: the vertices' average, jittered in x and y
        Math::Vector3 direction; // unit; the way the shard flies
        Math::Vector3 spin;      // degrees about x, y and z per unit of "Explode"
        Math::Plane plane;       // its normal is the polygon's
        std::vector<Vertex> vertices; // a convex polygon, at least three once stored
    };

    // Which side of a cut a point lies on.
    enum Side : int { kOnPlane = 0, kNegative = 1, kPositive = 2 };

    KnifeExplosionEffect();
    ~KnifeExplosionEffect() override;

    void init() override;    // texture, draw mode, the shards cut afresh
    void release() override; // drops the texture and the shards
    void render(Rend::Renderer* renderer, float timeSec) override;
    Core::FrameCost frameCost(SharedCosts& shared) const override; // see EFX/track/EffectCost.h

    // One cut over the whole list: each shard present at the start is split (its parts go
    // to the front of the list) or, when the plane misses it, replaced by a copy at the front.
    void cutShards(const Math::Plane& plane);
    // Stores the parts of the shard on each side that have at least three vertices, the
    // positive side's before the negative side's; true when one was stored.
    bool splitShard(const Shard& shard, const Math::Plane& plane);
    static int classifyDistance(float distance, float epsilon);
    void drawShards(const Math::Vector4& color, float explode, float gravity, float outline) const;

    const std::list<Shard>& getShards() const { return shards_; }
    const Core::Ref<Rend::Texture>& getTexture() const { return texture_; }

private:
    void finishShards(float randomness);
    // The views a pass of the shards covers, with outlines of that width (none at 0.5 or below).
    double fillViews(double outline) const;

    Core::Ref<Rend::Texture> texture_;
    std::list<Shard> shards_; // drawing order; splitting inserts at the front mid-walk
};

using KnifeExplosionEffectCreator = Core::CreatorOf<KnifeExplosionEffect>;

} // namespace EFX
