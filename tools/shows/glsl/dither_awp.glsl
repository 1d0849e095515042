#vertexprogram
// Dithering between two 32 x 32 patterns: "Pattern1" gives the threshold of dark areas,
// "Pattern2" that of bright ones (red, 0..1), blended by the pixel's brightness; each tile
// is repeated so one texel falls on one pixel. A pixel takes "Color" where its brightness,
// moved by "Treshold" - 0.5, exceeds the threshold, black elsewhere.
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
#fragmentprogram
uniform sampler2D Texture;
uniform sampler2D Pattern1;
uniform sampler2D Pattern2;
uniform vec4 Color;
uniform float Treshold;
uniform vec2 Size;

void main()
{
    vec2 t = gl_TexCoord[0].xy;
    float brightness = dot(texture2D(Texture, t).rgb, vec3(0.299, 0.587, 0.114));
    float limit = mix(texture2D(Pattern1, t * Size).r, texture2D(Pattern2, t * Size).r, brightness);
    gl_FragColor = brightness - (Treshold - 0.5) > limit ? Color : vec4(0.0, 0.0, 0.0, Color.a);
}
