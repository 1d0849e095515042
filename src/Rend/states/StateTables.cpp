/*
 * Turns the small indices kept in states into OpenGL enumerants. Each value array is wrapped in an
 * EnumTable that records its length and fallback index, and glEnum does the bounds check and the
 * lookup; rgbScale does the same job for a scale factor. Stored indices are positions in these
 * arrays, so inserting or reordering entries changes the meaning of saved data. The tables are
 * constant data, with no set-up call needed before a lookup.
 */
#include "Rend/states/StateTables.h"

#include <GL/glew.h>

namespace Rend {

namespace {

// N is deduced from the array, so the recorded size follows when an entry is appended. The
// fallback index is not checked here and must be below N, because glEnum uses it without a second
// test. Only a pointer to the values is kept, so the array must have static lifetime.
template <size_t N>
constexpr EnumTable table(const char* name, const uint32_t (&values)[N], int32_t fallbackIndex)
{
    return EnumTable{name, values, N, fallbackIndex};
}

const uint32_t alphaCompareValues[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                       GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// The order differs from the alpha table: index 2 is GL_LEQUAL here but GL_EQUAL there, so an
// index must not be carried from one to the other.
const uint32_t depthCompareValues[] = {GL_NEVER,  GL_LESS,  GL_LEQUAL,   GL_GREATER,
                                       GL_GEQUAL, GL_EQUAL, GL_NOTEQUAL, GL_ALWAYS};
const uint32_t sourceFactorValues[] = {GL_ZERO,
                                       GL_ONE,
                                       GL_DST_COLOR,
                                       GL_ONE_MINUS_DST_COLOR,
                                       GL_SRC_ALPHA,
                                       GL_ONE_MINUS_SRC_ALPHA,
                                       GL_DST_ALPHA,
                                       GL_ONE_MINUS_DST_ALPHA,
                                       GL_SRC_ALPHA_SATURATE,
                                       GL_CONSTANT_COLOR,
                                       GL_ONE_MINUS_CONSTANT_COLOR,
                                       GL_CONSTANT_ALPHA,
                                       GL_ONE_MINUS_CONSTANT_ALPHA};
// Matches the source table only in part: 2 and 3 name the source colour instead of the destination
// colour, and without GL_SRC_ALPHA_SATURATE the constant factors start at 8, not 9.
const uint32_t destinationFactorValues[] = {GL_ZERO,
                                            GL_ONE,
                                            GL_SRC_COLOR,
                                            GL_ONE_MINUS_SRC_COLOR,
                                            GL_SRC_ALPHA,
                                            GL_ONE_MINUS_SRC_ALPHA,
                                            GL_DST_ALPHA,
                                            GL_ONE_MINUS_DST_ALPHA,
                                            GL_CONSTANT_COLOR,
                                            GL_ONE_MINUS_CONSTANT_COLOR,
                                            GL_CONSTANT_ALPHA,
                                            GL_ONE_MINUS_CONSTANT_ALPHA};
// Entry 0 is a marker, not an OpenGL equation; a caller must test for it, since glBlendEquation
// rejects 0.
const uint32_t blendEquationValues[] = {0, GL_FUNC_ADD, GL_MIN, GL_MAX, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT};
const uint32_t cullFaceValues[] = {GL_BACK, GL_FRONT, GL_FRONT_AND_BACK};
const uint32_t frontFaceValues[] = {GL_CW, GL_CCW};
const uint32_t fogHintValues[] = {GL_FASTEST, GL_NICEST};
const uint32_t fogModeValues[] = {GL_LINEAR, GL_EXP, GL_EXP2};
const uint32_t logicOpValues[] = {GL_CLEAR, GL_SET,  GL_COPY, GL_COPY_INVERTED, GL_NOOP,        GL_INVERT,
                                  GL_AND,   GL_NAND, GL_OR,   GL_NOR,           GL_XOR,         GL_EQUIV,
                                  GL_AND_REVERSE, GL_AND_INVERTED, GL_OR_REVERSE, GL_OR_INVERTED};
const uint32_t faceValues[] = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK};
// Entry 0 is likewise a marker that must not reach glColorMaterial.
const uint32_t colorMaterialValues[] = {0, GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_AMBIENT_AND_DIFFUSE};
const uint32_t shadeModelValues[] = {GL_FLAT, GL_SMOOTH};
const uint32_t polygonModeValues[] = {GL_POINT, GL_LINE, GL_FILL};
const uint32_t stencilOpValues[] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                    GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
const uint32_t envModeValues[] = {GL_REPLACE, GL_DECAL, GL_MODULATE, GL_BLEND, GL_ADD, GL_COMBINE_ARB};
const uint32_t combineFunctionValues[] = {GL_REPLACE,         GL_MODULATE,        GL_ADD,
                                          GL_ADD_SIGNED_ARB,  GL_SUBTRACT_ARB,    GL_INTERPOLATE_ARB,
                                          GL_DOT3_RGB_EXT,    GL_DOT3_RGBA_EXT};
// Index 0 is the unit's own texture, and texture unit n sits at n + 1, so unit 3 is index 4.
// Primary colour, constant and previous follow at 9, 10 and 11.
const uint32_t combineSourceValues[] = {GL_TEXTURE,          GL_TEXTURE0_ARB,   GL_TEXTURE1_ARB, GL_TEXTURE2_ARB,
                                        GL_TEXTURE3_ARB,     GL_TEXTURE4_ARB,   GL_TEXTURE5_ARB, GL_TEXTURE6_ARB,
                                        GL_TEXTURE7_ARB,     GL_PRIMARY_COLOR_ARB, GL_CONSTANT_ARB,
                                        GL_PREVIOUS_ARB};
const uint32_t combineAlphaFunctionValues[] = {GL_REPLACE,        GL_MODULATE,     GL_ADD,
                                               GL_ADD_SIGNED_ARB, GL_SUBTRACT_ARB, GL_INTERPOLATE_ARB};
const uint32_t combineOperandValues[] = {GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
// The values repeat so that RGB operand indices stay usable for alpha: 0 and 2 both give
// GL_SRC_ALPHA, 1 and 3 both give GL_ONE_MINUS_SRC_ALPHA.
const uint32_t combineAlphaOperandValues[] = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA,
                                              GL_ONE_MINUS_SRC_ALPHA};

} // namespace

namespace StateTables {
// The last argument is a position in the array, not an enumerant: 7 here selects GL_ALWAYS, which
// lets every fragment pass the alpha test. Moving entries means updating it too.
const EnumTable alphaCompare = table("alpha compare", alphaCompareValues, 7);
const EnumTable depthCompare = table("depth/stencil compare", depthCompareValues, 1);
// Falls back to GL_SRC_ALPHA, which with the destination fallback GL_ONE gives additive blending
// weighted by source alpha.
const EnumTable sourceFactor = table("source factor", sourceFactorValues, 4);
const EnumTable destinationFactor = table("destination factor", destinationFactorValues, 1);
const EnumTable blendEquation = table("blend equation", blendEquationValues, 1);
const EnumTable cullFace = table("cull face", cullFaceValues, 0);
const EnumTable frontFace = table("front face", frontFaceValues, 1);
const EnumTable fogHint = table("fog hint", fogHintValues, 1);
const EnumTable fogMode = table("fog mode", fogModeValues, 0);
const EnumTable logicOp = table("logic op", logicOpValues, 1);
const EnumTable face = table("face", faceValues, 2);
const EnumTable colorMaterial = table("colour material", colorMaterialValues, 4);
const EnumTable shadeModel = table("shade model", shadeModelValues, 1);
const EnumTable polygonMode = table("polygon mode", polygonModeValues, 2);
const EnumTable stencilOp = table("stencil op", stencilOpValues, 0);
const EnumTable envMode = table("env mode", envModeValues, 2);
const EnumTable combineFunction = table("combine function", combineFunctionValues, 1);
const EnumTable combineAlphaFunction = table("combine alpha function", combineAlphaFunctionValues, 1);
// Falls back to GL_PREVIOUS_ARB, the last entry, which is also the default first source in
// TextureEnv.
const EnumTable combineSource = table("combine source", combineSourceValues, 11);
const EnumTable combineOperand = table("combine operand", combineOperandValues, 0);
const EnumTable combineAlphaOperand = table("combine alpha operand", combineAlphaOperandValues, 2);
} // namespace StateTables

// With cullFace, which has three entries, index 2 gives GL_FRONT_AND_BACK, while 3 or -1 becomes
// fallback 0 and gives GL_BACK. A result of 0 can be a valid entry, so it does not signal a failed
// lookup.
uint32_t glEnum(const EnumTable& table, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= table.size)
        index = table.fallbackIndex;
    return table.values[index];
}

// Index 2 gives 4, while 3 or -1 gives 1. The literal 3 in the test must stay equal to the length
// of the scales array.
float rgbScale(int32_t index)
{
    static const float scales[] = {1.0f, 2.0f, 4.0f};
    return index >= 0 && index < 3 ? scales[index] : 1.0f;
}

} // namespace Rend
