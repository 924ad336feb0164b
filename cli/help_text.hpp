// What --help and --version print, made from the options' table.
#pragma once

#include <string>

namespace velmorantis {

const std::string& helpText();
std::string versionText();

}  // namespace velmorantis
