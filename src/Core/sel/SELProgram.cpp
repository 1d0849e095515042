#include "Core/sel/SELProgram.h"

#include "Core/Spectrum.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include <locale.h> // newlocale
#include <stdlib.h> // strtod_l

namespace Core {

namespace {

using Op = SELProgram::Op;
using Instruction = SELProgram::Instruction;

static_assert(std::is_same_v<decltype(std::pow(1.0f, 1.0f)), float>, "single-precision pow");

// The operators' meaning, shared by the evaluator and constant folding.
inline float divide(float a, float b) { return b == 0.0f ? 0.0f : a / b; }
inline float lessEq(float a, float b) { return a <= b ? 1.0f : 0.0f; } // 0 when either is NaN

inline float spectrumAt(float x)
{
    const float band = std::floor(x + 0.5f);
    if (!(band >= 0.0f && band < float(spectrumSize))) // also rejects NaN before converting
        return 0.0f;
    return musicGetSpectrum()[int(band)];
}

float applyBinary(Op op, float a, float b)
{
    switch (op) {
    case Op::Add: case Op::AddImm: return a + b;
    case Op::Sub: case Op::SubImm: return a - b;
    case Op::Mul: case Op::MulImm: return a * b;
    case Op::Div: case Op::DivImm: return divide(a, b);
    case Op::Pow: case Op::PowImm: return std::pow(a, b);
    case Op::Mod: case Op::ModImm: return std::fmod(a, b);
    case Op::LessEq: case Op::LessEqImm: return lessEq(a, b);
    default: return 0.0f;
    }
}

float applyUnary(Op op, float x)
{
    switch (op) {
    case Op::Sin: return std::sin(x);
    case Op::Cos: return std::cos(x);
    case Op::Tan: return std::tan(x);
    case Op::Asin: return std::asin(x);
    case Op::Acos: return std::acos(x);
    case Op::Atan: return std::atan(x);
    case Op::Log: return std::log(x);
    case Op::Exp: return std::exp(x);
    case Op::Sqrt: return std::sqrt(x);
    case Op::Floor: return std::floor(x);
    case Op::Ceil: return std::ceil(x);
    case Op::Abs: return std::fabs(x);
    case Op::Fft: return spectrumAt(x);
    case Op::Deg: return x * 57.2957763671875f;
    case Op::Rad: return x * 0.01745329238474369f;
    default: return 0.0f;
    }
}

Op immediateForm(Op op)
{
    return Op(uint8_t(op) - uint8_t(Op::Add) + uint8_t(Op::AddImm));
}

struct Builtin {
    const char* name;
    Op op;
};
// Names of the built-in functions; a call of any other name yields 0.
constexpr Builtin builtins[] = {
    {"sin", Op::Sin},     {"cos", Op::Cos},   {"tan", Op::Tan},     {"asin", Op::Asin},
    {"acos", Op::Acos},   {"atan", Op::Atan}, {"log", Op::Log},     {"exp", Op::Exp},
    {"sqrt", Op::Sqrt},   {"floor", Op::Floor}, {"ceil", Op::Ceil}, {"abs", Op::Abs},
    {"fft", Op::Fft},     {"deg", Op::Deg},   {"rad", Op::Rad},
};

inline bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The number a numeric token stands for: what the C library's atof makes of it (its
// longest leading decimal number, out-of-range magnitudes as infinity or zero), read in
// the "C" locale whatever the program's locale says about the decimal point.
float numberValue(std::string_view token)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const std::string text(token);
    return float(strtod_l(text.c_str(), nullptr, cLocale));
}

// Recursive descent over the grammar
//   expr := term [ ("+" | "-" | "<=") expr ]
//   term := atom [ ("*" | "/" | "^" | "%") term ]
//   atom := "if" expr "then" expr "else" expr "endif" | number | "(" expr ")"
//         | name "(" expr ")" | name
// Every level groups to the right. Chains of one level are read in a loop, so only
// nesting (parentheses, calls, ifs) recurses, and that is limited. Tokens are read
// lazily: nothing after the token that ends the expression is examined.
class Compiler {
public:
    explicit Compiler(const std::string& text) : text_(text) {}

