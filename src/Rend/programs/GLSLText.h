// GLSLText: splits the text of a GLSL resource into its vertex and fragment sections. Each
// section is either source text or a reference to a program already loaded, whose shader
// object it takes over. Pure text work; compiles nothing.
//
//   #vertexprogram            (the one character after a keyword is skipped: the line break)
//   ...vertex source...
//   #fragmentprogram( Name)   (a reference: one character after "(" is skipped, the name
//                              runs up to the first ")" on its line)
#pragma once

#include <string>

namespace Rend {

struct GLSLSection {
    bool isReference = false;
    std::string text; // the source, or the referenced program's name
};

struct GLSLText {
    GLSLSection vertex;
    GLSLSection fragment;
};

// Throws std::runtime_error (starting "Malformed GLSL shader.\n") when a section is missing,
// empty or blank, when the fragment section comes first, or a reference lacks its ")".
GLSLText parseGLSLText(const std::string& text);

} // namespace Rend
