// openStandardStreams: puts /dev/null in place of any standard stream (descriptors 0-2) the
// process was started without, as some launchers and service managers start programs.
// Otherwise the next file or socket opened takes that descriptor, and whatever writes to
// standard error (a library's warnings, our error lines) writes into it.
#pragma once

void openStandardStreams();
