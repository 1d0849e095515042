// StateTables: the fixed tables that turn the small indices stored in render states and
// texture environments into OpenGL enumerants. Each table's order is part of the stored
// format. Every lookup goes through glEnum, which never hands out a value outside a table:
// an index out of range selects the table's fallback (the entry the state classes default
// to). Touches no GL state.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Rend {

struct EnumTable {
    const char* name;         // for messages and tests
    const uint32_t* values;   // GL enumerants by index
    size_t size;
    int32_t fallbackIndex;    // used for an index outside 0..size-1
};

namespace StateTables {
extern const EnumTable alphaCompare;       // alpha test: NEVER LESS EQUAL LEQUAL GREATER NOTEQUAL GEQUAL ALWAYS
extern const EnumTable depthCompare;       // depth and stencil: NEVER LESS LEQUAL GREATER GEQUAL EQUAL NOTEQUAL ALWAYS
extern const EnumTable sourceFactor;
extern const EnumTable destinationFactor;
extern const EnumTable blendEquation;      // index 0 holds 0: "leave the equation alone"
extern const EnumTable cullFace;
extern const EnumTable frontFace;
extern const EnumTable fogHint;
extern const EnumTable fogMode;
extern const EnumTable logicOp;
extern const EnumTable face;               // material and polygon faces
extern const EnumTable colorMaterial;      // index 0 holds 0: no colour material
extern const EnumTable shadeModel;
extern const EnumTable polygonMode;
extern const EnumTable stencilOp;
extern const EnumTable envMode;
extern const EnumTable combineFunction;      // RGB combine
extern const EnumTable combineAlphaFunction; // the same without the two DOT3 entries, which alpha refuses
extern const EnumTable combineSource;
extern const EnumTable combineOperand;       // RGB operands
extern const EnumTable combineAlphaOperand;  // the same indices; alpha takes no colour operand, so
                                             // a colour operand stands for its alpha counterpart
} // namespace StateTables

// The enumerant at `index`, or the table's fallback entry when the index is out of range.
uint32_t glEnum(const EnumTable& table, int32_t index);

// The RGB scale of a texture environment (1, 2 or 4); 1 for an index out of range.
float rgbScale(int32_t index);

} // namespace Rend
