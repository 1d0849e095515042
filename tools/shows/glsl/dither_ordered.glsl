#vertexprogram
// Ordered dithering: "Pattern1" is a 4 x 4 threshold matrix (red, 0..1), repeated so one
// texel falls on one pixel ("Size" repeats across the picture). A pixel takes "Color" where
// its brightness, moved by "Treshold" - 0.5, exceeds the matrix, black elsewhere.
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
#fragmentprogram
uniform sampler2D Texture;
uniform sampler2D Pattern1;
uniform vec4 Color;
uniform float Treshold;
uniform vec2 Size;

void main()
{
    vec2 t = gl_TexCoord[0].xy;
    float brightness = dot(texture2D(Texture, t).rgb, vec3(0.299, 0.587, 0.114));
    float limit = texture2D(Pattern1, t * Size).r;
    gl_FragColor = brightness - (Treshold - 0.5) > limit ? Color : vec4(0.0, 0.0, 0.0, Color.a);
}