    std::vector<Instruction> compile(size_t& stackSize)
    {
        parseExpr();
        code_.push_back({Op::End});
        stackSize = size_t(maxDepth_);
        return compacted();
    }

private:
    // --- tokens
    std::string_view scan(size_t& pos) const
    {
        const size_t size = text_.size();
        while (pos < size && isSpace(text_[pos]))
            ++pos;
        const size_t begin = pos;
        if (pos >= size)
            return {};
        const char c = text_[pos];
        if (isDigit(c) || c == '.') {
            bool dot = false, exponent = false;
            for (; pos < size; ++pos) {
                const char d = text_[pos];
                if (d == '.') {
                    if (dot)
                        break;
                    dot = true;
                } else if (d == 'e') {
                    if (exponent)
                        break;
                    exponent = true;
                    if (pos + 1 < size && text_[pos + 1] == '-')
                        ++pos;
                } else if (!isDigit(d)) {
                    break;
                }
            }
        } else if (isAlpha(c)) {
            while (pos < size && (isAlpha(text_[pos]) || isDigit(text_[pos])))
                ++pos;
        } else if (c == '<') {
            if (pos + 1 >= size || text_[pos + 1] != '=')
                fail(std::string("SEL Parser expected '=' got ") + (pos + 1 < size ? text_.substr(pos + 1, 1) : ""));
            pos += 2;
        } else if (std::string_view("%()*+-/^").find(c) != std::string_view::npos) {
            ++pos;
        } else {
            fail(std::string("SEL Parser got unknown token ") + c);
        }
        return std::string_view(text_).substr(begin, pos - begin);
    }

    std::string_view nextToken() { return scan(cursor_); }
    std::string_view peekToken() const
    {
        size_t pos = cursor_;
        return scan(pos);
    }
    void expect(std::string_view expected)
    {
        const std::string_view token = nextToken();
        if (token != expected)
            fail("SEL Parser expected '" + std::string(expected) + "' but got '" + std::string(token) + "'");
    }

    [[noreturn]] void fail(const std::string& message) const
    {
        constexpr size_t shown = 60;
        const std::string quoted = text_.size() <= shown ? text_ : text_.substr(0, shown) + "...";
        throw std::runtime_error(message + " (in expression \"" + quoted + "\")");
    }

    // --- code
    void push(const Instruction& instruction)
    {
        code_.push_back(instruction);
        if (++depth_ > maxDepth_)
            maxDepth_ = depth_;
    }
    bool isConst(size_t begin, size_t end) const { return end - begin == 1 && code_[begin].op == Op::Const; }

    // The code without the instructions dropped by emitBinary, jump targets renumbered.
    // Dropping them in one pass at the end keeps long chains linear to compile.
    std::vector<Instruction> compacted()
    {
        std::sort(dropped_.begin(), dropped_.end());
        const auto droppedBefore = [this](uint32_t index) {
            return uint32_t(std::lower_bound(dropped_.begin(), dropped_.end(), size_t(index)) - dropped_.begin());
        };
        std::vector<Instruction> code;
        code.reserve(code_.size() - dropped_.size());
        auto next = dropped_.begin();
        for (size_t i = 0; i < code_.size(); ++i) {
            if (next != dropped_.end() && *next == i) {
                ++next;
                continue;
            }
            Instruction instruction = code_[i];
            if (instruction.op == Op::Jump || instruction.op == Op::JumpIfZero)
                instruction.target -= droppedBefore(instruction.target); // a dropped target: the next one kept
            code.push_back(instruction);
        }
        return code;
    }

