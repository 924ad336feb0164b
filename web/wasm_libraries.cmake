# expat and libcrypto for WebAssembly, built from the Debian source packages
# of the versions the native build links (tools/build_libs_wasm.sh) into a
# cache folder of the build. Where they cannot be had the page is built
# without the e-invoice check, which then says so.
set(VELMORANTIS_WASM_LIBS ${CMAKE_BINARY_DIR}/wasm-libs CACHE PATH
    "Where expat and libcrypto for WebAssembly are built and kept")
execute_process(
  COMMAND ${PROJECT_SOURCE_DIR}/tools/build_libs_wasm.sh ${VELMORANTIS_WASM_LIBS}
  OUTPUT_VARIABLE wasm_prefixes OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_VARIABLE wasm_log RESULT_VARIABLE wasm_status)
set(VELMORANTIS_PAGE_INVOICES OFF)
if(wasm_status EQUAL 0)
  string(REPLACE "\n" ";" wasm_prefixes "${wasm_prefixes}")
  list(GET wasm_prefixes 0 expat_prefix)
  list(GET wasm_prefixes 1 openssl_prefix)
  add_library(EXPAT::EXPAT STATIC IMPORTED)
  set_target_properties(EXPAT::EXPAT PROPERTIES IMPORTED_LOCATION ${expat_prefix}/lib/libexpat.a
                        INTERFACE_INCLUDE_DIRECTORIES ${expat_prefix}/include)
  add_library(OpenSSL::Crypto STATIC IMPORTED)
  set_target_properties(OpenSSL::Crypto PROPERTIES IMPORTED_LOCATION ${openssl_prefix}/lib/libcrypto.a
                        INTERFACE_INCLUDE_DIRECTORIES ${openssl_prefix}/include)
  set(VELMORANTIS_PAGE_INVOICES ON)
  message(STATUS "The page checks e-invoices with ${expat_prefix} and ${openssl_prefix}")
else()
  string(LENGTH "${wasm_log}" log_length)
  math(EXPR log_start "${log_length} - 2000")
  if(log_start LESS 0)
    set(log_start 0)
  endif()
  string(SUBSTRING "${wasm_log}" ${log_start} -1 wasm_tail)
  message(WARNING "expat and libcrypto for WebAssembly could not be built; the page is made "
                  "without the e-invoice check:\n${wasm_tail}")
endif()
