#vertexprogram
// Posterisation: each channel rounded to one of "PosterizeLevel" evenly spaced levels
// from 0 to 1 (levels below 2 count as 2), tinted by "Color". Alpha is kept.
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
#fragmentprogram
uniform sampler2D Texture;
uniform vec4 Color;
uniform float PosterizeLevel;

void main()
{
    float steps = max(floor(PosterizeLevel), 2.0) - 1.0;
    vec4 c = texture2D(Texture, gl_TexCoord[0].xy);
    gl_FragColor = vec4(floor(c.rgb * steps + 0.5) / steps, c.a) * Color;
}
