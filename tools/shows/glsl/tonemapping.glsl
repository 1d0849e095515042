#vertexprogram
// Tone mapping (extended Reinhard per channel): "Color" rgb is the exposure, "Color" a the
// white point in exposed units. L = c * exposure maps to L (1 + L / white^2) / (1 + L):
// 0 stays 0, L = white becomes 1, and the curve rises in between. A white point of 0 or
// less gives plain L / (1 + L). The result is opaque: the frame's alpha, which the draws
// before leave as they happen to, must not decide how much of it shows.
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
#fragmentprogram
uniform sampler2D Texture;
uniform vec4 Color;

void main()
{
    vec4 c = texture2D(Texture, gl_TexCoord[0].xy);
    vec3 l = c.rgb * Color.rgb;
    vec3 w = Color.a > 0.0 ? l / (Color.a * Color.a) : vec3(0.0);
    gl_FragColor = vec4(l * (1.0 + w) / (1.0 + l), 1.0);
}
