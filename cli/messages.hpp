// How the command line speaks on the standard error: the statuses and
// messages of every front (text/program_messages.hpp), the system's
// reasons in Italian, and what a failed write says.
#pragma once

#include <string>

#include "text/program_messages.hpp"
#include "text/system_reason.hpp"

namespace velmorantis {

// The reason a write to fd failed: as systemReason, except that a
// descriptor open only for reading says so rather than "not open".
std::string writeReason(int error, int fd);

}  // namespace velmorantis
