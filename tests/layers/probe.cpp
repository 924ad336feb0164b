// Compiled with the include folders of one layer and one header named
// from outside: the header of a layer above must not be found.
#include PROBE_HEADER
