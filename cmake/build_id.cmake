# Writes OUT with SF_BUILD_ID: the source revision ("+changes" when the tree differs from it) and
# DESCRIPTION (compiler, build type, processor). Run at every build; the file changes only when
# the text does, so nothing is rebuilt for nothing. A recording (--record) names this build.
execute_process(COMMAND git -C "${SOURCE}" rev-parse --short=12 HEAD
                OUTPUT_VARIABLE rev OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
if(failed OR rev STREQUAL "")
  set(rev "unknown-revision")
else()
  execute_process(COMMAND git -C "${SOURCE}" diff --quiet HEAD -- . RESULT_VARIABLE changed ERROR_QUIET)
  if(changed)
    string(APPEND rev "+changes")
  endif()
endif()
set(text "#define SF_BUILD_ID \"${rev} ${DESCRIPTION}\"\n")
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
