# Passes when a layer cannot see a header above it: the header is not
# visible, and a file that includes it does not compile. Both steps ask
# the compiler alone, so no compiler's wording is relied on.
# -DCOMPILER=... -DFOLDERS=a;b -DHEADER=x/y.hpp -DPROBE=probe.cpp
list(TRANSFORM FOLDERS PREPEND -I OUTPUT_VARIABLE includes)
set(compile ${COMPILER} -std=c++20 -fsyntax-only ${includes})
execute_process(COMMAND ${compile} "-DPROBE_ABSENT=\"${HEADER}\"" ${PROBE}
                RESULT_VARIABLE hidden ERROR_VARIABLE hidden_text)
if(NOT hidden EQUAL 0)
  message(FATAL_ERROR "${HEADER} is visible:\n${hidden_text}")
endif()
execute_process(COMMAND ${compile} "-DPROBE_HEADER=\"${HEADER}\"" ${PROBE}
                RESULT_VARIABLE included OUTPUT_QUIET ERROR_QUIET)
if(included EQUAL 0)
  message(FATAL_ERROR "a file that includes ${HEADER} compiled")
endif()
