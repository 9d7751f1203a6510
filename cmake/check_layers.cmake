# Fails when a file includes a header of a folder above its own. The folders
# form layers, bottom to top; a folder includes only its own headers and those
# of the folders below it. Run by the build (target `layers`) as
#   cmake -DSOURCE_DIR=<repository> -P check_layers.cmake
set(Layers
  platform board eval egtb search host # the engine
  os common "uci match tbgen tbverify cli" korvane # the tools around it
  tests bench)

set(rank 0)
foreach(layer IN LISTS Layers)
  string(REPLACE " " ";" folders "${layer}")
  foreach(folder IN LISTS folders)
    set(Rank_${folder} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

set(faults "")
foreach(layer IN LISTS Layers)
  string(REPLACE " " ";" folders "${layer}")
  foreach(folder IN LISTS folders)
    file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
    foreach(source IN LISTS sources)
      file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z0-9_]+/")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([a-z0-9_]+)/.*" "\\1" target "${line}")
        if(NOT DEFINED Rank_${target} OR target STREQUAL folder)
          continue()
        endif()
        if(NOT Rank_${target} LESS Rank_${folder})
          file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
          string(STRIP "${line}" line)
          list(APPEND faults "  ${name}: ${line} (${target}/ is not below ${folder}/)")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  list(JOIN Layers " < " order)
  message(FATAL_ERROR "Includes against the layers (${order}):\n${text}")
endif()
