# Copies the shipped run-time data next to the executable without undoing
# what the program wrote there since: the program keeps the user's shortcuts,
# presets, colour sets, snippets and controller lists in that same folder.
# A shipped file is copied only where it is missing, or where it changed
# itself since it was last copied and the copy beside the executable is still
# the one last copied. A copy that changed since (the program or the user
# wrote it) is never replaced; the build says which shipped file it left out.
#
#   cmake -DSOURCE=<data> -DDESTINATION=<bin> -DSTAMPS=<folder> -P CopyData.cmake
#
# STAMPS keeps, per shipped file, the hash of the last shipped version the
# build dealt with: copied, or left out for the user's own file.
foreach(var SOURCE DESTINATION STAMPS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CopyData.cmake: ${var} is not set")
  endif()
endforeach()

file(GLOB_RECURSE shipped RELATIVE "${SOURCE}" LIST_DIRECTORIES false "${SOURCE}/*")
set(copied 0)
set(kept)
foreach(name IN LISTS shipped)
  set(from "${SOURCE}/${name}")
  set(to "${DESTINATION}/${name}")
  set(stamp "${STAMPS}/${name}.sha256")
  file(SHA256 "${from}" hash)
  if(EXISTS "${stamp}")
    file(READ "${stamp}" last)
    string(STRIP "${last}" last)
  elseif(EXISTS "${to}")
    # No record of a copy (a folder that earlier builds filled on every
    # build): a file that differs from the shipped one was written since by
    # the program, so the shipped one counts as copied.
    set(last "${hash}")
  else()
    set(last "")
  endif()
  if(NOT EXISTS "${to}")
    set(copy TRUE)
  elseif(last STREQUAL hash)
    set(copy FALSE)
  else()
    # The shipped file changed: the copy beside the executable is replaced
    # only while it is the one last copied. Otherwise it is the user's.
    file(SHA256 "${to}" current)
    if(current STREQUAL last)
      set(copy TRUE)
    else()
      set(copy FALSE)
      if(NOT current STREQUAL hash)
        list(APPEND kept "${name}")
      endif()
    endif()
  endif()
  if(copy)
    get_filename_component(folder "${to}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${from}" "${to}")
    math(EXPR copied "${copied} + 1")
  endif()
  if(NOT last STREQUAL hash OR NOT EXISTS "${stamp}")
    file(WRITE "${stamp}" "${hash}\n")
  endif()
endforeach()
if(copied GREATER 0)
  message(STATUS "Copied ${copied} run-time data file(s) to ${DESTINATION}")
endif()
foreach(name IN LISTS kept)
  message(STATUS "Not copied: the new ${SOURCE}/${name}, as ${DESTINATION}/${name} "
      "changed since its last copy (the program or the user wrote it) and is kept; "
      "delete it to take the shipped one")
endforeach()
