// rethrowWithContext: for a catch block of a layer that knows where an error happened (the
// file being read, the resource inside it). It throws the exception being handled again
// with "<context>: " before its message, as the same standard type, so whoever reports it
// by type (the error box's title) still sees a std::length_error as one.
#pragma once

#include <string>

namespace Core {

// Call only while an exception is being handled. A message that already begins with the
// context is left alone; an exception that is no std::exception is rethrown unchanged.
// Given `plainWords`, a message that does not end with its own plain words in brackets
// gains them: "<context>: <message> (<plainWords>)".
[[noreturn]] void rethrowWithContext(const std::string& context, const std::string& plainWords = "");

// True when `message` begins with `context` as rethrowWithContext would have put it there
// (followed by its end, ':' or ' ').
bool namesContext(const std::string& message, const std::string& context);

} // namespace Core
