#vertexprogram
// Screen blend of two pictures: 1 - (1 - base) (1 - decal), tinted by "Color". Named by a
// BlendEffect.
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
#fragmentprogram
uniform sampler2D Texture0;
uniform sampler2D Texture1;
uniform vec4 Color;

void main()
{
    vec4 base = texture2D(Texture0, gl_TexCoord[0].xy);
    vec4 decal = texture2D(Texture1, gl_TexCoord[0].xy);
    gl_FragColor = vec4(1.0 - (1.0 - base.rgb) * (1.0 - decal.rgb), 1.0) * Color;
}
