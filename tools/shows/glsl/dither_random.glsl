#vertexprogram
// Random dithering: "Pattern1" is a 64 x 64 noise tile (red, 0..1) repeated so one texel
// falls on one pixel. A pixel takes "Color" where its brightness plus the noise, less a
// half, reaches "Treshold", black elsewhere.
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
    float noise = texture2D(Pattern1, t * Size).r - 0.5;
    gl_FragColor = brightness + noise >= Treshold ? Color : vec4(0.0, 0.0, 0.0, Color.a);
}
