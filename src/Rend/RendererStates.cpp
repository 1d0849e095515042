// The renderer's side of the render states: the state mask, the default states, and what
// each kind of state does in OpenGL. Every enumeration goes through glEnum, so no index
// read from a file can reach the driver as an enumerant outside its table.
#include "Rend/states/AlphaState.h"
#include "Rend/states/BlendState.h"
#include "Rend/states/CullState.h"
#include "Rend/states/DitherState.h"
#include "Rend/states/FogState.h"
#include "Rend/programs/GLSLProgram.h"
#include "Rend/IndexBatch.h"
#include "Rend/states/LogicOpState.h"
#include "Rend/states/MaterialState.h"
#include "Rend/states/PolygonState.h"
#include "Rend/states/ProgramState.h"
#include "Rend/Renderer.h"
#include "Rend/states/StateTables.h"
#include "Rend/states/StencilState.h"
#include "Rend/states/TextureEnv.h"
#include "Rend/states/TextureState.h"
#include "Rend/states/ZBufferState.h"

#include <GL/glew.h>

#include <algorithm>

namespace Rend {

namespace {

namespace T = StateTables;

void enableIf(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

// GL reads four floats from this address, so the vector's components must lie one after another
// from x. The pointer is good only while the vector lives; a temporary passed in the same call
// expression lasts long enough.
const float* rgba(const Math::Vector4& c)
{
    return &c.x;
}

// The wrap mode the flags choose for one axis (S = 0, T = 1, R = 2), 0 to leave it alone.
// The first set choice wins; a choice whose extension is missing falls back to GL_CLAMP.
GLint wrapMode(uint16_t flags, int axis)
{
    // Each flag constant is the bit for S, and shifting it by the axis gives the bit for T (one
    // place up) or R (two places up). The tests run in order of precedence, so with both clamp and
    // repeat set for an axis, clamp is used.
    if (flags & (TextureEnv::kWrapClamp << axis))
        return GL_CLAMP;
    if (flags & (TextureEnv::kWrapRepeat << axis))
        return GL_REPEAT;
    if (flags & (TextureEnv::kWrapClampToBorder << axis))
        return GLEW_ARB_texture_border_clamp ? GL_CLAMP_TO_BORDER_ARB : GL_CLAMP;
    if (flags & (TextureEnv::kWrapClampToEdge << axis))
        return GLEW_EXT_texture_edge_clamp || GLEW_SGIS_texture_edge_clamp ? GL_CLAMP_TO_EDGE : GL_CLAMP;
    if (flags & (TextureEnv::kWrapMirrorOnce << axis))
        return GLEW_ATI_texture_mirror_once ? GL_MIRROR_CLAMP_ATI : GL_CLAMP;
    if (axis == 0 && (flags & TextureEnv::kWrapMirrorOnceToEdgeS))
        return GLEW_ATI_texture_mirror_once ? GL_MIRROR_CLAMP_TO_EDGE_ATI : GL_CLAMP;
    // Zero tells applyTextureEnv to skip the axis, so the texture keeps the wrap mode it already
    // has.
    return 0;
}

// The targets whose textures take every wrap mode (a rectangle texture refuses repeat and
// the mirror modes, and this renderer makes none).
bool isTextureTarget(uint32_t target)
{
    switch (target) {
    case GL_TEXTURE_1D:
    case GL_TEXTURE_2D:
    case GL_TEXTURE_3D:
    case GL_TEXTURE_CUBE_MAP_ARB:
        return true;
    default:
        return false;
    }
}

void setTexGen(GLenum coord, GLint mode)
{
    glTexGeni(coord, GL_TEXTURE_GEN_MODE, mode);
}

void enableTexGen(std::initializer_list<GLenum> capabilities, bool on)
{
    for (GLenum capability : capabilities)
        enableIf(capability, on);
}

// The order matches the axis numbers used for the planes, and the first three entries are the S, T
// and R that the cube map modes generate.
const GLenum kCoords[4] = {GL_S, GL_T, GL_R, GL_Q};

} // namespace

// The array is indexed by state type, and a default is what endState goes back to. Program has no
// entry: a program is ended by unbinding it, and applyDefaultState passes over an empty slot.
void Renderer::createDefaultStates()
{
    defaultStates[State::Alpha] = new AlphaState;
    defaultStates[State::Blend] = new BlendState;
    defaultStates[State::Cull] = new CullState;
    defaultStates[State::Dither] = new DitherState;
    defaultStates[State::Fog] = new FogState;
    defaultStates[State::LogicOp] = new LogicOpState;
    defaultStates[State::Material] = new MaterialState;
    defaultStates[State::Polygon] = new PolygonState;
    defaultStates[State::Stencil] = new StencilState;
    defaultStates[State::Texture] = new TextureState;
    defaultStates[State::ZBuffer] = new ZBufferState;
}

// A type's bit is its own number, so type 3 gives 0x8, while Program takes bits 11 and 12 together
// (0x1800). A type out of range gives 0, which makes setStateWritable change nothing and
// isStateWritable answer false, without an undefined shift.
uint32_t Renderer::stateBits(int32_t type)
{
    if (type < 0 || type >= State::kTypeCount)
        return 0;
    return type == State::Program ? 0x1800u : 1u << type;
}

void Renderer::setStateWritable(int32_t type, bool writable)
{
    if (writable)
        stateMask |= stateBits(type);
    else
        stateMask &= ~stateBits(type);
}

bool Renderer::isStateWritable(int32_t type) const
{
    // For Program either of its two bits is enough; setStateWritable sets and clears them as a
    // pair.
    return (stateMask & stateBits(type)) != 0;
}

const Core::Ref<State>& Renderer::getDefaultState(int32_t type) const
{
    // The function returns a reference, so the empty answer for a bad type needs an object that
    // outlives the call.
    static const Core::Ref<State> none;
    return type >= 0 && type < State::kTypeCount ? defaultStates[type] : none;
}

void Renderer::applyAlphaState(const AlphaState* state)
{
    if (!state || !isStateWritable(State::Alpha))
        return;
    if (state->isEnabled()) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(glEnum(T::alphaCompare, state->getFunction()), state->getReference());
    } else {
        // The function is reset along with the test, so a later bare glEnable of the test would
        // let every fragment pass.
        glDisable(GL_ALPHA_TEST);
        glAlphaFunc(GL_ALWAYS, 0);
    }
}

void Renderer::applyBlendState(const BlendState* state)
{
    if (!state || !isStateWritable(State::Blend))
        return;
    if (state->isEnabled()) {
        glEnable(GL_BLEND);
        const GLenum equation = glEnum(T::blendEquation, state->getEquation());
        if (GLEW_EXT_blend_minmax && equation != 0) // 0: keep the current equation
            glBlendEquationEXT(equation);
        const GLenum source = glEnum(T::sourceFactor, state->getSource());
        const GLenum destination = glEnum(T::destinationFactor, state->getDestination());
        // Separate alpha factors need the extension; without it the colour factors serve for alpha
        // as well.
        if (state->isSeparate() && GLEW_EXT_blend_func_separate)
            glBlendFuncSeparateEXT(source, destination, glEnum(T::sourceFactor, state->getSourceAlpha()),
                                   glEnum(T::destinationFactor, state->getDestinationAlpha()));
        else
            glBlendFunc(source, destination);
    } else {
        // Besides switching blending off, this restores addition and the usual transparency
        // factors. An enabled state whose equation maps to 0 keeps the current equation, so what
        // is left here can carry over to it.
        if (GLEW_EXT_blend_minmax)
            glBlendEquationEXT(GL_FUNC_ADD);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_BLEND);
    }
}

