#vertexprogram
// Displacement: "Texture" read at an offset taken from "DisplacementMap". The map's red
// and green (0..1, 0.5 = no shift) move the lookup by up to "DisplacementScale" texels of
// size "TexelSize"; "Offset" (in texels) scrolls the map. The result is tinted by "Color".
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
#fragmentprogram
uniform sampler2D DisplacementMap;
uniform sampler2D Texture;
uniform vec2 TexelSize;
uniform vec2 Offset;
uniform vec2 DisplacementScale;
uniform vec4 Color;

void main()
{
    vec2 t = gl_TexCoord[0].xy;
    vec2 shift = texture2D(DisplacementMap, t + Offset * TexelSize).rg * 2.0 - 1.0;
    gl_FragColor = texture2D(Texture, t + shift * DisplacementScale * TexelSize) * Color;
}
