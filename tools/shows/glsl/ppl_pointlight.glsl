#vertexprogram( ppl_dirlight.glsl)
#fragmentprogram
// Per-pixel lighting by the point light in GL light unit 0: OpenGL's ambient and diffuse
// terms with the light's distance attenuation, on the vertex colour, times texture unit 0.
uniform sampler2D Texture0;
varying vec3 eyeNormal;
varying vec3 eyePosition;

void main()
{
    vec3 n = normalize(eyeNormal);
    vec3 toLight = gl_LightSource[0].position.xyz - eyePosition;
    float d = length(toLight);
    vec3 l = toLight / d;
    float attenuation = 1.0 / (gl_LightSource[0].constantAttenuation + gl_LightSource[0].linearAttenuation * d +
                               gl_LightSource[0].quadraticAttenuation * d * d);
    vec3 light = gl_LightModel.ambient.rgb +
                 attenuation * (gl_LightSource[0].ambient.rgb + max(dot(n, l), 0.0) * gl_LightSource[0].diffuse.rgb);
    vec4 colour = vec4(min(light * gl_Color.rgb, 1.0), gl_Color.a);
    gl_FragColor = colour * texture2D(Texture0, gl_TexCoord[0].xy);
}
