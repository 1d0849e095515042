// PolygonState: polygon rasterisation and shading. Fields in stream order: polygon mode
// (default GL_FILL), face (default GL_FRONT_AND_BACK), shade model (default GL_SMOOTH),
// each an index into its table. Disabled by default.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Rend/states/State.h"

namespace Rend {

class PolygonState : public State {
public:
    PolygonState() : State(Polygon) {}

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    int32_t getPolygonMode() const { return polygonMode; }
    void setPolygonMode(int32_t index) { polygonMode = index; }
    int32_t getFace() const { return face; }
    void setFace(int32_t index) { face = index; }
    int32_t getShadeModel() const { return shadeModel; }
    void setShadeModel(int32_t index) { shadeModel = index; }

private:
    int32_t polygonMode = 2;
    int32_t face = 2;
    int32_t shadeModel = 1;
};

using PolygonStateCreator = Core::CreatorOf<PolygonState>;

} // namespace Rend
