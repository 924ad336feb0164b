// The settings file: the options a user gives every run, as defaults
// that the command line replaces one by one.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "cli/command_line.hpp"

namespace velmorantis {

// The options of a settings file, one or more a line, "#" comments and
// blank lines allowed; only those the table lets stand there. A bad line
// gives an error naming the file and the line.
CommandLine parseSettings(std::string_view text, const std::string& name);

// The settings file: VELMORANTIS_CONF when set (empty: none), else
// XDG_CONFIG_HOME or HOME/.config, then velmorantis/velmorantis.conf.
// The values are those of the environment, any of them null; the second
// of the pair is true when the file was named and so must exist.
std::pair<std::string, bool> settingsPath(const char* conf, const char* configHome,
                                          const char* home);

// The settings as defaults, read from the file at path; the plain
// defaults when there is none, an error when it cannot be read.
CommandLine loadSettings(const std::pair<std::string, bool>& path);

}  // namespace velmorantis
