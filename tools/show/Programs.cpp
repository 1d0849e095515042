#include "show/Programs.h"

namespace Show {

namespace {

// Every program draws a textured quad given in fixed-function terms.
const char* const kQuadVertex = R"(
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_FrontColor = gl_Color;
    gl_Position = ftransform();
}
)";

// Nine taps along `scale` (one texel in one direction per pass), scaled by `factor`.
const char* const kBlurFragment = R"(
uniform sampler2D Texture0;
uniform vec2 scale;
uniform float factor;

vec4 blurred()
{
    vec2 uv = gl_TexCoord[0].st;
    vec4 sum = texture2D(Texture0, uv) * 0.2270270;
    sum += (texture2D(Texture0, uv + scale * 1.3846154) + texture2D(Texture0, uv - scale * 1.3846154)) * 0.3162162;
    sum += (texture2D(Texture0, uv + scale * 3.2307692) + texture2D(Texture0, uv - scale * 3.2307692)) * 0.0702703;
    return sum;
}

void main()
{
    gl_FragColor = blurred() * factor;
}
)";

// The blur, tinted: `color` is added where the source has coverage.
const char* const kGlowFragment = R"(
uniform sampler2D Texture0;
uniform vec2 scale;
uniform float factor;
uniform vec3 color;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec4 sum = texture2D(Texture0, uv) * 0.2270270;
    sum += (texture2D(Texture0, uv + scale * 1.3846154) + texture2D(Texture0, uv - scale * 1.3846154)) * 0.3162162;
    sum += (texture2D(Texture0, uv + scale * 3.2307692) + texture2D(Texture0, uv - scale * 3.2307692)) * 0.0702703;
    gl_FragColor = vec4(sum.rgb * factor + color * sum.a, sum.a);
}
)";

// Square cells of PixelateSize units of the 640 x 480 screen.
const char* const kPixelateFragment = R"(
uniform sampler2D Texture;
uniform vec4 Color;
uniform float PixelateSize;

void main()
{
    vec2 cells = vec2(640.0, 480.0) / max(PixelateSize, 1.0);
    vec2 uv = (floor(gl_TexCoord[0].st * cells) + 0.5) / cells;
    gl_FragColor = texture2D(Texture, uv) * Color;
}
)";

const char* const kPosterizeFragment = R"(
uniform sampler2D Texture;
uniform vec4 Color;
uniform float PosterizeLevel;

void main()
{
    float levels = max(PosterizeLevel, 1.0);
    vec4 c = texture2D(Texture, gl_TexCoord[0].st);
    gl_FragColor = vec4(floor(c.rgb * levels + 0.5) / levels, c.a) * Color;
}
)";

// Reinhard's curve, brightened so mid-tones stay where they were.
const char* const kTonemappingFragment = R"(
uniform sampler2D Texture;
uniform vec4 Color;

void main()
{
    vec4 c = texture2D(Texture, gl_TexCoord[0].st) * Color;
    gl_FragColor = vec4(2.0 * c.rgb / (c.rgb + vec3(1.0)), c.a);
}
)";

} // namespace

const ProgramSource kPrograms[] = {
    {"blur.glsl", kQuadVertex, kBlurFragment},
    {"glow.glsl", kQuadVertex, kGlowFragment},
    {"pixelate.glsl", kQuadVertex, kPixelateFragment},
    {"posterize.glsl", kQuadVertex, kPosterizeFragment},
    {"tonemapping.glsl", kQuadVertex, kTonemappingFragment},
};
const int kProgramCount = static_cast<int>(sizeof kPrograms / sizeof kPrograms[0]);

} // namespace Show
