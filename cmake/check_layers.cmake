# Fails when a file includes a header of a folder that is not below its own in
# the layers of layers.cmake. Files include headers by their path from their
# wing (engine/ or tools/), so an include names its folder first. Run by the
# build (target `layers`) as
#   cmake -DSOURCE_DIR=<repository> -P check_layers.cmake
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

# Each folder's rank, by its name alone: that is how includes name it.
set(rank 0)
foreach(layer IN LISTS KorvaneLayers)
  string(REPLACE " " ";" folders "${layer}")
  foreach(folder IN LISTS folders)
    get_filename_component(name "${folder}" NAME)
    set(Rank_${name} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

set(faults "")
foreach(layer IN LISTS KorvaneLayers)
  string(REPLACE " " ";" folders "${layer}")
  foreach(folder IN LISTS folders)
    get_filename_component(name "${folder}" NAME)
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    foreach(source IN LISTS sources)
      file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z0-9_]+/")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([a-z0-9_]+)/.*" "\\1" target "${line}")
        if(NOT DEFINED Rank_${target} OR target STREQUAL name)
          continue()
        endif()
        if(NOT Rank_${target} LESS Rank_${name})
          file(RELATIVE_PATH path "${SOURCE_DIR}" "${source}")
          string(STRIP "${line}" line)
          list(APPEND faults "  ${path}: ${line} (${target}/ is not below ${name}/)")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN KorvaneLayers " < " order)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Includes against the layers (${order}):\n${text}")
endif()
