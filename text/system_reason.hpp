// Why a call to the system failed, in Italian, for every layer's messages.
#pragma once

#include <string>

namespace velmorantis {

// The reason an errno value gives: "spazio esaurito", "permesso negato".
std::string systemReason(int error);

}  // namespace velmorantis