void Renderer::applyCullState(const CullState* state)
{
    // Unlike the other kinds, culling is never left as it was: a masked kind or a missing
    // state (also after shutdown) puts culling back to its defaults.
    if (!state || !isStateWritable(State::Cull)) {
        glDisable(GL_CULL_FACE);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
        glFrontFace(GL_CCW);
        glCullFace(GL_BACK);
        return;
    }
    enableIf(GL_CULL_FACE, state->isEnabled());
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, state->isTwoSided() ? 1 : 0);
    glFrontFace(glEnum(T::frontFace, state->getFrontFace()));
    glCullFace(glEnum(T::cullFace, state->getCullFace()));
}

void Renderer::applyDitherState(const DitherState* state)
{
    if (!state || !isStateWritable(State::Dither))
        return;
    enableIf(GL_DITHER, state->isEnabled());
}

void Renderer::applyFogState(const FogState* state)
{
    if (!state || !isStateWritable(State::Fog))
        return;
    // A disabled state leaves the fog parameters alone; they have no effect until an enabled state
    // sets them all again.
    if (!state->isEnabled()) {
        glDisable(GL_FOG);
        return;
    }
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, static_cast<GLint>(glEnum(T::fogMode, state->getMode())));
    glFogf(GL_FOG_DENSITY, std::max(0.0f, state->getDensity())); // GL refuses a negative density
    glFogf(GL_FOG_START, state->getStart());
    glFogf(GL_FOG_END, state->getEnd());
    glFogfv(GL_FOG_COLOR, rgba(state->getColor()));
    glHint(GL_FOG_HINT, glEnum(T::fogHint, state->getHint()));
}

