# The key text of the save files. Every save file in the field was written with this value, so a
# build that must read them keeps it. Included from src/CMakeLists.txt.
set(KIV_SAVE_FILE_KEY "Qm4!vR7z" CACHE STRING "Key text of the save files: 8 printable ASCII characters")
if(NOT KIV_SAVE_FILE_KEY MATCHES "^[]!#-[^-~]+$")
  message(FATAL_ERROR "KIV_SAVE_FILE_KEY may hold printable ASCII only, without quotes or backslashes")
endif()
string(LENGTH "${KIV_SAVE_FILE_KEY}" _kiv_key_length)
if(NOT _kiv_key_length EQUAL 8)
  message(FATAL_ERROR "KIV_SAVE_FILE_KEY must be 8 characters long")
endif()

set(KIV_SAVE_FILE_KEY_DIR "${CMAKE_BINARY_DIR}/generated/savefile" CACHE INTERNAL "")
configure_file("${PROJECT_SOURCE_DIR}/src/data/SaveFileKey.h.in" "${KIV_SAVE_FILE_KEY_DIR}/SaveFileKey.h" @ONLY)
# Only the cipher's source sees the key.
set_source_files_properties("${PROJECT_SOURCE_DIR}/src/data/Crypto.cpp"
  PROPERTIES INCLUDE_DIRECTORIES "${KIV_SAVE_FILE_KEY_DIR}")
