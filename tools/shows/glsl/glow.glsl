#vertexprogram
// Glow: the blur of blur.glsl, brightened by "factor" and tinted by "color" in proportion
// to the brightness (the effect passes its colour to the first pass only, black after).
void main()
{
    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;
    gl_Position = ftransform();
}
#fragmentprogram
uniform sampler2D Texture0;
uniform vec2 scale;
uniform float factor;
uniform vec3 color;

void main()
{
    vec2 t = gl_TexCoord[0].xy;
    vec2 near = scale * 1.3846153846;
    vec2 far = scale * 3.2307692308;
    vec4 sum = texture2D(Texture0, t) * 0.2270270270;
    sum += (texture2D(Texture0, t + near) + texture2D(Texture0, t - near)) * 0.3162162162;
    sum += (texture2D(Texture0, t + far) + texture2D(Texture0, t - far)) * 0.0702702703;
    float brightness = dot(sum.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(sum.rgb * factor + color * brightness, sum.a);
}
