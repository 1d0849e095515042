#vertexprogram
// Pixelation: blocks of "PixelateSize" x "PixelateSize" window pixels (from the quad's
// bottom left) take the colour at their centre, tinted by "Color". Sizes below 1 count as
// 1. The quad's texture coordinates must run 0..1 along the screen axes.
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
#fragmentprogram
uniform sampler2D Texture;
uniform vec4 Color;
uniform float PixelateSize;

void main()
{
    float size = max(PixelateSize, 1.0);
    vec2 t = gl_TexCoord[0].xy;
    // The quad's size and corner in whole window pixels, so every pixel of a block works out
    // the very same lookup point (a per-pixel one could round into a neighbouring texel).
    vec2 pixels = floor(1.0 / vec2(dFdx(t.x), dFdy(t.y)) + 0.5);
    vec2 corner = floor(gl_FragCoord.xy - t * pixels + 0.5);
    vec2 centre = (floor((gl_FragCoord.xy - corner) / size) + 0.5) * size;
    gl_FragColor = texture2D(Texture, centre / pixels) * Color;
}
