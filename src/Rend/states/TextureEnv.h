// TextureEnv: the texturing set-up of one texture unit that a texture state carries: how
// the texture combines with the fragment (fixed modes or the ARB combiner), texture
// coordinate generation and the wrap mode of each axis. Numbers only; the renderer applies
// them (Renderer::applyTextureEnv). Stream form: 170 bytes, fields in declaration order.
#pragma once

#include "Core/stream/ClassRegistry.h"
#include "Core/stream/Streamable.h"
#include "Math/Plane.h"
#include "Math/Vector4.h"

#include <cstdint>

namespace Rend {

class TextureEnv : public Core::Streamable {
public:
    // Wrap bits for axis a (S = 0, T = 1, R = 2); on one axis the first set choice wins, in
    // this order. Mirror-once-to-edge fits the 16-bit word for S only.
    static constexpr uint16_t kWrapClamp = 0x1;
    static constexpr uint16_t kWrapRepeat = 0x8;
    static constexpr uint16_t kWrapClampToBorder = 0x40;
    static constexpr uint16_t kWrapClampToEdge = 0x200;
    static constexpr uint16_t kWrapMirrorOnce = 0x1000;
    static constexpr uint16_t kWrapMirrorOnceToEdgeS = 0x8000;

    // Coordinate generation modes.
    enum Generation : int32_t {
        GenerationOff = 0,
        GenerationUnchanged = 1,
        GenerationSphereMap = 2,
        GenerationObjectLinear = 3,
        GenerationEyeLinear = 4,
        GenerationReflectionMap = 5, // cube maps
        GenerationNormalMap = 6,     // cube maps
    };

    TextureEnv();

    void read(std::istream& in) override;
    void write(std::ostream& out) override;

    int32_t getMode() const { return mode; }
    void setMode(int32_t index) { mode = index; }
    uint16_t getWrap() const { return wrap; }
    void setWrap(uint16_t bits) { wrap = bits; }
    int32_t getGeneration() const { return generation; }
    void setGeneration(int32_t value) { generation = value; }
    // Planes of S, T, R and Q (index 0-3) for the linear generation modes.
    Math::Plane getPlane(unsigned axis) const { return planes[axis & 3]; }
    void setPlane(unsigned axis, const Math::Plane& plane) { planes[axis & 3] = plane; }
    Math::Vector4 getFirstColor() const { return firstColor; }
    void setFirstColor(const Math::Vector4& c) { firstColor = c; }
    Math::Vector4 getEnvColor() const { return envColor; }
    void setEnvColor(const Math::Vector4& c) { envColor = c; }
    int32_t getCombineRGB() const { return combineRGB; }
    void setCombineRGB(int32_t index) { combineRGB = index; }
    int32_t getCombineAlpha() const { return combineAlpha; }
    void setCombineAlpha(int32_t index) { combineAlpha = index; }
    // Combiner arguments 0-2.
    int32_t getSourceRGB(unsigned arg) const { return sourceRGB[arg % 3]; }
    void setSourceRGB(unsigned arg, int32_t index) { sourceRGB[arg % 3] = index; }
    int32_t getSourceAlpha(unsigned arg) const { return sourceAlpha[arg % 3]; }
    void setSourceAlpha(unsigned arg, int32_t index) { sourceAlpha[arg % 3] = index; }
    int32_t getOperandRGB(unsigned arg) const { return operandRGB[arg % 3]; }
    void setOperandRGB(unsigned arg, int32_t index) { operandRGB[arg % 3] = index; }
    int32_t getOperandAlpha(unsigned arg) const { return operandAlpha[arg % 3]; }
    void setOperandAlpha(unsigned arg, int32_t index) { operandAlpha[arg % 3] = index; }
    int32_t getRGBScale() const { return rgbScaleIndex; }
    void setRGBScale(int32_t index) { rgbScaleIndex = index; }
    int32_t getLastValue() const { return lastValue; }
    void setLastValue(int32_t value) { lastValue = value; }

private:
    int32_t mode = 2;       // env mode table: GL_MODULATE
    uint16_t wrap = 0x18;   // repeat on S and T
    int32_t generation = GenerationOff;
    Math::Plane planes[4];
    Math::Vector4 firstColor{0, 0, 0, 255}; // kept for the stored format, never applied
    Math::Vector4 envColor{0, 0, 0, 255};   // GL_TEXTURE_ENV_COLOR in blend mode, as stored
    int32_t combineRGB = 1;                 // GL_MODULATE
    int32_t combineAlpha = 1;
    int32_t sourceRGB[3] = {11, 0, 10};     // previous, texture, constant
    int32_t sourceAlpha[3] = {11, 0, 10};
    int32_t operandRGB[3] = {0, 0, 0};      // source colour
    int32_t operandAlpha[3] = {2, 2, 2};    // source alpha
    int32_t rgbScaleIndex = 0;              // scale 1
    int32_t lastValue = 0;                  // kept for the stored format, never applied
};

using TextureEnvCreator = Core::CreatorOf<TextureEnv>;

} // namespace Rend
