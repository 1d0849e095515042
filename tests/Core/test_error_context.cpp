// rethrowWithContext: the message gains its context (and, given them, its plain words), the exception
// keeps its standard type.
#include "Core/ErrorContext.h"

#include "Core/stream/ClassRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace {

// Each table row throws one exception, lets Core::rethrowWithContext rework it, and compares what
// comes out with the row's expected type and text. withContext runs the throw and the rethrow and
// hands the result back as an exception_ptr, which expectRethrown throws once more to look at it.
// The last test checks a thrown value that is no std::exception, so it uses withContext directly.
struct Case {
    const char* name;
    std::function<void()> fail;
    std::function<bool(const std::exception&)> keepsType;
    std::string message; // what() after the context was added
};

// The pointer form of dynamic_cast gives null on a mismatch instead of throwing. A type derived
// from T passes too, so this asks whether a handler for T would still catch the error.
template <class T>
bool is(const std::exception& e)
{
    return dynamic_cast<const T*>(&e) != nullptr;
}

std::exception_ptr withContext(const std::function<void()>& fail, const std::string& context,
                               const std::string& plainWords = "")
{
    // Two levels are needed: rethrowWithContext runs inside the inner handler, where the original
    // exception is the current one, and what it throws from there can only be caught by an
    // enclosing try.
    try {
        try {
            fail();
        } catch (...) {
            Core::rethrowWithContext(context, plainWords);
        }
    } catch (...) {
        return std::current_exception();
    }
    // Reached when fail() returns without throwing; callers assert on the null.
    return nullptr;
}

void expectRethrown(const Case& c, const std::string& context, const std::string& plainWords = "")
{
    const std::exception_ptr error = withContext(c.fail, context, plainWords);
    // Rethrowing a null exception_ptr is undefined, so this must come first. A failed ASSERT
    // leaves only this helper, and the caller's loop goes on to the next case.
    ASSERT_TRUE(error) << c.name;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        EXPECT_TRUE(c.keepsType(e)) << c.name << ": became " << typeid(e).name();
        EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
}

TEST(ErrorContext, PrefixesTheMessageAndKeepsTheStandardType)
{
    // A message that already opens with the context is not prefixed again, but the match must end
    // at a name's end: "demo.ppcx: odd" starts with "demo.ppc" and still gets the prefix. The text
    // of bad_alloc differs between standard libraries, so the expectation is built from what()
    // itself.
    const Case cases[] = {
        {"runtime error", [] { throw std::runtime_error("Unknown file type"); }, is<std::runtime_error>,
         "demo.ppc: Unknown file type"},
        {"length error", [] { throw std::length_error("too long"); }, is<std::length_error>,
         "demo.ppc: too long"},
        {"out of range", [] { throw std::out_of_range("index 9"); }, is<std::out_of_range>, "demo.ppc: index 9"},
        {"overflow", [] { throw std::overflow_error("big"); }, is<std::overflow_error>, "demo.ppc: big"},
        {"bad alloc", [] { throw std::bad_alloc(); }, is<std::bad_alloc>,
         std::string("demo.ppc: ") + std::bad_alloc().what()},
        {"null typeid", [] { throw Core::NullTypeid(); }, is<std::bad_typeid>,
         "demo.ppc: Attempted a typeid of NULL pointer!"},
        {"already named", [] { throw std::invalid_argument("demo.ppc: no entries"); }, is<std::invalid_argument>,
         "demo.ppc: no entries"},
        {"a longer name that starts alike", [] { throw std::runtime_error("demo.ppcx: odd"); },
         is<std::runtime_error>, "demo.ppc: demo.ppcx: odd"},
    };
    for (const Case& c : cases)
        expectRethrown(c, "demo.ppc");
}

TEST(ErrorContext, AddsThePlainWordsToAMessageWithoutItsOwn)
{
    const std::string cut = "the file is cut short inside this resource";
    // Prefix and plain words are decided separately. A message ending in its own parentheses keeps
    // them and gets no second pair. "resource \"a\" data: 9 rows" counts as named although a
    // space, not a colon, follows the context, so it gains only the words.
    const Case cases[] = {
        {"without words", [] { throw std::runtime_error("scene \"s\": stream ends inside its keys"); },
         is<std::runtime_error>, "resource \"a\": scene \"s\": stream ends inside its keys (" + cut + ")"},
        {"with its own words", [] { throw std::runtime_error("expected 6 bytes, found 4 (the data is cut short)"); },
         is<std::runtime_error>, "resource \"a\": expected 6 bytes, found 4 (the data is cut short)"},
        {"already named, without words", [] { throw std::length_error("resource \"a\" data: 9 rows"); },
         is<std::length_error>, "resource \"a\" data: 9 rows (" + cut + ")"},
        {"already named, with its own words", [] { throw std::runtime_error("resource \"a\": 9 rows (too many)"); },
         is<std::runtime_error>, "resource \"a\": 9 rows (too many)"},
        {"bad alloc", [] { throw std::bad_alloc(); }, is<std::bad_alloc>,
         std::string("resource \"a\": ") + std::bad_alloc().what() + " (" + cut + ")"},
    };
    for (const Case& c : cases)
        expectRethrown(c, "resource \"a\"", cut);
}

TEST(ErrorContext, LeavesOtherExceptionsAlone)
{
    // An int has no message to extend, so it must come out with its type and value unchanged.
    const std::exception_ptr error = withContext([] { throw 42; }, "demo.ppc");
    ASSERT_TRUE(error);
    try {
        std::rethrow_exception(error);
    } catch (int value) {
        EXPECT_EQ(value, 42);
    }
}

} // namespace
