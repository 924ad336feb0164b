// The list modes' streams on the system's descriptors (handles on
// Windows, through the descriptors' seam), and the exit signals that end a
// list between two blocks.
#pragma once

#include "books/list_io.hpp"

namespace velmorantis {

struct DescriptorStreams {
  int in = 0;
  int out = 1;
  int err = 2;
};

// The streams over descriptors: reads that wait, rows kept whole on a
// pipe, and the end an exit signal asks for once what is pending is out.
ByteStreams descriptorStreams(DescriptorStreams& descriptors);

// While it lives, SIGINT, SIGTERM and SIGHUP only mark that they came
// (unless they were ignored), so that a list ends between two blocks.
struct ListSignals {
  ListSignals();
  ~ListSignals();
  ListSignals(const ListSignals&) = delete;
  ListSignals& operator=(const ListSignals&) = delete;
};

}  // namespace velmorantis
