# The aids of test builds (src/app/debug/: a scene chooser, a game-end indicator) are compiled
# into debug builds only; every other build type leaves their sources out.
function(kiv_filter_debug_aids list_var build_type)
  if(NOT build_type STREQUAL "Debug")
    set(_sources ${${list_var}})
    list(FILTER _sources EXCLUDE REGEX "/src/app/debug/")
    set(${list_var} ${_sources} PARENT_SCOPE)
  endif()
endfunction()
