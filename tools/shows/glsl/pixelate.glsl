#vertexprogram
// Pixelation: blocks of "PixelateSize" x "PixelateSize" window pixels (aligned to the
// window's bottom left) take the colour at their centre, tinted by "Color". Sizes below
// 1 count as 1.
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
    vec2 perPixel = vec2(dFdx(t.x), dFdy(t.y));
    vec2 centre = (floor(gl_FragCoord.xy / size) + 0.5) * size;
    gl_FragColor = texture2D(Texture, t + (centre - gl_FragCoord.xy) * perPixel) * Color;
}
