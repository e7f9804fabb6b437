# The project's .cpp files are listed by hand, by folder, in cmake/sources.cmake.
# vendaric_check_listed() is the check that keeps a file from being left out
# without a word: the configure step stops, naming each .cpp under src/, tests/
# or bench/ that is in no list, and each listed file that is not there.
#
# As a script it checks another tree (its cmake/sources.cmake against its files):
#   cmake -DROOT=TREE -P cmake/listed_sources.cmake

# vendaric_sources(LIST FOLDER NAME...): appends FOLDER/NAME for each NAME to the
# variable LIST and records each as listed.
function(vendaric_sources list folder)
  set(files "")
  foreach(name IN LISTS ARGN)
    list(APPEND files "${folder}/${name}")
  endforeach()
  set(${list} ${${list}} ${files} PARENT_SCOPE)
  set_property(GLOBAL APPEND PROPERTY VENDARIC_LISTED_SOURCES ${files})
endfunction()

function(vendaric_check_listed root)
  get_property(listed GLOBAL PROPERTY VENDARIC_LISTED_SOURCES)
  set(patterns "${root}/src/*.cpp" "${root}/tests/*.cpp" "${root}/bench/*.cpp")
  if(CMAKE_SCRIPT_MODE_FILE)
    file(GLOB_RECURSE found RELATIVE "${root}" ${patterns})
  else()
    # Looked at again on every build: a .cpp added later stops the next build.
    file(GLOB_RECURSE found RELATIVE "${root}" CONFIGURE_DEPENDS ${patterns})
  endif()
  set(unlisted ${found})
  if(listed)
    list(REMOVE_ITEM unlisted ${listed})
  endif()
  set(missing "")
  foreach(file IN LISTS listed)
    if(NOT EXISTS "${root}/${file}")
      list(APPEND missing "${file}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES missing)
  set(report "")
  if(unlisted)
    list(SORT unlisted)
    list(JOIN unlisted "\n  " text)
    string(APPEND report "These .cpp files are in no list of cmake/sources.cmake, so nothing "
                         "would build them (add each to the list of its folder):\n  ${text}\n")
  endif()
  if(missing)
    list(JOIN missing "\n  " text)
    string(APPEND report "These files are listed in cmake/sources.cmake but are not there "
                         "(take them out of the list, or move the name with the file):\n  ${text}\n")
  endif()
  if(report)
    message(FATAL_ERROR "${report}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED ROOT)
    message(FATAL_ERROR "usage: cmake -DROOT=TREE -P cmake/listed_sources.cmake")
  endif()
  include("${ROOT}/cmake/sources.cmake")
  vendaric_check_listed("${ROOT}")
  message(STATUS "every .cpp under src/, tests/ and bench/ is listed")
endif()
