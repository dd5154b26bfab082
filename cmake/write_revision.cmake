# Writes revision.h with the project's version and the source revision (git describe), rewriting
# it only when the text changes so that nothing rebuilds for an unchanged revision.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -DVERSION=... -P write_revision.cmake
set(revision "unknown")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" describe --always --dirty
                  OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0 AND described)
    set(revision "${described}")
  endif()
endif()
set(text "// Written by the build: the release and the source revision it was built from.
#pragma once

inline constexpr const char* kGlyphwrightVersion = \"${VERSION}\";
inline constexpr const char* kSourceRevision = \"${revision}\";
")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
endif()
if(NOT "${previous}" STREQUAL "${text}")
  file(WRITE "${OUTPUT}" "${text}")
endif()
