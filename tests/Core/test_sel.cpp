/*
 * Checks that SEL texts evaluate to the right values, that malformed texts throw messages quoting
 * the expression, and that an SEL survives streaming. The tables feed parameterised tests through
 * evaluate and errorOf, which work on a fresh SEL per call. Two independent references back the
 * tables up: muparser on realistic formulas, within a tolerance, and a small recursive evaluator
 * on random texts, compared exactly. Tests that need fft bands share one global spectrum buffer,
 * which their fixture fills before and zeroes after each test.
 */
#include "Core/stream/ClassRegistry.h"
#include "Core/sel/SEL.h"
#include "Core/Spectrum.h"
#include "ParamsFixture.h"
#include "SelMuparser.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>

namespace {

float evaluate(const std::string& text, float time = 0.0f)
{
    Core::Ref<Core::SEL> sel(new Core::SEL);
    sel->setSource(text);
    return sel->evaluate(time);
}

// A text that compiles gives "no error", which matches none of the expected messages, so a missing
// throw shows up as a failed comparison.
std::string errorOf(const std::string& text)
{
    try {
        evaluate(text);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

class SpectrumTest : public ::testing::Test {
protected:
    void SetUp() override { SelReference::fillSpectrum(); }
    // The buffer outlives the test, so it is silenced for whichever test reads it next.
    void TearDown() override { std::fill_n(Core::musicGetSpectrum(), Core::spectrumSize, 0.0f); }
};

// ---- values

struct ValueCase {
    const char* name;
    const char* text;
    float time;
    float expected;
    friend void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }
};

// Operators of one level group to the right: 1 - 2 + 3 is 1 - (2 + 3) = -4, and 8 / 2 / 2 is 8 / 1
// = 8. The power shares the product's level, so 2 ^ 2 * 3 is 2 ^ 6 = 64, and <= shares the sum's,
// so 1 + 2 <= 3 is 1 + 1 = 2. A plus sign ends a number: 1e+5 is 1e, read as 1, plus 5. Unknown
// names, missing operands and divisions by zero count as 0 and the rest of the expression goes on.
const ValueCase valueCases[] = {
    {"SineOfHalfPi", "sin(pi/2)", 0, 1},
    {"Degrees", "deg(pi)", 0, 180},
    {"Radians", "rad(180)", 0, 3.1415927f},
    {"IfAtBoundaryTakesThen", "if time <= 2 then 1 else 0 endif", 2, 1},
    {"IfAfterBoundaryTakesElse", "if time <= 2 then 1 else 0 endif", 2.5f, 0},
    {"NestedIf", "if time <= 1 then 10 else if time <= 2 then 20 else 30 endif endif", 1.5f, 20},
    {"IfFollowedByFoldedSum", "if time <= 1 then 10 else 20 endif + 2 + 3", 2, 25},
    {"ConstantTimesIf", "2 * if time <= 1 then 10 else 20 endif + 1", 2, 41},
    {"ConstantPlusIfInIf", "if 1 + if time <= 1 then 0 else 1 endif <= 1 then 5 else 6 endif", 0.5f, 5},
    {"NaNConditionTakesThen", "if sqrt(0 - 1) then 1 else 2 endif", 0, 1},
    {"NaNComparisonIsFalse", "sqrt(0 - 1) <= 1", 0, 0},
    {"DivisionByZeroIsZero", "5 / 0", 0, 0},
    {"DivisionByZeroInSum", "5 / 0 + 1", 0, 1},
    {"DivisionByZeroTime", "1 / time", 0, 0},
    {"UnknownNameIsZero", "foo + 1", 0, 1},
    {"UnknownFunctionIsZero", "foo(3) + 1", 0, 1},
    {"TimeCalledAsFunctionIsZero", "time(3)", 5, 0},
    {"NegativeExponent", "1e-3 * 1000", 0, 1},
    {"PlusEndsExponent", "1e+5", 0, 6},
    {"LeadingDot", ".5 + .5", 0, 1},
    {"LoneDot", ".", 0, 0},
    {"MinusGroupsRight", "1 - 2 + 3", 0, -4},
    {"DivisionGroupsRight", "8 / 2 / 2", 0, 8},
    {"PowerGroupsRight", "2 ^ 3 ^ 2", 0, 512},
    {"PowerBindsTheWholeTerm", "2 ^ 2 * 3", 0, 64},
    {"ComparisonSharesTheSumLevel", "1 + 2 <= 3", 0, 2},
    {"ProductBeforeSum", "1 + 2 * 3", 0, 7},
    {"ProductBeforeSumLeft", "2 * 3 + 1", 0, 7},
    {"Modulo", "5 % 3", 0, 2},
    {"NoUnaryMinus", "-1", 0, 0},
    {"MissingOperandIsZero", "1 +", 0, 1},
    {"TrailingTokensIgnored", "1 2", 0, 1},
    {"TrailingGarbageNeverExamined", "1 2 #", 0, 1},
    {"Whitespace", " \t1\n+\r2 ", 0, 3},
    {"Constants", "e + zero * 5 + pi", 0, 2.7182817f + 3.1415927f},
    {"TimeInput", "time * 2", 1.5f, 3},
    {"FoldedCallOfTime", "sin(time) - sin(time)", 0.7f, 0},
};

class SelValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(SelValue, Evaluates)
{
    const ValueCase& c = GetParam();
    // The tolerance is relative above 1 and absolute below it: 512 may be off by about 0.05, while
    // an expected 0 allows 0.0001.
    EXPECT_NEAR(evaluate(c.text, c.time), c.expected, 1e-4f * std::max(1.0f, std::fabs(c.expected))) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Sel, SelValue, ::testing::ValuesIn(valueCases), caseName<ValueCase>);

// Number tokens mean what the C library's atof reads from them, out-of-range
// magnitudes included (the tests run in the "C" locale).
TEST(Sel, NumbersReadAsAtofReadsThem)
{
    // 400 digits exceed the range of a double, so this reads as infinity, and still does with e-5
    // behind it. At the other end, 1e-45 rounds up to the smallest float above zero and 1e-46
    // rounds down to 0.
    const std::string nines(400, '9');
    for (const std::string& token : {std::string("1e999"), std::string("1e-999"), nines, nines + "e-5",
                                     "0." + nines + "e-500", std::string("1e-45"), std::string("1e-46"),
                                     std::string("0.1234567890123456789"), std::string("3.25e2"),
                                     std::string(".5e-1"), std::string("00012"), std::string("1e-"),
                                     std::string("1e"), std::string(".")}) {
        const float expected = float(std::atof(token.c_str()));
        EXPECT_EQ(evaluate(token), expected) << token;
    }
}

TEST_F(SpectrumTest, FftRoundsToTheNearestBandInsideTheSpectrum)
{
    const float* spectrum = Core::musicGetSpectrum();
    // Rounding is floor(x + 0.5): 3.4 gives floor(3.9) = 3 and 3.5 gives 4. 511.5 gives 512, one
    // past the last band, and -0.6 gives -1, so both read as 0. 1e30 and NaN have no int value and
    // must be rejected before any conversion to an index.
    EXPECT_EQ(evaluate("fft(3.4)"), spectrum[3]);
    EXPECT_EQ(evaluate("fft(3.5)"), spectrum[4]);
    EXPECT_EQ(evaluate("fft(time)", 511.4f), spectrum[511]);
    EXPECT_EQ(evaluate("fft(0 - 0.6)"), 0.0f);
    EXPECT_EQ(evaluate("fft(511.5)"), 0.0f);
    EXPECT_EQ(evaluate("fft(time)", 1e30f), 0.0f);
    EXPECT_EQ(evaluate("fft(sqrt(0 - 1))"), 0.0f); // NaN band
}

TEST_F(SpectrumTest, FftFollowsTheSpectrumAfterCompiling)
{
    Core::Ref<Core::SEL> sel(new Core::SEL);
    // Compiled before the bands are set, so a band folded into the program as a constant would
    // miss both changes. The doubled band gives 0.5, then 3.
    sel->setSource("fft(2) * 2");
    Core::musicGetSpectrum()[2] = 0.25f;
    EXPECT_EQ(sel->evaluate(0), 0.5f);
    Core::musicGetSpectrum()[2] = 1.5f;
    EXPECT_EQ(sel->evaluate(0), 3.0f);
}

TEST(Sel, LongFlatChainsNeedNoRecursion)
{
    // Right grouping makes each further + 1 part of the previous right operand, so a compiler or
    // evaluator that recursed there would go thousands of levels deep. The nesting limit must not
    // count such chains.
    std::string sum = "1";
    for (int i = 1; i < 10000; ++i)
        sum += " + 1";
    EXPECT_EQ(evaluate(sum), 10000.0f);
    std::string mixed; // constants left of a sum move into its operator
    // Odd i adds 5000 ones and even i adds 4999 times; with the final time that is 5000 + 5000 * 2
    // = 15000, which a float holds exactly.
    for (int i = 1; i < 10000; ++i)
        mixed += i % 2 ? "1 + " : "time + ";
    mixed += "time";
    EXPECT_EQ(evaluate(mixed, 2.0f), 15000.0f);
    std::string product = "time";
    for (int i = 1; i < 10000; ++i)
        product += " * 1";
    EXPECT_EQ(evaluate(product, 3.0f), 3.0f);
}

// ---- errors

struct ErrorCase {
    const char* name;
    std::string text;
    const char* message;
    friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

// Repeats open and close depth times around inner: "(", "2", ")" at depth 2 gives ((2)).
std::string nested(const std::string& open, const std::string& inner, const std::string& close, int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += open;
    s += inner;
    for (int i = 0; i < depth; ++i)
        s += close;
    return s;
}

// The messages are prefixes of what is thrown. A stray byte is reported alone, so a two-byte
// character shows only its first byte. The 10000-level texts must be stopped by the depth limit,
// not by running out of stack.
const ErrorCase errorCases[] = {
    {"LessWithoutEquals", "1<2", "SEL Parser expected '=' got 2"},
    {"LessAtTheEnd", "1 <", "SEL Parser expected '=' got "},
    {"UnknownCharacter", "1 # 2", "SEL Parser got unknown token #"},
    {"NonAscii", "1 + \xc3\xa9", "SEL Parser got unknown token \xc3"},
    {"UnderscoreIsNoNameCharacter", "my_value", "SEL Parser got unknown token _"},
    {"UnclosedParenthesis", "(1", "SEL Parser expected ')' but got ''"},
    {"UnclosedNestedParenthesis", "((1)", "SEL Parser expected ')' but got ''"},
    {"IfWithoutElse", "if 1 then 2 endif", "SEL Parser expected 'else' but got 'endif'"},
    {"IfWithoutThen", "if 1 2 else 3 endif", "SEL Parser expected 'then' but got '2'"},
    {"IfWithoutEndif", "if 1 then 2 else 3", "SEL Parser expected 'endif' but got ''"},
    {"TwoArguments", "sin(1, 2)", "SEL Parser got unknown token ,"},
    {"NoArgument", "sin()", "SEL Parser expected ')' but got ''"},
    {"DeepParentheses", nested("(", "1", ")", 10000), "SEL Parser: expression nested deeper than 256 levels"},
    {"DeepCalls", nested("sin(", "1", ")", 10000), "SEL Parser: expression nested deeper than 256 levels"},
    {"DeepIfs", nested("if 1 then ", "1", " else 0 endif", 10000),
     "SEL Parser: expression nested deeper than 256 levels"},
};

class SelError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SelError, ThrowsNamingTheExpression)
{
    const ErrorCase& c = GetParam();
    const std::string message = errorOf(c.text);
    // rfind with position 0 looks only at the start, so this means "begins with".
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
    // Only the first 20 characters are looked for, so the check does not depend on how much of a
    // long text the message quotes.
    EXPECT_NE(message.find("(in expression \"" + c.text.substr(0, 20)), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(Sel, SelError, ::testing::ValuesIn(errorCases), caseName<ErrorCase>);

TEST(Sel, NestingUpToTheLimitCompiles)
{
    // One level below the limit of 256 in the error message, so an off-by-one towards strictness
    // shows here.
    EXPECT_EQ(evaluate(nested("(", "2", ")", 255)), 2.0f);
    EXPECT_EQ(evaluate(nested("abs(", "0 - 2", ")", 200)), 2.0f);
}

// ---- source, failures and streams

TEST(Sel, WithoutTextEvaluatesToZero)
{
    Core::Ref<Core::SEL> sel(new Core::SEL);
    EXPECT_EQ(sel->evaluate(3.0f), 0.0f);
    EXPECT_EQ(sel->getSource(), "");
}

TEST(Sel, FailedOrEmptyTextKeepsThePreviousExpression)
{
    Core::Ref<Core::SEL> sel(new Core::SEL);
    sel->setSource("time + 1");
    // The new text must compile before it replaces anything: both the stored source and the
    // compiled expression stay as they were.
    EXPECT_THROW(sel->setSource("(time"), std::runtime_error);
    EXPECT_EQ(sel->getSource(), "time + 1");
    EXPECT_EQ(sel->evaluate(2.0f), 3.0f);
    sel->setSource("");
    EXPECT_EQ(sel->getSource(), "time + 1");
    EXPECT_EQ(sel->evaluate(4.0f), 5.0f);
}

using SelStream = ParamsTest;

TEST_F(SelStream, RoundTripKeepsModeAndText)
{
    Core::Ref<Core::SEL> sel(new Core::SEL);
    sel->setCombineMode(Core::Function::Multiply);
    sel->setSource("sin(time) * 2");
    std::stringstream s;
    Core::writeObject(s, sel);
    // 4 bytes for the class name, 4 for the mode and 14 for the text make 22, terminators
    // included. Multiply is stored as 2, low byte first.
    EXPECT_EQ(s.str(), std::string("SEL\0\x02\0\0\0sin(time) * 2\0", 22)); // class, mode, text
    const auto back = Core::readObject<Core::SEL>(s);
    EXPECT_EQ(back->getCombineMode(), Core::Function::Multiply);
    EXPECT_EQ(back->getSource(), "sin(time) * 2");
    EXPECT_EQ(back->evaluate(1.0f), sel->evaluate(1.0f));
}

TEST_F(SelStream, BadExpressionFailsTheRead)
{
    Core::Ref<Core::SEL> sel(new Core::SEL);
    sel->setSource("1 + 2");
    std::stringstream s;
    Core::writeObject(s, sel);
    std::string bytes = s.str();
    // The replacement has the same length, so only the expression is damaged and the rest of the
    // stream still lines up.
    bytes.replace(bytes.find("1 + 2"), 5, "1 # 2");
    std::istringstream in(bytes);
    try {
        Core::readObject<Core::SEL>(in);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("unknown token # (in expression \"1 # 2\")"), std::string::npos);
    }
}

// ---- agreement with muparser on realistic formulas

class SelVersusMuparser : public SpectrumTest, public ::testing::WithParamInterface<SelReference::Formula> {};

TEST_P(SelVersusMuparser, SameValues)
{
    const SelReference::Formula& f = GetParam();
    Core::Ref<Core::SEL> sel(new Core::SEL);
    sel->setSource(f.sel);
    // The parser is given this variable's address, so it must outlive the evaluations, and
    // assigning to it is enough to move the reference to another time.
    double time = 0.0;
    mu::Parser reference;
    SelReference::setUp(reference, &time);
    reference.SetExpr(f.muparser);
    for (double t : {0.0, 0.37, 1.5, 2.0, 2.5, 3.999, 7.25}) {
        time = t;
        const double expected = reference.Eval();
        // muparser computes in double and SEL in float, so exact equality is not expected.
        EXPECT_NEAR(sel->evaluate(float(t)), expected, 1e-4 * std::max(1.0, std::fabs(expected)))
            << f.sel << " at " << t;
    }
}

INSTANTIATE_TEST_SUITE_P(Sel, SelVersusMuparser, ::testing::ValuesIn(SelReference::formulas), 
                         caseName<SelReference::Formula>);

} // namespace

// ---- the compiled program against a direct reading of the grammar

namespace reference {

// Evaluates text the slow way: recursive descent straight over the tokens, values
// computed while parsing (both branches of an if are parsed, one is kept). Accepts only
// the well-formed texts the generator below writes.
class Evaluator {
public:
    Evaluator(const std::string& text, float time) : text_(text), time_(time) {}
    // Reading moves pos_ to the end of the text, so an evaluator gives one value and a new one is
    // needed per time.
    float run() { return expr(); }

private:
    std::string token()
    {
        while (pos_ < text_.size() && text_[pos_] == ' ')
            ++pos_;
        const size_t begin = pos_;
        if (pos_ >= text_.size())
            return "";
        const char c = text_[pos_];
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            // No exponents here: the generator writes numbers such as 7 or 7.5 only.
            while (pos_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.'))
                ++pos_;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            while (pos_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[pos_])))
                ++pos_;
        } else {
            pos_ += c == '<' ? 2 : 1;
        }
        return text_.substr(begin, pos_ - begin);
    }
    std::string peek()
    {
        const size_t saved = pos_;
        std::string t = token();
        pos_ = saved;
        return t;
    }

    // The right operand is a whole expr again, which gives the right grouping: for 1 - 2 + 3, left
    // is 1 and right is 5. A term that no operator of this level follows is returned as it is,
    // leaving the next token for the caller.
    float expr()
    {
        const float left = term();
        const std::string op = peek();
        if (op != "+" && op != "-" && op != "<=")
            return left;
        token();
        const float right = expr();
        return op == "+" ? left + right : op == "-" ? left - right : (left <= right ? 1.0f : 0.0f);
    }
    float term()
    {
        const float left = atom();
        const std::string op = peek();
        if (op != "*" && op != "/" && op != "^" && op != "%")
            return left;
        token();
        const float right = term();
        if (op == "*")
            return left * right;
        // Zero is tested before dividing, so the result is 0 instead of an infinity or NaN.
        if (op == "/")
            return right == 0 ? 0.0f : left / right;
        return op == "^" ? std::pow(left, right) : std::fmod(left, right);
    }
    float atom()
    {
        const std::string t = token();
        if (t == "if") {
            // Both branches have to be read whatever the condition is, because reading is what
            // moves pos_ past them.
            const float condition = expr();
            token(); // then
            const float then = expr();
            token(); // else
            const float otherwise = expr();
            token(); // endif
            // NaN == 0 is false, so a NaN condition takes the then branch, as the value table
            // expects.
            return condition == 0 ? otherwise : then;
        }
        if (std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '.')
            return float(std::atof(t.c_str()));
        if (t == "(") {
            const float v = expr();
            token();
            return v;
        }
        // A name before a parenthesis is a call, even time, so time(3) ends in the 0 for unknown
        // functions. The argument is consumed first, which keeps pos_ right in that case too.
        if (peek() == "(") {
            token();
            const float x = expr();
            token();
            if (t == "sin") return std::sin(x);
            if (t == "abs") return std::fabs(x);
            if (t == "floor") return std::floor(x);
            if (t == "sqrt") return std::sqrt(x);
            if (t == "deg") return x * 57.2957763671875f;
            if (t == "fft") {
                const float band = std::floor(x + 0.5f);
                // The bounds are compared as floats before the cast to int. NaN fails both
                // comparisons and gives 0.
                return band >= 0 && band <= 511 ? Core::musicGetSpectrum()[int(band)] : 0.0f;
            }
            return 0;
        }
        return t == "time" ? time_ : t == "pi" ? 3.1415927f : 0.0f;
    }

    const std::string text_;
    size_t pos_ = 0;
    float time_;
};

// Random well-formed texts over every operator, call, constant and if.
class Generator {
public:
    // A fixed seed repeats the same draws, but the standard leaves the distribution's algorithm
    // and the order of draws within a concatenation open, so texts can differ between toolchains.
    explicit Generator(unsigned seed) : random_(seed) {}

