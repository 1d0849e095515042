/*
 * Recovers the type of a captured exception by rethrowing it into a chain of handlers, and
 * separately prints and shows the resulting pair of strings. The two steps share only the
 * ErrorReport value, so a report can be built in one place and shown later in another.
 */
#include "Player/ErrorReport.h"

#include "Rend/platform/Desktop.h"

#include <cstdio>
#include <ios>
#include <new>
#include <stdexcept>
#include <typeinfo>

ErrorReport describeException(const std::exception_ptr& error)
{
    // A handler for a base class stands after its derived classes, so each exception is
    // named after the most specific type listed here.
    try {
        // Precondition: error is not null, since rethrowing a null exception_ptr is undefined.
        std::rethrow_exception(error);
    } catch (const std::bad_alloc& e) {
        // The text is copied into the report's std::string, so it outlives the exception.
        return {"std::bad_alloc", e.what()};
    } catch (const std::bad_cast& e) {
        return {"std::bad_cast", e.what()};
    } catch (const std::bad_exception& e) {
        return {"std::bad_exception", e.what()};
    } catch (const std::bad_typeid& e) {
        return {"std::bad_typeid", e.what()};
    } catch (const std::ios_base::failure& e) {
        // Derives from std::runtime_error, so this handler has to stand before that one.
        return {"std::ios_base::failure", e.what()};
    } catch (const std::domain_error& e) {
        return {"std::domain_error", e.what()};
    } catch (const std::invalid_argument& e) {
        return {"std::invalid_argument", e.what()};
    } catch (const std::length_error& e) {
        return {"std::length_error", e.what()};
    } catch (const std::out_of_range& e) {
        return {"std::out_of_range", e.what()};
    } catch (const std::logic_error& e) {
        return {"std::logic_error", e.what()};
    } catch (const std::overflow_error& e) {
        return {"std::overflow_error", e.what()};
    } catch (const std::range_error& e) {
        return {"std::range_error", e.what()};
    } catch (const std::underflow_error& e) {
        return {"std::underflow_error", e.what()};
    } catch (const std::runtime_error& e) {
        // Also names derived types that are not listed: a plain std::system_error is reported as
        // std::runtime_error.
        return {"std::runtime_error", e.what()};
    } catch (const std::exception& e) {
        return {"std::exception", e.what()};
    } catch (...) {
        return {"FATAL", "UNKNOWN EXCEPTION"};
    }
}

void showErrorReport(const ErrorReport& report, bool boxWanted, bool written)
{
    if (!written) {
        // Printed and flushed before the box, which blocks until it is closed.
        std::fprintf(stderr, "%s: %s\n", report.title.c_str(), report.text.c_str());
        std::fflush(stderr);
    }
    if (boxWanted)
        Rend::showErrorBox(report.title, report.text);
}
