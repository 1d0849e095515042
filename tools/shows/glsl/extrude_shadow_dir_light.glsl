#vertexprogram
// Shadow volume of a directional light: a vertex with w = 0 goes to infinity against
// "light_direction" (towards the light, in the mesh's space); the others stay where they are.
uniform vec3 light_direction;

void main()
{
    vec4 v = gl_Vertex;
    if (v.w == 0.0)
        v = vec4(-light_direction, 0.0);
    gl_FrontColor = gl_Color;
    gl_Position = gl_ModelViewProjectionMatrix * v;
}
#fragmentprogram
void main()
{
    gl_FragColor = gl_Color;
}