    // A chain goes on with a chance of one in three and keeps its depth; only parentheses, calls
    // and ifs lower it. Chains therefore end by chance and nesting ends by depth.
    std::string expr(int depth)
    {
        std::string s = term(depth);
        if (pick(3) == 0)
            s += std::string(" ") + pickOf({"+", "-", "<="}) + " " + expr(depth);
        return s;
    }

private:
    std::string term(int depth)
    {
        std::string s = atom(depth);
        if (pick(3) == 0)
            s += std::string(" ") + pickOf({"*", "/", "^", "%"}) + " " + term(depth);
        return s;
    }
    std::string atom(int depth)
    {
        // At depth 0 only the first three cases, the leaves, can be drawn, which ends the
        // recursion. Above it a leaf still has three chances in seven.
        switch (depth <= 0 ? pick(3) : pick(7)) {
        case 0: return std::to_string(pick(10)) + (pick(2) ? ".5" : "");
        case 1: return "time";
        case 2: return pickOf({"pi", "zero", "nothing"});
        case 3: return "(" + expr(depth - 1) + ")";
        case 4:
        case 5: return std::string(pickOf({"sin", "abs", "floor", "sqrt", "deg", "fft", "unknown"})) + "(" + expr(depth - 1) + ")";
        default: return "if " + expr(depth - 1) + " then " + expr(depth - 1) + " else " + expr(depth - 1) + " endif";
        }
    }
    unsigned pick(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(random_); }
    // The list is gone after the call, but its elements point to string literals, which stay
    // valid.
    const char* pickOf(std::initializer_list<const char*> options) { return options.begin()[pick(unsigned(options.size()))]; }

    std::mt19937 random_;
};

} // namespace reference

TEST_F(SpectrumTest, CompiledProgramAgreesWithTheGrammarOnRandomTexts)
{
    reference::Generator generator(2024);
    for (int i = 0; i < 3000; ++i) {
        const std::string text = generator.expr(4);
        // Compiled once and run at five times, so state left over from one evaluation would show
        // in the next.
        Core::SELProgram program = Core::SELProgram::compile(text);
        for (float t : {0.0f, 0.5f, 2.0f, -1.5f, 7.25f}) {
            const float expected = reference::Evaluator(text, t).run();
            const float actual = program.evaluate(t);
            // NaN never equals itself, so it needs its own check. Other values must match exactly:
            // folding constants or reordering operations may not change even the last bit of a
            // result.
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(actual)) << text << " at " << t;
            else
                EXPECT_EQ(actual, expected) << text << " at " << t;
        }
    }
}
