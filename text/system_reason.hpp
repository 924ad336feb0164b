// Why a call to the system failed, in Italian, for every layer's messages.
#pragma once

#include <string>

namespace velmorantis {

// The reason an errno value gives: "spazio esaurito", "permesso negato".
std::string systemReason(int error);

// The reason a write to fd failed: as systemReason, except that a
// descriptor open only for reading says so rather than "not open".
std::string writeReason(int error, int fd);

}  // namespace velmorantis