void Renderer::applyLogicOpState(const LogicOpState* state)
{
    if (!state || !isStateWritable(State::LogicOp))
        return;
    if (state->isEnabled()) {
        glEnable(GL_COLOR_LOGIC_OP);
        glLogicOp(glEnum(T::logicOp, state->getOperation()));
    } else {
        glDisable(GL_COLOR_LOGIC_OP);
    }
}

void Renderer::applyMaterialState(const MaterialState* state)
{
    if (!state || !isStateWritable(State::Material))
        return;
    if (!state->isEnabled()) {
        // A disabled material still gives the object a colour: ambient and diffuse follow the
        // current colour, which is set to the state's diffuse. The parameters to follow are chosen
        // before tracking is enabled, because enabling it copies the current colour at once into
        // whichever parameters are selected.
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        glColor4fv(rgba(state->getDiffuse()));
        return;
    }
    const GLenum face = glEnum(T::face, state->getFace());
    const GLenum colorMaterial = glEnum(T::colorMaterial, state->getColorMaterial());
    // A zero from the table means that no material parameter follows the current colour, so the
    // full material is sent instead.
    if (colorMaterial != 0) {
        glEnable(GL_COLOR_MATERIAL);
        glColorMaterial(face, colorMaterial);
        glColor4fv(rgba(state->getDiffuse()));
    } else {
        // Tracking must be off before the material is sent: while it is on, the tracked parameters
        // follow the current colour and the values given to glMaterial for them would not hold.
        glDisable(GL_COLOR_MATERIAL);
        glMaterialfv(face, GL_AMBIENT, rgba(state->getAmbient()));
        glMaterialfv(face, GL_DIFFUSE, rgba(state->getDiffuse()));
        glMaterialfv(face, GL_SPECULAR, rgba(state->getSpecular()));
        glMaterialfv(face, GL_EMISSION, rgba(state->getEmission()));
        glMaterialf(face, GL_SHININESS, std::clamp(state->getShininess(), 0.0f, 128.0f)); // GL's range
    }
}

void Renderer::applyPolygonState(const PolygonState* state)
{
    if (!state || !isStateWritable(State::Polygon))
        return;
    const GLenum face = glEnum(T::face, state->getFace());
    if (state->isEnabled()) {
        glPolygonMode(face, glEnum(T::polygonMode, state->getPolygonMode()));
        glShadeModel(glEnum(T::shadeModel, state->getShadeModel()));
    } else {
        glPolygonMode(face, GL_FILL);
        glShadeModel(GL_SMOOTH);
    }
}

void Renderer::applyStencilState(const StencilState* state)
{
    if (!state || !isStateWritable(State::Stencil))
        return;
    if (!state->isEnabled()) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    glStencilOp(glEnum(T::stencilOp, state->getFailOperation()), glEnum(T::stencilOp, state->getDepthFailOperation()),
                glEnum(T::stencilOp, state->getPassOperation()));
    // The mask is stored signed and its bits are passed on unchanged, so -1 becomes 0xFFFFFFFF and
    // compares every stencil bit.
    glStencilFunc(glEnum(T::depthCompare, state->getFunction()), state->getReference(),
                  static_cast<GLuint>(state->getMask()));
}

void Renderer::applyZBufferState(const ZBufferState* state)
{
    if (!state || !isStateWritable(State::ZBuffer))
        return;
    enableIf(GL_DEPTH_TEST, state->isEnabled());
    glDepthFunc(glEnum(T::depthCompare, state->getFunction()));
    // The mask is set even when the test is off. GL then writes no depth while drawing, but the
    // mask still decides whether a later glClear can clear the depth buffer.
    glDepthMask(state->isDepthWrite() ? GL_TRUE : GL_FALSE);
}

