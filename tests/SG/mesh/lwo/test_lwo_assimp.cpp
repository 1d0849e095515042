// assimp, an independent LWO2 reader, reads each fixture of the writer too: per material the
// same triangle count, and the same point positions (assimp turns z over for its
// right-handed space).
#include "SG/mesh/lwo/LwoReader.h"
#include "SG/support/LwoFixtures.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

// The fixture's layer 0 is reduced to a triangle count per surface name and a set of exact point
// positions; assimp's meshes from the same bytes are then added up per material and looked up in
// that set.
TEST(LwoAssimp, FixturesAgree)
{
    for (const auto& [name, bytes] : LwoFixtures::seeds()) {
        SCOPED_TRACE(name);
        lwoObjectPtr object = lwoLoadFromMemory(name, bytes.data(), bytes.size());
        ASSERT_TRUE(object);
        const lwoLayer& layer = *object->layers[0];
        std::map<std::string, size_t> ours;
        // Adding the comparison counts only triangles, but operator[] makes the key even when it
        // adds 0, so a surface with just lines or points still has to show up in assimp's map.
        for (const lwoPolygon& p : layer.polygons)
            ours[p.surface ? p.surface->name : ""] += p.count == 3;
        std::set<std::tuple<float, float, float>> points;
        for (uint32_t i = 0; i < layer.points.count; ++i)
            points.emplace(layer.points.positions[3 * i], layer.points.positions[3 * i + 1],
                           layer.points.positions[3 * i + 2]);

        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), aiProcess_Triangulate, "lwo");
        ASSERT_TRUE(scene) << importer.GetErrorString();
        std::map<std::string, size_t> theirs;
        for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
            const aiMesh& mesh = *scene->mMeshes[m];
            aiString material;
            scene->mMaterials[mesh.mMaterialIndex]->Get(AI_MATKEY_NAME, material);
            theirs[material.C_Str()] += mesh.mNumFaces;
            for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
                const aiVector3D& p = mesh.mVertices[v];
                // The lookup has no tolerance, as both readers decode the same stored floats. A
                // zero z negated to -0 still matches, because the tuple's ordering treats the two
                // as equal.
                EXPECT_TRUE(points.count({p.x, p.y, -p.z})) << p.x << " " << p.y << " " << p.z;
            }
        }
        EXPECT_EQ(ours, theirs);
    }
}
