#vertexprogram
// Per-pixel lighting by the directional light in GL light unit 0: OpenGL's ambient and
// diffuse terms (scene ambient, the light's ambient, N · L of its diffuse) worked per
// pixel on the vertex colour, times texture unit 0. The point and spot programs share
// this vertex program.
varying vec3 eyeNormal;
varying vec3 eyePosition;

void main()
{
    eyeNormal = gl_NormalMatrix * gl_Normal;
    eyePosition = vec3(gl_ModelViewMatrix * gl_Vertex);
    gl_FrontColor = gl_Color;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
#fragmentprogram
uniform sampler2D Texture0;
varying vec3 eyeNormal;

void main()
{
    vec3 n = normalize(eyeNormal);
    vec3 l = normalize(gl_LightSource[0].position.xyz);
    vec3 light = gl_LightModel.ambient.rgb + gl_LightSource[0].ambient.rgb +
                 max(dot(n, l), 0.0) * gl_LightSource[0].diffuse.rgb;
    vec4 colour = vec4(min(light * gl_Color.rgb, 1.0), gl_Color.a);
    gl_FragColor = colour * texture2D(Texture0, gl_TexCoord[0].xy);
}
