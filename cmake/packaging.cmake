# Installation and packages: the program, its man page compressed as
# Debian expects, and the package's copyright and changelog. `cpack` from
# a release build makes a Debian package and a .tar.gz of the same files.

# The page, made by the web preset with emscripten, which this build does
# not use: the package and Windows presets name it, and then it must be
# there.
set(VELMORANTIS_PAGE "" CACHE FILEPATH
    "velmorantis.html to install beside the program (built by the web preset)")
if(VELMORANTIS_PAGE AND NOT EXISTS ${VELMORANTIS_PAGE})
  message(FATAL_ERROR "${VELMORANTIS_PAGE} is not there: build the page first "
                      "(cmake --preset web && cmake --build --preset web)")
endif()

if(WIN32)
  # For Windows a zip a Windows user can follow: the program, its launcher,
  # the Windows reading and the licence, the texts with CRLF line ends as
  # Notepad and cmd.exe expect (cmd misreads a batch file of LF lines), the
  # reading with a byte-order mark so that any Notepad takes it as UTF-8
  # (it keeps the mark in the sources).
  set(zip_texts ${CMAKE_CURRENT_BINARY_DIR}/zip)
  function(velmorantis_crlf source target)
    file(READ ${source} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${zip_texts}/${target} "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  endfunction()
  velmorantis_crlf(${PROJECT_SOURCE_DIR}/docs/windows/LEGGIMI.txt LEGGIMI.txt)
  velmorantis_crlf(${PROJECT_SOURCE_DIR}/docs/windows/velmorantis.cmd velmorantis.cmd)
  velmorantis_crlf(${PROJECT_SOURCE_DIR}/docs/copyright LICENZA.txt)
  install(TARGETS velmorantis RUNTIME DESTINATION .)
  install(FILES ${zip_texts}/LEGGIMI.txt ${zip_texts}/velmorantis.cmd ${zip_texts}/LICENZA.txt
          DESTINATION .)
  if(VELMORANTIS_PAGE)
    install(FILES ${VELMORANTIS_PAGE} DESTINATION .)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME velmorantis)
  set(CPACK_PACKAGE_VENDOR "velmorantis")
  set(CPACK_SYSTEM_NAME windows-x64)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  include(CPack)
  return()
endif()

# gzip -n: no name or time stamp inside, so the same page packs the same.
find_program(VELMORANTIS_GZIP gzip REQUIRED)
set(man_page ${CMAKE_CURRENT_BINARY_DIR}/velmorantis.1.gz)
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${man_page}
  COMMAND ${VELMORANTIS_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/docs/velmorantis.1 > ${man_page}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/velmorantis.1
  COMMENT "Compressing the man page")
add_custom_command(OUTPUT ${changelog}
  COMMAND ${VELMORANTIS_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/docs/changelog > ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/changelog
  COMMENT "Compressing the changelog")
add_custom_target(velmorantis_documents ALL DEPENDS ${man_page} ${changelog})

install(TARGETS velmorantis RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/docs/copyright ${changelog}
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(VELMORANTIS_PAGE)
  install(FILES ${VELMORANTIS_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/velmorantis)
endif()

set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_PACKAGE_NAME velmorantis)
set(CPACK_PACKAGE_VENDOR "velmorantis")
set(CPACK_PACKAGE_CONTACT "velmorantis <${VELMORANTIS_EMAIL_ADDRESS}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen VAT calculator for Italian invoices")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VELMORANTIS_WEB_ADDRESS}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries it links, libexpat1 and libssl3 among them, become the
# package's dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The first line of the description is the summary above.
set(CPACK_PACKAGE_DESCRIPTION
  "Given the VAT rate and one figure of an Italian invoice (the total, the
VAT or the taxable amount), velmorantis derives the other two, rounded to
whole cents of a Euro or whole Lire so that taxable amount plus VAT equals
the total exactly. It runs full-screen in an 80 x 43 terminal, in Italian,
and does the same calculation from the command line for one amount or for
a list read from standard input, written as CSV. It also checks the
amounts of FatturaPA e-invoices as the interchange system does before it
accepts them, and says which figure is wrong and what it should be.")
include(CPack)
