# Build-time check of the layers: a file may include headers of its own
# folder and of folders below it, never above, and never of a folder beside
# it. Run with
#   cmake -DSRC=<source dir> [-DSTAMP=<file>] -P check_layers.cmake
# It fails naming every include that breaks a rule, and the rule it breaks.
#
# Layers, lowest first; folders of one rank sit side by side:
#   util
#   console                 (output, views, argument tables: util only)
#   proto                   (frames, codes, records both libraries read)
#   transport               (transports and the framed-exchange session)
#   kivlib  saslib          (the RAID and the SAS library, neither uses the other)
#   commands
#   shell
# sim/ (simulated firmware and driver stand-ins) may use util/, proto/,
# transport/ and the record layouts (*records.h) of the libraries.
set(ZV_LAYER_RANKS util=0 console=1 proto=2 transport=3 kivlib=4 saslib=4 commands=5 shell=6)

set(ZV_LAYER_DIRS "")
foreach(pair ${ZV_LAYER_RANKS})
  string(REPLACE "=" ";" kv "${pair}")
  list(GET kv 0 d)
  list(GET kv 1 r)
  set(rank_${d} ${r})
  list(APPEND ZV_LAYER_DIRS ${d})
endforeach()

# What folder `dir` may include, as a readable list.
function(zv_allowed dir out)
  set(list "")
  if(dir STREQUAL "sim")
    set(list util proto transport sim "kivlib/*records.h" "saslib/*records.h")
  else()
    foreach(d ${ZV_LAYER_DIRS})
      if(d STREQUAL dir OR rank_${d} LESS rank_${dir})
        list(APPEND list ${d})
      endif()
    endforeach()
  endif()
  string(REPLACE ";" ", " text "${list}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(bad "")
foreach(dir ${ZV_LAYER_DIRS} sim)
  file(GLOB_RECURSE files ${SRC}/${dir}/*.h ${SRC}/${dir}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z_]+/")
    foreach(line ${lines})
      string(REGEX REPLACE ".*#[ \t]*include[ \t]+\"([a-z_]+)/([^\"]*)\".*" "\\1;\\2" inc "${line}")
      list(GET inc 0 target)
      list(GET inc 1 header)
      set(rule "")
      if(target STREQUAL dir)
        # own folder
      elseif(dir STREQUAL "sim")
        if(NOT (target STREQUAL "util" OR target STREQUAL "proto" OR target STREQUAL "transport"
                OR ((target STREQUAL "kivlib" OR target STREQUAL "saslib") AND header MATCHES "records\\.h$")))
          set(rule "sim may use only util, proto, transport and the libraries' *records.h")
        endif()
      elseif(NOT DEFINED rank_${target})
        zv_allowed(${dir} allowed)
        set(rule "${target} is not a layer of the program; ${dir} may include only ${allowed}")
      elseif(rank_${target} EQUAL rank_${dir})
        set(rule "${dir} and ${target} sit side by side: neither includes the other")
      elseif(rank_${target} GREATER rank_${dir})
        zv_allowed(${dir} allowed)
        set(rule "${target} is above ${dir}; ${dir} may include only ${allowed}")
      endif()
      if(rule)
        file(RELATIVE_PATH rel ${SRC} ${f})
        string(APPEND bad "  ${rel} includes ${target}/${header}: ${rule}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(bad)
  message(FATAL_ERROR "Includes that break the layers (util < console < proto < transport < "
                      "kivlib | saslib < commands < shell):\n${bad}")
endif()
if(STAMP)
  file(WRITE ${STAMP} "layers ok\n")
endif()
