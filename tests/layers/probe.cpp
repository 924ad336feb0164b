// Compiled with the include folders of one layer. With PROBE_ABSENT it
// compiles only if that header cannot be seen; with PROBE_HEADER it
// includes the header, which must fail for a layer above and compile for
// the layer's own.
#if defined(PROBE_ABSENT)
#if __has_include(PROBE_ABSENT)
#error "the probe's header is visible to this layer"
#endif
#else
#include PROBE_HEADER
#endif
