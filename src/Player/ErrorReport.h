// ErrorReport: turns an exception that reached the program entry into the title and text
// the user is shown, and shows them (standard error, then the platform's error box). Catches
// nothing itself.
#pragma once

#include <exception>
#include <string>

struct ErrorReport {
    std::string title; // the most specific standard type, e.g. "std::out_of_range"; "FATAL" otherwise
    std::string text;  // what(); "UNKNOWN EXCEPTION" for anything that is no std::exception
};

ErrorReport describeException(const std::exception_ptr& error);

// Writes "title: text" to standard error (unless `written` says it is there already), then
// shows a modal error box unless `boxWanted` is false or no box can be shown (no display);
// returns once the box is closed.
void showErrorReport(const ErrorReport& report, bool boxWanted, bool written = false);
