#vertexprogram
// Dithering by the average: a pixel whose brightness reaches "Treshold" takes "Color",
// any other black.
void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
#fragmentprogram
uniform sampler2D Texture;
uniform vec4 Color;
uniform float Treshold;

void main()
{
    vec4 c = texture2D(Texture, gl_TexCoord[0].xy);
    float brightness = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = brightness >= Treshold ? Color : vec4(0.0, 0.0, 0.0, Color.a);
}