// The casts are unchecked and rely on getType naming the state's real class. Each apply function
// tests the mask itself, so nothing is tested here. A program has to begin before the texture
// states meant for it, since beginTextureState picks the unit by sampler name only while a program
// is bound.
void Renderer::beginState(const State& state)
{
    switch (state.getType()) {
    case State::Alpha: applyAlphaState(static_cast<const AlphaState*>(&state)); break;
    case State::Blend: applyBlendState(static_cast<const BlendState*>(&state)); break;
    case State::Cull: applyCullState(static_cast<const CullState*>(&state)); break;
    case State::Dither: applyDitherState(static_cast<const DitherState*>(&state)); break;
    case State::Fog: applyFogState(static_cast<const FogState*>(&state)); break;
    case State::LogicOp: applyLogicOpState(static_cast<const LogicOpState*>(&state)); break;
    case State::Material: applyMaterialState(static_cast<const MaterialState*>(&state)); break;
    case State::Polygon: applyPolygonState(static_cast<const PolygonState*>(&state)); break;
    case State::Stencil: applyStencilState(static_cast<const StencilState*>(&state)); break;
    case State::Texture: beginTextureState(static_cast<const TextureState*>(&state)); break;
    case State::ZBuffer: applyZBufferState(static_cast<const ZBufferState*>(&state)); break;
    case State::Program: beginProgramState(static_cast<const ProgramState*>(&state)); break;
    default: break;
    }
}

// Ending a state goes back to the default of its kind, not to whatever was active before it. If an
// inner node ends its blend state inside an outer one, blending returns to the default and the
// outer state has to begin again to take effect. Textures and programs are unbound instead.
void Renderer::endState(const State& state)
{
    const int32_t type = state.getType();
    if (type == State::Texture)
        endTextureState(static_cast<const TextureState*>(&state));
    else if (type == State::Program)
        endProgramState(static_cast<const ProgramState*>(&state));
    else if (type >= 0 && type < State::kTypeCount)
        applyDefaultState(type);
}

// The type is used as an index without a check, so callers must pass one from 0 to below
// kTypeCount; endState tests this first.
void Renderer::applyDefaultState(int32_t type)
{
    const State* state = defaultStates[type].get();
    // Culling is reset even when no default exists; the null state takes applyCullState to its
    // fixed values.
    if (state)
        beginState(*state);
    else if (type == State::Cull)
        applyCullState(nullptr);
}

// The states go through the mask, so a masked kind keeps its current GL settings, except culling,
// which is reset regardless. Textures, lights and the program are cleared whatever the mask says.
void Renderer::applyDefaultStates()
{
    for (int32_t type = State::Alpha; type <= State::ZBuffer; ++type) {
        // The texture kind is left out because unbindAllTextures below empties every unit, not
        // just the one a default state would name.
        if (type != State::Texture)
            applyDefaultState(type);
    }
    unbindAllTextures();
    removeAllLights();
    if (currentProgram) {
        unbindProgram(currentProgram);
    }
}

// Both beginTextureState and endTextureState ask this, so the answer should be the same at both
// ends. If the mask, the enabled flag or the bound program changes in between, the end may be
// skipped or reach another unit, and the texture stays bound.
bool Renderer::isTextureStateUsable(const TextureState* state) const
{
    if (!state || !isStateWritable(State::Texture) || !state->isEnabled())
        return false;
    // Without a unit the environment would land on whatever unit is active.
    if (programFlags & kProgramBound) {
        // With a program bound, the sampler name decides and the state's unit number is ignored. A
        // program that is not a GLSLProgram, or has no sampler of that name, makes the state
        // unusable.
        const auto program = Core::refCast<GLSLProgram>(currentProgram);
        return program && program->findSamplerUnit(state->getSamplerName()) >= 0;
    }
    // Without a program the state's own number counts: with eight units, 0 to 7 pass and 8 is
    // refused.
    const int unit = state->getUnit();
    return unit >= 0 && unit < kMaxTextureUnits;
}

void Renderer::beginTextureState(const TextureState* state)
{
    if (!isTextureStateUsable(state))
        return;
    const Core::Ref<Texture>& texture = state->getTexture();
    if (programFlags & kProgramBound)
        bindTextureBySampler(state->getSamplerName(), texture);
    else
        bindTexture(state->getUnit(), texture);
    // The environment belongs to the active unit, which the bind has just selected, so this must
    // follow it. With a null texture the unit is emptied and its environment stays as it was.
    if (texture)
        applyTextureEnv(texture->getTarget(), state->getTextureEnv());
}

void Renderer::endTextureState(const TextureState* state)
{
    if (!isTextureStateUsable(state))
        return;
    const Core::Ref<Texture>& texture = state->getTexture();
    if (programFlags & kProgramBound)
        unbindTextureBySampler(state->getSamplerName(), texture);
    else
        unbindTexture(state->getUnit(), texture);
    // This comes after the unbind, which has made the state's unit active; texture generation is
    // switched per unit. The environment mode and the wrap modes are not undone.
    disableTexGen(texture ? texture->getTarget() : 0, state->getTextureEnv());
}