    // Left operand at [left, right), right operand at [right, end of code).
    void emitBinary(Op op, size_t left, size_t right)
    {
        --depth_;
        if (!isConst(right, code_.size())) {
            // A constant on the left of + or * moves into the operator; its own slot is
            // dropped when the code is complete.
            if ((op == Op::Add || op == Op::Mul) && isConst(left, right)) {
                dropped_.push_back(left);
                code_.push_back({immediateForm(op), code_[left].value});
            } else {
                code_.push_back({op});
            }
            return;
        }
        const float b = code_[right].value;
        if (isConst(left, right)) {
            code_[left].value = applyBinary(op, code_[left].value, b);
            code_.pop_back();
        } else {
            code_[right] = {immediateForm(op), b};
        }
    }

    // One level's chain: operands separated by the operators `opOf` recognises. The
    // operands' code comes first, then the operators from the right, so the chain
    // groups to the right without recursing once per operator.
    template <class ParseOperand, class OpOf>
    void parseChain(ParseOperand parseOperand, OpOf opOf)
    {
        std::vector<size_t> starts{code_.size()};
        std::vector<Op> ops;
        parseOperand();
        for (Op op; opOf(peekToken(), op);) {
            nextToken();
            ops.push_back(op);
            starts.push_back(code_.size());
            parseOperand();
        }
        for (size_t k = ops.size(); k-- > 0;)
            emitBinary(ops[k], starts[k], starts[k + 1]);
    }

    void parseExpr()
    {
        parseChain([this] { parseTerm(); },
                   [](std::string_view t, Op& op) {
                       op = t == "+" ? Op::Add : t == "-" ? Op::Sub : t == "<=" ? Op::LessEq : Op::End;
                       return op != Op::End;
                   });
    }

    void parseTerm()
    {
        parseChain([this] { parseAtom(); },
                   [](std::string_view t, Op& op) {
                       op = t == "*" ? Op::Mul : t == "/" ? Op::Div : t == "^" ? Op::Pow : t == "%" ? Op::Mod : Op::End;
                       return op != Op::End;
                   });
    }

    void parseAtom()
    {
        struct Nest {
            int& level;
            explicit Nest(int& l) : level(l) { ++level; }
            ~Nest() { --level; }
        } nest(nesting_);
        if (nesting_ > SELProgram::maxNesting)
            fail("SEL Parser: expression nested deeper than " + std::to_string(SELProgram::maxNesting) + " levels");

        const std::string_view token = nextToken();
        if (token == "if") {
            parseIf();
        } else if (!token.empty() && (isDigit(token[0]) || token[0] == '.')) {
            push({Op::Const, numberValue(token)});
        } else if (token == "(") {
            parseExpr();
            expect(")");
        } else if (peekToken() == "(") {
            nextToken();
            parseCall(token);
            expect(")");
        } else {
            push(token == "time" ? Instruction{Op::Time} : Instruction{Op::Const, constantValue(token)});
        }
    }

    void parseIf()
    {
        parseExpr();
        const size_t jumpToElse = code_.size();
        code_.push_back({Op::JumpIfZero});
        --depth_;
        const int depthBefore = depth_;
        expect("then");
        parseExpr();
        const size_t jumpToEnd = code_.size();
        code_.push_back({Op::Jump});
        code_[jumpToElse].target = uint32_t(code_.size());
        depth_ = depthBefore;
        expect("else");
        parseExpr();
        code_[jumpToEnd].target = uint32_t(code_.size());
        expect("endif");
    }

    void parseCall(std::string_view name)
    {
        const size_t argument = code_.size();
        const int depthBefore = depth_;
        parseExpr();
        Op op = Op::End;
        for (const Builtin& builtin : builtins)
            if (name == builtin.name)
                op = builtin.op;
        if (op == Op::End) { // unknown functions yield 0 whatever their argument
            code_.resize(argument);
            dropped_.erase(std::remove_if(dropped_.begin(), dropped_.end(),
                                          [argument](size_t slot) { return slot >= argument; }),
                           dropped_.end());
            depth_ = depthBefore;
            push({Op::Const, 0.0f});
        } else if (op != Op::Fft && isConst(argument, code_.size())) {
            code_[argument].value = applyUnary(op, code_[argument].value);
        } else {
            code_.push_back({op});
        }
    }

