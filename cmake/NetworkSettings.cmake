# Build settings of the network and online-logging code: the publisher's hosts, the public
# connectivity-check services and the online-logging keys. Included from src/CMakeLists.txt.

set(KIV_PUBLISHER_SITE "https://www.kiv-app.example" CACHE STRING
  "Publisher's web site (connectivity endpoint, online-logging switch), scheme and host")
set(KIV_PUBLISHER_API "https://api.kiv-app.example" CACHE STRING
  "Publisher's API host (version query, log upload), scheme and host")
set(KIV_PROBE_GOOGLE "https://connectivitycheck.gstatic.com" CACHE STRING "Connectivity probe 2 (/generate_204)")
set(KIV_PROBE_APPLE "https://captive.apple.com" CACHE STRING "Connectivity probe 3 (/hotspot-detect.html)")
set(KIV_PROBE_CLOUDFLARE "https://www.cloudflare.com" CACHE STRING "Connectivity probe 4 (/cdn-cgi/trace)")
set(KIV_PROBE_MICROSOFT "https://www.msftncsi.com" CACHE STRING "Connectivity probe 5 (/ncsi.txt)")
set(KIV_PROBE_UBUNTU "https://connectivity-check.ubuntu.com" CACHE STRING "Connectivity probe 6 (/)")

# Outside this machine the app speaks only https: a release build with a plain-http host does not
# configure (other builds warn, so a developer can point a host at a local server).
foreach(_host IN ITEMS KIV_PUBLISHER_SITE KIV_PUBLISHER_API KIV_PROBE_GOOGLE KIV_PROBE_APPLE KIV_PROBE_CLOUDFLARE
                       KIV_PROBE_MICROSOFT KIV_PROBE_UBUNTU)
  string(TOLOWER "${${_host}}" _url)
  if(_url MATCHES "^https://")
    continue()
  elseif(_url MATCHES "^http://(localhost|127\\.[0-9]+\\.[0-9]+\\.[0-9]+|\\[::1\\])([:/]|$)")
    if(CMAKE_BUILD_TYPE STREQUAL "Release")
      message(FATAL_ERROR "${_host} is ${${_host}}: a release build speaks https only")
    endif()
  elseif(CMAKE_BUILD_TYPE STREQUAL "Release")
    message(FATAL_ERROR "${_host} is ${${_host}}: a release build speaks https only")
  else()
    message(WARNING "${_host} is ${${_host}}: plain http outside this machine is refused at run time")
  endif()
endforeach()

# The online-logging keys are shared with the log server and never kept in the repository. They come
# from the build command line (-DKIV_ONLINE_LOG_KEY=...) or from a local settings file that sets the
# three variables; without them the online logger stays idle.
set(KIV_ONLINE_LOG_SETTINGS "${PROJECT_SOURCE_DIR}/local/online-logging.cmake" CACHE FILEPATH
  "Local file that sets KIV_ONLINE_LOG_KEY, KIV_ONLINE_LOG_IV and KIV_ONLINE_LOG_SECRET")
if(EXISTS "${KIV_ONLINE_LOG_SETTINGS}")
  include("${KIV_ONLINE_LOG_SETTINGS}")
endif()
set(KIV_ONLINE_LOG_KEY "" CACHE STRING "AES key of the log upload: 44 Base64 characters")
set(KIV_ONLINE_LOG_IV "" CACHE STRING "IV of the log upload: 24 Base64 characters")
set(KIV_ONLINE_LOG_SECRET "" CACHE STRING "Signing secret of the log upload: 88 Base64 characters")
mark_as_advanced(KIV_ONLINE_LOG_KEY KIV_ONLINE_LOG_IV KIV_ONLINE_LOG_SECRET)

set(_kiv_generated "${CMAKE_BINARY_DIR}/generated")
configure_file("${PROJECT_SOURCE_DIR}/src/data/NetworkSettings.h.in" "${_kiv_generated}/public/NetworkSettings.h" @ONLY)
# Only the one source that reads the keys sees this folder.
configure_file("${PROJECT_SOURCE_DIR}/src/logging/OnlineLogSecrets.h.in" "${_kiv_generated}/secret/OnlineLogSecrets.h" @ONLY)
target_include_directories(kiv_product PRIVATE "${_kiv_generated}/public")
set_source_files_properties("${PROJECT_SOURCE_DIR}/src/logging/online/OnlineLoggerSettings.cpp"
  PROPERTIES INCLUDE_DIRECTORIES "${_kiv_generated}/secret")
