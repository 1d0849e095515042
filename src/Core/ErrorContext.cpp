/*
 * Adds a context and a plain-words explanation to the exception being handled, then throws it
 * again under a matching standard type so that outer handlers still catch it. A first rethrow
 * reads the message to see which parts it already has; a second picks the type to throw.
 */
#include "Core/ErrorContext.h"

#include <exception>
#include <ios>
#include <new>
#include <stdexcept>
#include <typeinfo>

namespace Core {

namespace {

// A standard exception that cannot take a message (std::bad_alloc and the like), carrying one.
template <class Base>
class Described : public Base {
public:
    // Deriving from Base keeps handlers for Base matching, and owning the text keeps what() valid
    // as long as the exception lives.
    explicit Described(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

} // namespace

// The context must end at a colon, a space or the message's end: "a.msh" is named by "a.msh: bad
// size" but not by "a.mshx: bad size".
bool namesContext(const std::string& message, const std::string& context)
{
    return message.compare(0, context.size(), context) == 0 &&
           (message.size() == context.size() || message[context.size()] == ':' || message[context.size()] == ' ');
}

// Call only from inside a handler: a bare throw with no current exception ends in std::terminate.
void rethrowWithContext(const std::string& context, const std::string& plainWords)
{
    bool named = false;
    bool explained = false;
    try {
        throw;
    } catch (const std::exception& e) {
        const std::string message = e.what();
        named = namesContext(message, context);
        // A closing parenthesis at the end counts as an explanation already added, so nested calls
        // don't stack them.
        explained = plainWords.empty() || (!message.empty() && message.back() == ')');
        if (named && explained)
            throw;
    } catch (...) {
        throw;
    }
    const auto text = [&](const std::exception& e) {
        // With context "a.msh" and plain words "cut short", "bad size" becomes "a.msh: bad size
        // (cut short)".
        return (named ? "" : context + ": ") + e.what() + (explained ? "" : " (" + plainWords + ")");
    };
    // Handlers for derived classes stand before their bases, so each keeps its most
    // specific standard type.
    try {
        throw;
    } catch (const std::ios_base::failure& e) {
        // The error code is carried over, so callers can still read it.
        throw std::ios_base::failure(text(e), e.code());
    } catch (const std::domain_error& e) {
        throw std::domain_error(text(e));
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(text(e));
    } catch (const std::length_error& e) {
        throw std::length_error(text(e));
    } catch (const std::out_of_range& e) {
        throw std::out_of_range(text(e));
    } catch (const std::logic_error& e) {
        throw std::logic_error(text(e));
    } catch (const std::overflow_error& e) {
        throw std::overflow_error(text(e));
    } catch (const std::range_error& e) {
        throw std::range_error(text(e));
    } catch (const std::underflow_error& e) {
        throw std::underflow_error(text(e));
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(text(e));
    } catch (const std::bad_alloc& e) {
        throw Described<std::bad_alloc>(text(e));
    } catch (const std::bad_cast& e) {
        throw Described<std::bad_cast>(text(e));
    } catch (const std::bad_typeid& e) {
        throw Described<std::bad_typeid>(text(e));
    } catch (const std::bad_exception& e) {
        throw Described<std::bad_exception>(text(e));
    } catch (const std::exception& e) {
        throw Described<std::exception>(text(e));
    }
    throw; // not reached: the first handler passed on everything else
}

} // namespace Core