    static float constantValue(std::string_view name)
    {
        if (name == "pi")
            return 3.1415927f;
        if (name == "e")
            return 2.7182817f;
        return 0.0f; // "zero", and every name that is not a constant
    }

    const std::string& text_;
    size_t cursor_ = 0;
    std::vector<Instruction> code_;
    std::vector<size_t> dropped_; // slots of code_ to leave out of the program
    int depth_ = 0;
    int maxDepth_ = 0;
    int nesting_ = 0;
};

} // namespace

SELProgram::SELProgram() : SELProgram({{Op::Const, 0.0f}, {Op::End}}, 1) {}

SELProgram::SELProgram(std::vector<Instruction> code, size_t stackSize)
    : code_(std::move(code)), stack_(stackSize)
{
}

SELProgram SELProgram::compile(const std::string& text)
{
    size_t stackSize = 0;
    std::vector<Instruction> code = Compiler(text).compile(stackSize);
    return SELProgram(std::move(code), stackSize);
}

float SELProgram::evaluate(float time)
{
    if (code_.empty()) // moved from
        return 0.0f;
    const Instruction* const code = code_.data();
    float* top = stack_.data(); // the next free slot
    for (uint32_t pc = 0;;) {
        const Instruction& in = code[pc++];
        switch (in.op) {
        case Op::Const: *top++ = in.value; break;
        case Op::Time: *top++ = time; break;
        case Op::Add: --top; top[-1] = top[-1] + top[0]; break;
        case Op::Sub: --top; top[-1] = top[-1] - top[0]; break;
        case Op::Mul: --top; top[-1] = top[-1] * top[0]; break;
        case Op::Div: --top; top[-1] = divide(top[-1], top[0]); break;
        case Op::Pow: --top; top[-1] = std::pow(top[-1], top[0]); break;
        case Op::Mod: --top; top[-1] = std::fmod(top[-1], top[0]); break;
        case Op::LessEq: --top; top[-1] = lessEq(top[-1], top[0]); break;
        case Op::AddImm: top[-1] = top[-1] + in.value; break;
        case Op::SubImm: top[-1] = top[-1] - in.value; break;
        case Op::MulImm: top[-1] = top[-1] * in.value; break;
        case Op::DivImm: top[-1] = divide(top[-1], in.value); break;
        case Op::PowImm: top[-1] = std::pow(top[-1], in.value); break;
        case Op::ModImm: top[-1] = std::fmod(top[-1], in.value); break;
        case Op::LessEqImm: top[-1] = lessEq(top[-1], in.value); break;
        case Op::JumpIfZero:
            if (*--top == 0.0f)
                pc = in.target;
            break;
        case Op::Jump: pc = in.target; break;
        // The unary calls are spelt out rather than sent through applyUnary: a second
        // dispatch per call costs about a fifth of the formula benchmark's time.
        case Op::Sin: top[-1] = std::sin(top[-1]); break;
        case Op::Cos: top[-1] = std::cos(top[-1]); break;
        case Op::Tan: top[-1] = std::tan(top[-1]); break;
        case Op::Asin: top[-1] = std::asin(top[-1]); break;
        case Op::Acos: top[-1] = std::acos(top[-1]); break;
        case Op::Atan: top[-1] = std::atan(top[-1]); break;
        case Op::Log: top[-1] = std::log(top[-1]); break;
        case Op::Exp: top[-1] = std::exp(top[-1]); break;
        case Op::Sqrt: top[-1] = std::sqrt(top[-1]); break;
        case Op::Floor: top[-1] = std::floor(top[-1]); break;
        case Op::Ceil: top[-1] = std::ceil(top[-1]); break;
        case Op::Abs: top[-1] = std::fabs(top[-1]); break;
        case Op::Fft: top[-1] = spectrumAt(top[-1]); break;
        case Op::Deg: case Op::Rad: top[-1] = applyUnary(in.op, top[-1]); break;
        case Op::End: return top[-1];
        }
    }
}

} // namespace Core
