#vertexprogram
// Shadow volume of a point light: a vertex with w = 0 goes to infinity straight away from
// "light_position" (the light in the mesh's space); the others stay where they are.
uniform vec3 light_position;

void main()
{
    vec4 v = gl_Vertex;
    if (v.w == 0.0)
        v = vec4(v.xyz - light_position, 0.0);
    gl_FrontColor = gl_Color;
    gl_Position = gl_ModelViewProjectionMatrix * v;
}
#fragmentprogram
void main()
{
    gl_FragColor = gl_Color;
}
