# expat and libcrypto for the Windows build, as the targets find_package
# gives the Linux build. tools/build_libs_mingw.sh fetches Debian's source
# packages of the versions installed here (the machine's own apt sources,
# with source types added, in a private list) and cross-builds them into a
# folder of the build named by both versions, which later configurations
# reuse; a changed version builds anew.
set(VELMORANTIS_MINGW_LIBRARIES_CACHE ${CMAKE_BINARY_DIR}/mingw-libraries
    CACHE PATH "Where expat and libcrypto for MinGW-w64 are built and kept")
execute_process(
  COMMAND ${PROJECT_SOURCE_DIR}/tools/build_libs_mingw.sh ${VELMORANTIS_MINGW_LIBRARIES_CACHE}
  OUTPUT_VARIABLE prefix OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE failed)
if(failed OR NOT EXISTS ${prefix}/lib/libexpat.a OR NOT EXISTS ${prefix}/lib/libcrypto.a)
  message(FATAL_ERROR
    "expat and libcrypto could not be built for MinGW-w64 (tools/build_libs_mingw.sh): it needs "
    "dpkg-dev, libexpat1-dev and libssl-dev installed, and Debian's source packages reachable")
endif()
message(STATUS "expat and libcrypto for MinGW-w64: ${prefix}")

add_library(EXPAT::EXPAT STATIC IMPORTED)
set_target_properties(EXPAT::EXPAT PROPERTIES
  IMPORTED_LOCATION ${prefix}/lib/libexpat.a
  INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include
  # Linked in, not imported from a DLL.
  INTERFACE_COMPILE_DEFINITIONS XML_STATIC)
add_library(OpenSSL::Crypto STATIC IMPORTED)
set_target_properties(OpenSSL::Crypto PROPERTIES
  IMPORTED_LOCATION ${prefix}/lib/libcrypto.a
  INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include
  # The system libraries libcrypto calls: sockets, certificate stores, the
  # random source.
  INTERFACE_LINK_LIBRARIES "ws2_32;crypt32;bcrypt;advapi32;user32")
