#include "screen/utf8.hpp"

#include <gtest/gtest.h>

namespace velmorantis {
namespace {}  // namespace
}  // namespace velmorantis
