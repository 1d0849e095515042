// SELProgram: one expression of the SEL language compiled into a flat stack program.
// Compiling checks the syntax once; evaluating runs the program on its own preallocated
// stack, so it never allocates and never fails. Parsing rules are in SELProgram.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Core {

class SELProgram {
public:
    // Codes of the stack machine. "Imm" forms take their right operand from the
    // instruction instead of the stack.
    enum class Op : uint8_t {
        Const, Time,
        Add, Sub, Mul, Div, Pow, Mod, LessEq,
        AddImm, SubImm, MulImm, DivImm, PowImm, ModImm, LessEqImm,
        Sin, Cos, Tan, Asin, Acos, Atan, Log, Exp, Sqrt, Floor, Ceil, Abs, Fft, Deg, Rad,
        JumpIfZero, Jump, // pop the condition and jump when it equals 0; jump always
        End,
    };
    struct Instruction {
        Op op = Op::End;
        float value = 0.0f;  // Const and Imm forms
        uint32_t target = 0; // jumps: index of the next instruction to run
    };

    static constexpr int maxNesting = 256; // parentheses, calls and ifs inside each other

    SELProgram(); // the empty program: evaluates to 0

    // Parses text. Throws std::runtime_error starting with the parser's message and
    // naming the text; nothing is compiled then.
    static SELProgram compile(const std::string& text);

    float evaluate(float time);
    // The most instructions one evaluation runs: the code's length, as jumps only go forward.
    size_t instructionCount() const { return code_.size(); }
    const std::vector<Instruction>& code() const { return code_; }

private:
    SELProgram(std::vector<Instruction> code, size_t stackSize);

    std::vector<Instruction> code_;
    std::vector<float> stack_; // sized by the compiler to the deepest point of the program
};

} // namespace Core
