// SG::Terrain::exportLWO: the grid and the current triangle list as an LWO2 object file.
#include "SG/geometry/LwoFileWriter.h"
#include "SG/geometry/Terrain.h"

#include <cstdio>

namespace SG {

namespace {

const char kSurface[8] = "Default"; // with its zero: an even length, no pad

// One layer at the origin; the points; the triangles and their surface tags; the one
// surface, light grey.
void writeObject(LwoFileWriter& out, const std::vector<MeshVertex>& vertices, const std::vector<uint32_t>& indices)
{
    const long form = out.chunk("FORM");
    out.id("LWO2");

    out.chunk("TAGS", sizeof kSurface);
    out.bytes(kSurface, sizeof kSurface);

    const long layer = out.chunk("LAYR");
    out.u2(0); // number
    out.u2(0); // flags
    for (int i = 0; i < 3; ++i)
        out.f4(0); // pivot
    out.bytes("\0", 2); // empty name, padded
    out.closeChunk(layer);

    const long points = out.chunk("PNTS", static_cast<uint32_t>(12 * vertices.size()));
    for (const MeshVertex& v : vertices) {
        out.f4(v.position.x);
        out.f4(v.position.y);
        out.f4(v.position.z);
    }
    out.closeChunk(points);

    const long polygons = out.chunk("POLS");
    out.id("FACE");
    for (size_t k = 0; k + 2 < indices.size(); k += 3) {
        out.u2(3);
        out.vx(indices[k]);
        out.vx(indices[k + 1]);
        out.vx(indices[k + 2]);
    }
    out.closeChunk(polygons);

    const long tags = out.chunk("PTAG");
    out.id("SURF");
    const uint32_t triangles = static_cast<uint32_t>(indices.size() / 3);
    for (uint32_t t = 0; t < triangles; ++t) {
        out.vx(t);
        out.u2(0);
    }
    out.closeChunk(tags);

    const long surface = out.chunk("SURF");
    out.bytes(kSurface, sizeof kSurface);
    out.bytes("\0", 2); // empty source name, padded
    const long colour = out.subChunk("COLR");
    for (int i = 0; i < 3; ++i)
        out.f4(0.78f);
    out.vx(0); // no envelope
    out.closeSubChunk(colour);
    const long diffuse = out.subChunk("DIFF");
    out.f4(1.0f);
    out.vx(0);
    out.closeSubChunk(diffuse);
    out.closeChunk(surface);

    out.closeChunk(form);
}

// Something to write, and every index a VX can carry and a point of the grid.
bool exportable(const std::vector<MeshVertex>& vertices, const std::vector<uint32_t>& indices)
{
    const size_t triangles = indices.size() / 3;
    if (triangles == 0 || !LwoFileWriter::countsFit(vertices.size(), triangles))
        return false;
    for (uint32_t index : indices)
        if (index >= vertices.size())
            return false;
    return true;
}

} // namespace

int Terrain::exportLWO(const std::string& path) const
{
    if (!exportable(vertices_, indices_))
        return -1;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return -1;
    LwoFileWriter out(file);
    writeObject(out, vertices_, indices_);
    const bool written = out.flush();
    const bool closed = std::fclose(file) == 0;
    if (written && closed)
        return 0;
    std::remove(path.c_str()); // the file this export created, partly written
    return -1;
}

} // namespace SG
