// The program entry names each escaping exception after its most specific standard type.
#include "Player/ErrorReport.h"

#include "Player/support/CaseName.h"

#include <gtest/gtest.h>

#include <functional>
#include <ios>
#include <new>
#include <stdexcept>
#include <system_error>
#include <typeinfo>

namespace {

// One row of the table: raise throws, and title and text are what describeException must give back
// for the thrown object. PrintTo lets googletest show a failing row by its name instead of its raw
// bytes.
struct ThrowCase {
    std::string name;
    // A callable rather than a stored exception, since the rows throw unrelated types, one of them
    // a plain int, and a copy held as std::exception would be sliced to its base.
    std::function<void()> raise;
    std::string title;
    std::string text; // empty: the library's own what() text, not checked
    friend void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.name; }
};

class ErrorReportTest : public testing::TestWithParam<ThrowCase> {};

TEST_P(ErrorReportTest, TitleIsTheMostSpecificListedType)
{
    const ThrowCase& c = GetParam();
    // Holds the exception past the end of the handler, so describeException runs outside any catch
    // block and has only this pointer to work from.
    std::exception_ptr error;
    try {
        c.raise();
    } catch (...) {
        error = std::current_exception();
    }
    // Still null if raise returned without throwing; the test then stops before describeException
    // is called.
    ASSERT_TRUE(error);
    const ErrorReport report = describeException(error);
    EXPECT_EQ(report.title, c.title);
    if (!c.text.empty()) {
        EXPECT_EQ(report.text, c.text);
    }
}

// Stands for a type that has no title of its own: the report falls back to the base's name but
// keeps the message "own error".
struct OwnError : std::runtime_error {
    OwnError() : std::runtime_error("own error") {}
};

// Several rows depend on the order of matching. std::out_of_range is also a std::logic_error, so
// testing the base first would title "index 7" as std::logic_error; std::ios_base::failure
// likewise derives from std::runtime_error.
const ThrowCase kThrows[] = {
    {"RuntimeError", [] { throw std::runtime_error("Unable to open PPZ file"); }, "std::runtime_error",
     "Unable to open PPZ file"},
    {"OutOfRangeIsNotLogicError", [] { throw std::out_of_range("index 7"); }, "std::out_of_range", "index 7"},
    {"LogicError", [] { throw std::logic_error("bad logic"); }, "std::logic_error", "bad logic"},
    {"InvalidArgument", [] { throw std::invalid_argument("arg"); }, "std::invalid_argument", "arg"},
    {"DomainError", [] { throw std::domain_error("dom"); }, "std::domain_error", "dom"},
    {"LengthError", [] { throw std::length_error("len"); }, "std::length_error", "len"},
    {"OverflowError", [] { throw std::overflow_error("over"); }, "std::overflow_error", "over"},
    {"RangeError", [] { throw std::range_error("range"); }, "std::range_error", "range"},
    {"UnderflowError", [] { throw std::underflow_error("under"); }, "std::underflow_error", "under"},
    {"IosFailureBeforeRuntimeError", [] { throw std::ios_base::failure("stream"); }, "std::ios_base::failure", ""},
    {"BadAlloc", [] { throw std::bad_alloc(); }, "std::bad_alloc", ""},
    {"BadArrayLengthIsABadAlloc", [] { throw std::bad_array_new_length(); }, "std::bad_alloc", ""},
    {"BadCast", [] { throw std::bad_cast(); }, "std::bad_cast", ""},
    {"BadTypeid", [] { throw std::bad_typeid(); }, "std::bad_typeid", ""},
    {"BadException", [] { throw std::bad_exception(); }, "std::bad_exception", ""},
    {"UnlistedSubclassTakesItsBase", [] { throw OwnError(); }, "std::runtime_error", "own error"},
    {"SystemErrorIsARuntimeError", [] { throw std::system_error(std::make_error_code(std::errc::io_error), "io"); },
     "std::runtime_error", ""},
    {"PlainException", [] { throw std::exception(); }, "std::exception", ""},
    {"NotAnExceptionAtAll", [] { throw 42; }, "FATAL", "UNKNOWN EXCEPTION"},
};

INSTANTIATE_TEST_SUITE_P(Types, ErrorReportTest, testing::ValuesIn(kThrows), PlayerTest::caseName<ThrowCase>);

} // namespace
