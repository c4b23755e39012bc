# cmake -DSOURCE=... -DTARGET=... -P CopyIfMissing.cmake: copies SOURCE to
# TARGET when TARGET does not exist; an existing file is the user's.
if(NOT EXISTS "${TARGET}")
  get_filename_component(dir "${TARGET}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${SOURCE}" "${TARGET}")
endif()
