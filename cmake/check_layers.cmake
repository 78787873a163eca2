# Build-time check of the layers: a file may include headers of its own
# folder and of folders below it, never above. Run with
#   cmake -DSRC=<source dir> -DSTAMP=<file> -P check_layers.cmake
# and fails the build on the first upward include it finds.
#
# Layers, lowest first. sim/ (simulated firmware and driver stand-ins) may
# use util/, proto/, transport/ and the record layouts of the libraries.
set(ZV_LAYERS util proto transport kivlib saslib console commands shell)

set(bad "")
foreach(dir ${ZV_LAYERS} sim)
  file(GLOB_RECURSE files ${SRC}/${dir}/*.h ${SRC}/${dir}/*.cpp)
  if(dir STREQUAL "sim")
    set(allowed util proto transport sim)
  else()
    list(FIND ZV_LAYERS ${dir} rank)
    math(EXPR last "${rank}")
    set(allowed "")
    foreach(i RANGE 0 ${last})
      list(GET ZV_LAYERS ${i} d)
      list(APPEND allowed ${d})
    endforeach()
  endif()
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z_]+/")
    foreach(line ${lines})
      string(REGEX REPLACE ".*#[ \t]*include[ \t]+\"([a-z_]+)/([^\"]*)\".*" "\\1;\\2" inc "${line}")
      list(GET inc 0 target)
      list(GET inc 1 header)
      list(FIND allowed ${target} ok)
      if(ok LESS 0 AND dir STREQUAL "sim" AND header MATCHES "(records|enclosure)\\.h$"
         AND (target STREQUAL "kivlib" OR target STREQUAL "saslib"))
        set(ok 0)
      endif()
      if(ok LESS 0)
        file(RELATIVE_PATH rel ${SRC} ${f})
        string(APPEND bad "  ${rel} includes ${target}/${header}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(bad)
  message(FATAL_ERROR "Upward includes between layers (${ZV_LAYERS}):\n${bad}")
endif()
file(WRITE ${STAMP} "layers ok\n")
