#vertexprogram
// Edge filter: the colour difference between each pixel and its neighbours one texel
// ("TexelSize") away, brightened and tinted by "Color". Named by a FilterEffect.
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
#fragmentprogram
uniform sampler2D Texture0;
uniform vec4 Color;
uniform vec2 TexelSize;

void main()
{
    vec2 t = gl_TexCoord[0].xy;
    vec4 centre = texture2D(Texture0, t);
    vec4 around = texture2D(Texture0, t + vec2(TexelSize.x, 0.0)) + texture2D(Texture0, t - vec2(TexelSize.x, 0.0))
                + texture2D(Texture0, t + vec2(0.0, TexelSize.y)) + texture2D(Texture0, t - vec2(0.0, TexelSize.y));
    vec3 edge = abs(4.0 * centre.rgb - around.rgb) * 2.0;
    gl_FragColor = vec4(edge, 1.0) * Color;
}
