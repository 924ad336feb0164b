# The maker's addresses are build settings. Each must fit the narrowest
# field it is shown in, or a screen would be drawn past its box.
#
# Usable from a configure and on its own (cmake -D... -P cmake/addresses.cmake),
# so that the limits can be checked without configuring the whole project.

set(VELMORANTIS_WEB_ADDRESS "https://velmorantis.test" CACHE STRING
  "Maker's web address, with scheme (its host is shown under the logo and in banner 3)")
set(VELMORANTIS_DOWNLOAD_ADDRESS "https://velmorantis.test/download" CACHE STRING
  "Maker's download address, with scheme (host and path shown in banner 1)")
set(VELMORANTIS_EMAIL_ADDRESS "info@velmorantis.test" CACHE STRING
  "Maker's e-mail address (banners 2 and 3, introduction)")
set(VELMORANTIS_PAGE_ADDRESS "velmorantis.test/scorporo" CACHE STRING
  "Address of the page shown at the foot of the logo, without scheme")

function(velmorantis_check_address name value limit where)
  string(LENGTH "${value}" length)
  if(length GREATER limit)
    message(FATAL_ERROR
      "${name} = \"${value}\" is ${length} characters long; "
      "${where} holds at most ${limit}.")
  endif()
  if(length EQUAL 0)
    message(FATAL_ERROR "${name} must not be empty.")
  endif()
  # The value becomes a C++ string literal and a screen text: printable
  # ASCII only, and nothing that could end or escape the literal.
  if(NOT value MATCHES "^[!-~]+$" OR value MATCHES "[\"\\\\]")
    message(FATAL_ERROR
      "${name} = \"${value}\" may hold only printable ASCII characters "
      "without blanks, quotes or backslashes.")
  endif()
endfunction()

# Short forms: the scheme prefix dropped; for the web address the host only.
string(REGEX REPLACE "^[A-Za-z][A-Za-z0-9+.-]*://" "" VELMORANTIS_DOWNLOAD_SHORT "${VELMORANTIS_DOWNLOAD_ADDRESS}")
string(REGEX REPLACE "^[A-Za-z][A-Za-z0-9+.-]*://" "" _velmorantis_web_rest "${VELMORANTIS_WEB_ADDRESS}")
string(REGEX REPLACE "[/?#].*$" "" VELMORANTIS_WEB_SHORT "${_velmorantis_web_rest}")
string(REGEX REPLACE "^[A-Za-z][A-Za-z0-9+.-]*://" "" VELMORANTIS_PAGE_SHORT "${VELMORANTIS_PAGE_ADDRESS}")

# Introduction rows 30 to 32: 47 characters less a 10-character label.
velmorantis_check_address(VELMORANTIS_WEB_ADDRESS "${VELMORANTIS_WEB_ADDRESS}" 37 "the introduction's Website line")
velmorantis_check_address(VELMORANTIS_DOWNLOAD_ADDRESS "${VELMORANTIS_DOWNLOAD_ADDRESS}" 37 "the introduction's Download line")
velmorantis_check_address(VELMORANTIS_EMAIL_ADDRESS "${VELMORANTIS_EMAIL_ADDRESS}" 30 "banner 3's e-mail field (banner 2: 58, introduction: 37)")
velmorantis_check_address("the host of VELMORANTIS_WEB_ADDRESS" "${VELMORANTIS_WEB_SHORT}" 18 "the logo's address line")
# Banner 1 writes 25 characters of text before the address from column 14,
# and the box's inner side stops at column 73.
velmorantis_check_address("VELMORANTIS_DOWNLOAD_ADDRESS without its scheme" "${VELMORANTIS_DOWNLOAD_SHORT}" 35 "banner 1's line (60 characters from column 14, 25 of them text)")
velmorantis_check_address(VELMORANTIS_PAGE_ADDRESS "${VELMORANTIS_PAGE_SHORT}" 31 "the logo's last line")
