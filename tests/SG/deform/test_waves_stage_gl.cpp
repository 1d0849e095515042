// The show's waves stage keeps its bodies apart: played from its start every thirtieth of a
// second, in silence and on a full-scale kick (the block melts further on the kick), no two
// of its objects touch, as their deformed meshes stand in the world after each frame.
//
// Two surfaces are apart when their nearest vertices are further apart than the two meshes'
// reach: every point of a triangle lies within its longest edge / sqrt(3) of one of its
// corners, so the reach is the longest world-space edge of the frame over sqrt(3). A body
// could still be wholly inside a closed one; a ray from one of its vertices crossing the
// closed mesh an even number of times says it is not.
#include "SG/support/StageGLTest.h"

#include "Core/Spectrum.h"
#include "Math/Matrix4.h"
#include "Math/Perlin.h"
#include "SG/mesh/Model.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace {

using Math::Vector3;

constexpr int kFramesPerSec = 30;

struct Body {
    const char* name;
    bool closed; // a surface with an inside
};

const Body kBodies[] = {
    {"waves flag", false}, {"waves sphere", true}, {"waves block", true}, {"waves slime", true}, {"waves flyer", true},
};

struct Loudness {
    const char* name;
    float kick; // the spectrum's band 1, as the kick drum moves it
    friend void PrintTo(const Loudness& l, std::ostream* os) { *os << l.name; }
};

const Loudness kLoudness[] = {{"Silence", 0}, {"FullKick", 1}};

// A body's deformed mesh in the world after a frame.
struct Placed {
    std::vector<Vector3> vertices;
    const std::vector<SG::MeshFace>* faces = nullptr;
    float reach = 0;
    Vector3 least, most; // the vertices' box
};

Placed placed(const SG::Model& model)
{
    Placed p;
    const SG::Mesh& mesh = *model.getMesh();
    p.faces = &mesh.getFaces();
    const float inf = std::numeric_limits<float>::infinity();
    p.least = {inf, inf, inf};
    p.most = {-inf, -inf, -inf};
    for (const SG::MeshVertex& v : mesh.getVertices()) {
        const Vector3 w = v.position * model.getWorldMatrix();
        p.vertices.push_back(w);
        p.least = {std::min(p.least.x, w.x), std::min(p.least.y, w.y), std::min(p.least.z, w.z)};
        p.most = {std::max(p.most.x, w.x), std::max(p.most.y, w.y), std::max(p.most.z, w.z)};
    }
    float longest = 0;
    for (const SG::MeshFace& f : *p.faces)
        for (int corner = 0; corner < 3; ++corner)
            longest = std::max(longest,
                               p.vertices[f.indices[corner]].distance(p.vertices[f.indices[(corner + 1) % 3]]));
    p.reach = longest / std::sqrt(3.0f);
    return p;
}

bool inBox(const Vector3& v, const Vector3& least, const Vector3& most, float margin)
{
    return v.x >= least.x - margin && v.x <= most.x + margin && v.y >= least.y - margin && v.y <= most.y + margin &&
           v.z >= least.z - margin && v.z <= most.z + margin;
}

constexpr float kFarGap = 0.5f; // the gap told for bodies further apart than this

// The distance between the nearest vertices of the two less both reaches, at most kFarGap.
float gapBetween(const Placed& a, const Placed& b)
{
    const float margin = a.reach + b.reach, window = margin + kFarGap;
    float nearest = window;
    for (const Vector3& va : a.vertices) {
        if (!inBox(va, b.least, b.most, window))
            continue;
        for (const Vector3& vb : b.vertices)
            if (inBox(vb, a.least, a.most, window))
                nearest = std::min(nearest, va.distance(vb));
    }
    return nearest - margin;
}

// Whether the point is inside the closed mesh: a ray crosses it an odd number of times.
bool inside(const Vector3& point, const Placed& closed)
{
    const Vector3 direction = Vector3(0.62f, 0.55f, 0.56f).normalized(); // along no edge of the grids
    int crossings = 0;
    for (const SG::MeshFace& f : *closed.faces) {
        const Vector3& p0 = closed.vertices[f.indices[0]];
        const Vector3 e1 = closed.vertices[f.indices[1]] - p0, e2 = closed.vertices[f.indices[2]] - p0;
        const Vector3 h = direction.cross(e2);
        const float det = e1.dot(h);
        if (std::fabs(det) < 1e-12f)
            continue;
        const Vector3 s = point - p0;
        const float u = s.dot(h) / det;
        const Vector3 q = s.cross(e1);
        const float v = direction.dot(q) / det;
        crossings += u >= 0 && v >= 0 && u + v <= 1 && e2.dot(q) / det > 0;
    }
    return crossings % 2 == 1;
}

class WavesStage : public StageGLTest, public testing::WithParamInterface<Loudness> {
protected:
    void SetUp() override
    {
        StageGLTest::SetUp();
        Math::Perlin::instance()->init(0); // as the player seeds it: the sphere boils
    }
    void TearDown() override
    {
        Core::musicGetSpectrum()[1] = 0;
        Math::Perlin::destroyInstance();
        StageGLTest::TearDown();
    }
};

TEST_P(WavesStage, NoTwoBodiesTouch)
{
    loadStage("waves");
    ASSERT_TRUE(scene);
    std::vector<const SG::Model*> models;
    for (const Body& body : kBodies) {
        const auto* model = dynamic_cast<const SG::Model*>(scene->getRoot()->findNode(body.name).get());
        ASSERT_TRUE(model && model->getMesh()) << body.name;
        models.push_back(model);
    }
    Core::musicGetSpectrum()[1] = GetParam().kick;

    float leastGap = kFarGap;
    int failures = 0;
    for (int frame = 0; frame <= int(Show::kStageSeconds) * kFramesPerSec; ++frame) {
        const float timeSec = float(frame) / kFramesPerSec;
        drawFrame(timeSec);
        std::vector<Placed> bodies;
        for (const SG::Model* model : models)
            bodies.push_back(placed(*model));
        for (size_t a = 0; a < bodies.size(); ++a)
            for (size_t b = 0; b < bodies.size(); ++b) {
                if (a < b) {
                    const float gap = gapBetween(bodies[a], bodies[b]);
                    leastGap = std::min(leastGap, gap);
                    if (!(gap > 0) && failures++ < 8)
                        ADD_FAILURE() << kBodies[a].name << " touches " << kBodies[b].name << " at " << timeSec
                                      << " s (gap " << gap << ")";
                }
                if (a != b && kBodies[b].closed && inside(bodies[a].vertices[0], bodies[b]) && failures++ < 8)
                    ADD_FAILURE() << kBodies[a].name << " is inside " << kBodies[b].name << " at " << timeSec << " s";
            }
    }
    RecordProperty("leastGapThousandths", int(leastGap * 1000));
    EXPECT_EQ(glError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Loudness, WavesStage, testing::ValuesIn(kLoudness),
                         [](const testing::TestParamInfo<Loudness>& l) { return std::string(l.param.name); });

} // namespace
