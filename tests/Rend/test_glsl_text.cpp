// Splitting GLSL resource texts into their vertex and fragment sections.
#include "Rend/programs/GLSLText.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using Rend::GLSLText;
using Rend::parseGLSLText;

// Text before the first keyword is dropped, and the line break after a keyword belongs to neither
// section. The break before the next keyword stays in the vertex text.
TEST(GLSLText, OwnSourcesRunFromAfterTheLineBreakToTheNextKeyword)
{
    const GLSLText text = parseGLSLText("// leading comment\n"
                                        "#vertexprogram\nvoid main() { gl_Position = ftransform(); }\n"
                                        "#fragmentprogram\nvoid main() { gl_FragColor = vec4(1.0); }\n");
    EXPECT_FALSE(text.vertex.isReference);
    EXPECT_EQ(text.vertex.text, "void main() { gl_Position = ftransform(); }\n");
    EXPECT_FALSE(text.fragment.isReference);
    EXPECT_EQ(text.fragment.text, "void main() { gl_FragColor = vec4(1.0); }\n");
}

// The character after the parenthesis is skipped whatever it is: a blank in the first reference,
// an underscore in the second.
TEST(GLSLText, ReferencesSkipOneCharacterAfterTheParenthesis)
{
    const GLSLText text = parseGLSLText("#vertexprogram( Blur)\n#fragmentprogram(_Glow)\n");
    EXPECT_TRUE(text.vertex.isReference);
    EXPECT_EQ(text.vertex.text, "Blur");
    EXPECT_TRUE(text.fragment.isReference);
    EXPECT_EQ(text.fragment.text, "Glow");
}

TEST(GLSLText, ReferenceAndOwnTextMix)
{
    const GLSLText text = parseGLSLText("#vertexprogram( Shared)\n#fragmentprogram\nvoid main() {}");
    EXPECT_TRUE(text.vertex.isReference);
    EXPECT_EQ(text.vertex.text, "Shared");
    EXPECT_FALSE(text.fragment.isReference);
    // The last section runs to the end of the text, with or without a closing line break.
    EXPECT_EQ(text.fragment.text, "void main() {}");
}

// error is what follows the fixed first line of the message, which the test puts in front.
struct BadText {
    const char* name;
    std::string text;
    std::string error;
    // Keeps gtest from dumping the whole struct when a case fails.
    friend void PrintTo(const BadText& c, std::ostream* os) { *os << c.name; }
};

class GLSLTextBad : public testing::TestWithParam<BadText> {};

TEST_P(GLSLTextBad, FailsWithAClearMessage)
{
    try {
        parseGLSLText(GetParam().text);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // Compares the whole message, so a change of wording in the parser has to be made here
        // too.
        EXPECT_EQ(e.what(), "Malformed GLSL shader.\n" + GetParam().error);
    }
}

// The rows also fix which error wins: with neither keyword present, the vertex section is the one
// reported. In "#vertexprogram()" the one skipped character would be the closing parenthesis
// itself, yet the error must be the missing name and not a missing end.
const BadText kBadTexts[] = {
    {"Empty", "", "No #vertexprogram section."},
    {"NoSections", "void main() {}", "No #vertexprogram section."},
    {"OnlyVertex", "#vertexprogram\nvoid main() {}", "No #fragmentprogram section."},
    {"OnlyFragment", "#fragmentprogram\nvoid main() {}", "No #vertexprogram section."},
    {"FragmentFirst", "#fragmentprogram\nvoid main() {}\n#vertexprogram\nvoid main() {}",
     "#fragmentprogram comes before #vertexprogram."},
    {"EmptyVertex", "#vertexprogram\n#fragmentprogram\nvoid main() {}", "Vertex Shader is empty."},
    {"BlankFragment", "#vertexprogram\nvoid main() {}\n#fragmentprogram\n  \n\t", "Fragment Shader is empty."},
    {"KeywordAtTheEnd", "#vertexprogram\nvoid main() {}\n#fragmentprogram", "Fragment Shader is empty."},
    {"UnterminatedVertexReference", "#vertexprogram( Blur\n#fragmentprogram\nvoid main() {}",
     "Vertex Shader not terminated."},
    {"UnterminatedFragmentReference", "#vertexprogram\nvoid main() {}\n#fragmentprogram( Blur",
     "Fragment Shader not terminated."},
    {"EmptyReference", "#vertexprogram()\n#fragmentprogram\nvoid main() {}", "Vertex Shader names no program."},
};

// The row names become test names, so they are single words without blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(Texts, GLSLTextBad, testing::ValuesIn(kBadTexts),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
