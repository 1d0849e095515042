/*
 * Holds the blend rows of the drawing modes and answers one question about them by arithmetic on
 * the factors. Three small builders fill the second-pass fields, so a row in kDrawModes states
 * just what sets it apart. keepsDestination takes a row and hands its blend set-ups to keeps,
 * which decides each from its equation and two factors.
 */
#include "EFX/track/DrawModes.h"

namespace EFX {

namespace {

using X = DrawMode::Extension;

// The second set-up keeps its defaults (one, zero, add), which would replace the pixel;
// changesSecondPass is false so that keepsDestination leaves it out of its answer.
constexpr DrawMode onePass(const char* name, GLenum source, GLenum destination, GLenum equation)
{
    return {name, {source, destination, equation}, false, X::None, false, {}};
}

// Two passes blending alike (the second-pass set-up changes nothing).
constexpr DrawMode twoPassSame(const char* name, GLenum source, GLenum destination, GLenum equation)
{
    return {name, {source, destination, equation}, true, X::None, false, {}};
}

constexpr DrawMode twoPass(const char* name, BlendSetup first, X needs, BlendSetup second)
{
    return {name, first, true, needs, true, second};
}

bool keeps(const BlendSetup& b, bool alphaOnly)
{
    if (b.equation == GL_MAX)
        return !alphaOnly; // max(0, d) is d; max takes no factors
    // Min would pull the pixel down to the zero fragment, and plain subtract gives source minus
    // destination; neither can leave it alone.
    if (b.equation != GL_FUNC_ADD && b.equation != GL_FUNC_REVERSE_SUBTRACT)
        return false;
    // With zero in alpha only, the colour may still be anything, so the source factor itself has
    // to be zero: "additive" (source alpha) passes, "src over" (one) does not.
    const bool termZero = !alphaOnly || b.sourceFactor == GL_SRC_ALPHA || b.sourceFactor == GL_ZERO;
    // One minus source alpha is 1 at alpha 0 in both cases; one minus source colour is 1 only if
    // the colour is zero too.
    const bool factorOne = b.destinationFactor == GL_ONE || b.destinationFactor == GL_ONE_MINUS_SRC_ALPHA ||
                           (!alphaOnly && b.destinationFactor == GL_ONE_MINUS_SRC_COLOR);
    return termZero && factorOne;
}

} // namespace

bool keepsDestination(const DrawMode& mode, bool alphaOnly)
{
    // A second pass without its own set-up, or without the extension it needs, blends as the first.
    return keeps(mode.blend, alphaOnly) && (!mode.changesSecondPass || keeps(mode.secondPass, alphaOnly));
}

// Made of constant expressions, so the rows are ready before constructors of static objects run.
// Too many rows fail to compile, but too few leave rows with a null name.
const DrawMode kDrawModes[kDrawModeCount] = {
    onePass("src", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD),
    onePass("src over", GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD),
    onePass("dst over", GL_ONE_MINUS_DST_ALPHA, GL_ONE, GL_FUNC_ADD),
    onePass("src in", GL_DST_ALPHA, GL_ZERO, GL_FUNC_ADD),
    onePass("dst in", GL_ZERO, GL_SRC_ALPHA, GL_FUNC_ADD),
    onePass("multiply", GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD),
    twoPass("screen", {GL_DST_COLOR, GL_ONE, GL_FUNC_REVERSE_SUBTRACT}, X::BlendSubtract,
            {GL_ONE, GL_ONE, GL_FUNC_ADD}),
    onePass("darken", GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_MIN),
    onePass("lighten", GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_MAX),
    onePass("additive", GL_SRC_ALPHA, GL_ONE, GL_FUNC_ADD),
    onePass("subtractive", GL_SRC_ALPHA, GL_ONE, GL_FUNC_REVERSE_SUBTRACT),
    onePass("invert", GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_FUNC_ADD),
    onePass("inverse subtract", GL_ONE, GL_SRC_ALPHA, GL_FUNC_REVERSE_SUBTRACT),
    onePass("opaque", GL_SRC_ALPHA, GL_ZERO, GL_FUNC_ADD),
    onePass("dst", GL_ZERO, GL_ONE, GL_FUNC_ADD),
    onePass("src out", GL_ONE_MINUS_DST_ALPHA, GL_ZERO, GL_FUNC_ADD),
    onePass("dst out", GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD),
    onePass("src atop", GL_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD),
    onePass("dst atop", GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA, GL_FUNC_ADD),
    onePass("xor", GL_ONE_MINUS_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD),
    twoPass("overlay", {GL_DST_COLOR, GL_ONE, GL_FUNC_ADD}, X::BlendMinMax,
            {GL_ONE_MINUS_DST_COLOR, GL_ONE, GL_FUNC_REVERSE_SUBTRACT}),
    twoPassSame("color dodge", GL_ZERO, GL_ZERO, GL_FUNC_ADD),
    twoPassSame("color burn", GL_ZERO, GL_ZERO, GL_FUNC_ADD),
    twoPassSame("hard light", GL_ZERO, GL_ZERO, GL_FUNC_ADD),
    twoPassSame("soft light", GL_ZERO, GL_ZERO, GL_FUNC_ADD),
    onePass("difference", GL_ONE, GL_ONE, GL_FUNC_SUBTRACT),
    twoPass("exclusion", {GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_FUNC_REVERSE_SUBTRACT},
            X::BlendSubtract, {GL_ONE, GL_ONE, GL_FUNC_ADD}),
};

} // namespace EFX
