#vertexprogram
// Separable blur: one 9-tap Gaussian along "scale" (one texel across the pass) per pass,
// taken as 5 linear-filtered samples. The weights sum to 1, so the mean is kept; "factor"
// scales the result.
void main()
{
    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;
    gl_Position = ftransform();
}
#fragmentprogram
uniform sampler2D Texture0;
uniform vec2 scale;
uniform float factor;

void main()
{
    vec2 t = gl_TexCoord[0].xy;
    vec2 near = scale * 1.3846153846;
    vec2 far = scale * 3.2307692308;
    vec4 sum = texture2D(Texture0, t) * 0.2270270270;
    sum += (texture2D(Texture0, t + near) + texture2D(Texture0, t - near)) * 0.3162162162;
    sum += (texture2D(Texture0, t + far) + texture2D(Texture0, t - far)) * 0.0702702703;
    gl_FragColor = sum * factor;
}