// Null stands for "leave programs alone": a masked, disabled or missing state and a program of
// another class all give it, so begin and end skip the same states as long as the state and mask
// do not change between them.
Core::Ref<GLSLProgram> Renderer::programOf(const ProgramState* state) const
{
    if (!state || !isStateWritable(State::Program) || !state->isEnabled())
        return nullptr;
    return Core::refCast<GLSLProgram>(state->getProgram());
}

void Renderer::beginProgramState(const ProgramState* state)
{
    if (const auto program = programOf(state))
        bindProgram(program);
}

// No earlier program comes back: after the end nothing is bound, even if another program was
// current when this state began.
void Renderer::endProgramState(const ProgramState* state)
{
    if (const auto program = programOf(state))
        unbindProgram(program);
}

double Renderer::weightOf(const Program* program)
{
    // The weight never drops below 1, the weight of drawing without a program: 0.25 counts as 1
    // and 4 stays 4. The order of the arguments matters for a NaN, which std::max passes over here
    // in favour of its first argument.
    return program ? std::max(1.0, program->getWeight()) : 1;
}

double Renderer::programWeight(const Shader* shader) const
{
    // The search starts from the program already bound, because a shader without a usable program
    // state draws with that one.
    Core::Ref<Program> program = currentProgram;
    if (shader)
        for (const Core::Ref<State>& state : shader->getStates())
            if (state->getType() == State::Program)
                if (Core::Ref<GLSLProgram> bound = programOf(static_cast<const ProgramState*>(state.get())))
                    program = bound; // each binds in turn: the last one draws
    return weightOf(program.get());
}

double Renderer::programWeight(const std::vector<IndexBatch>& batches) const
{
    // The heaviest batch counts, not the sum: weights of 2, 5 and 3 give 5, and an empty list
    // gives 1.
    double weight = 1;
    for (const IndexBatch& batch : batches)
        weight = std::max(weight, programWeight(batch.getShader().get()));
    return weight;
}

// The caller must have made the right unit active and bound the texture there, since the
// environment and generation settings go to the active unit and the wrap modes to the texture
// bound to the target. A null environment changes nothing.
void Renderer::applyTextureEnv(uint32_t target, const Core::Ref<TextureEnv>& env)
{
    if (!env)
        return;
    int32_t mode = env->getMode();
    // This remembers what the state asked for, before a missing extension replaces the mode. It
    // can therefore be true while GL_MODULATE is in use, which is why the combiner block below
    // tests the extension again.
    const bool combine = glEnum(T::envMode, mode) == GL_COMBINE_ARB;
    if (combine && !GLEW_ARB_texture_env_combine)
        mode = 2; // GL_MODULATE: the driver would refuse GL_COMBINE
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLint>(glEnum(T::envMode, mode)));
    if (glEnum(T::envMode, mode) == GL_BLEND)
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, rgba(env->getEnvColor()));
    if (combine && GLEW_ARB_texture_env_combine) {
        static const GLenum sourceRGB[3] = {GL_SOURCE0_RGB_ARB, GL_SOURCE1_RGB_ARB, GL_SOURCE2_RGB_ARB};
        static const GLenum sourceAlpha[3] = {GL_SOURCE0_ALPHA_ARB, GL_SOURCE1_ALPHA_ARB, GL_SOURCE2_ALPHA_ARB};
        static const GLenum operandRGB[3] = {GL_OPERAND0_RGB_ARB, GL_OPERAND1_RGB_ARB, GL_OPERAND2_RGB_ARB};
        static const GLenum operandAlpha[3] = {GL_OPERAND0_ALPHA_ARB, GL_OPERAND1_ALPHA_ARB, GL_OPERAND2_ALPHA_ARB};
        auto setEnv = [](GLenum name, const EnumTable& table, int32_t index) {
            glTexEnvi(GL_TEXTURE_ENV, name, static_cast<GLint>(glEnum(table, index)));
        };
        setEnv(GL_COMBINE_RGB_ARB, T::combineFunction, env->getCombineRGB());
        setEnv(GL_COMBINE_ALPHA_ARB, T::combineAlphaFunction, env->getCombineAlpha());
        // The combiner takes three arguments, each with a source and an operand for colour and for
        // alpha. Alpha operands have a table of their own, because GL accepts only the alpha
        // variants there.
        for (unsigned arg = 0; arg < 3; ++arg) {
            setEnv(sourceRGB[arg], T::combineSource, env->getSourceRGB(arg));
            setEnv(sourceAlpha[arg], T::combineSource, env->getSourceAlpha(arg));
            setEnv(operandRGB[arg], T::combineOperand, env->getOperandRGB(arg));
            setEnv(operandAlpha[arg], T::combineAlphaOperand, env->getOperandAlpha(arg));
        }
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, rgbScale(env->getRGBScale()));
    }

    switch (env->getGeneration()) {
    case TextureEnv::GenerationOff:
        enableTexGen({GL_TEXTURE_GEN_Q, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T}, false);
        break;
    case TextureEnv::GenerationSphereMap:
        // A sphere map yields two coordinates, so R and Q are neither set nor switched.
        setTexGen(GL_S, GL_SPHERE_MAP);
        setTexGen(GL_T, GL_SPHERE_MAP);
        enableTexGen({GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T}, true);
        break;
    case TextureEnv::GenerationObjectLinear:
    case TextureEnv::GenerationEyeLinear: {
        const bool object = env->getGeneration() == TextureEnv::GenerationObjectLinear;
        for (unsigned axis = 0; axis < 4; ++axis) {
            const Math::Plane plane = env->getPlane(axis);
            const float abcd[4] = {plane.a, plane.b, plane.c, plane.d};
            setTexGen(kCoords[axis], object ? GL_OBJECT_LINEAR : GL_EYE_LINEAR);
            // GL transforms an eye plane by the inverse of the model-view matrix current at this
            // call, so the matrix loaded when the state begins fixes where the plane lies. An
            // object plane is stored as given.
            glTexGenfv(kCoords[axis], object ? GL_OBJECT_PLANE : GL_EYE_PLANE, abcd);
        }
        enableTexGen({GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q}, true);
        break;
    }
    case TextureEnv::GenerationReflectionMap:
    case TextureEnv::GenerationNormalMap:
        // Both modes come with cube map support. Without it the generation settings stay as they
        // were, and disableTexGen makes the same test.
        if (GLEW_ARB_texture_cube_map) {
            const GLint mode3 = env->getGeneration() == TextureEnv::GenerationReflectionMap ? GL_REFLECTION_MAP_ARB
                                                                                            : GL_NORMAL_MAP_ARB;
            // A cube map is looked up by a direction, so S, T and R are generated and Q is left
            // alone.
            for (int axis = 0; axis < 3; ++axis)
                setTexGen(kCoords[axis], mode3);
            enableTexGen({GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R}, true);
        }
        break;
    default: // unchanged
        break;
    }

    if (!isTextureTarget(target))
        return;
    static const GLenum wrapNames[3] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R};
    // The R axis exists only with 3D texture support; without it the loop stops after S and T.
    const int axes = GLEW_EXT_texture3D ? 3 : 2;
    for (int axis = 0; axis < axes; ++axis) {
        const GLint wrap = wrapMode(env->getWrap(), axis);
        // The wrap mode is stored in the texture object, not in the unit, so it stays with the
        // texture after the state ends and applies wherever that texture is used next.
        if (wrap != 0)
            glTexParameteri(target, wrapNames[axis], wrap);
    }
}

void Renderer::disableTexGen(uint32_t, const Core::Ref<TextureEnv>& env)
{
    if (!env)
        return;
    // The cases mirror those in applyTextureEnv and switch off just the coordinates that were
    // switched on there, so generation does not leak into the next texture on this unit. The off
    // and unchanged settings enabled nothing and need no undoing.
    switch (env->getGeneration()) {
    case TextureEnv::GenerationSphereMap:
        enableTexGen({GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T}, false);
        break;
    case TextureEnv::GenerationObjectLinear:
    case TextureEnv::GenerationEyeLinear:
        enableTexGen({GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q}, false);
        break;
    case TextureEnv::GenerationReflectionMap:
    case TextureEnv::GenerationNormalMap:
        if (GLEW_ARB_texture_cube_map)
            enableTexGen({GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R}, false);
        break;
    default:
        break;
    }
}

void Renderer::drawBatches(const std::vector<IndexBatch>& batches)
{
    for (const IndexBatch& batch : batches) {
        batch.draw(*this);
        // The count is taken as separate triangles, three indices each, and rounded down: 36
        // indices add 12 and 8 add 2.
        statistics.primitives += static_cast<int32_t>(batch.getCount() / 3);
    }
}

} // namespace Rend
