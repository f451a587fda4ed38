# Installs the build into a fresh prefix and runs the installed velk on an installed example.
# Arguments: -DBUILD_DIR=... -DWORK_DIR=...
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(installed bin/velk share/man/man1/velk.1.gz share/doc/velk/README.md share/doc/velk/examples/first.vk
                  share/doc/velk/examples/velk.orc share/doc/velk/examples/chords.inc
                  share/bash-completion/completions/velk share/zsh/site-functions/_velk
                  share/vim/vimfiles/syntax/velk.vim share/velk/vscode/package.json)
  if(NOT EXISTS "${prefix}/${installed}")
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()
execute_process(COMMAND "${prefix}/bin/velk" -s "${prefix}/share/doc/velk/examples/first.vk" "${WORK_DIR}/first.sco"
                RESULT_VARIABLE status ERROR_VARIABLE screen)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed velk failed (${status}):\n${screen}")
endif()
file(READ "${WORK_DIR}/first.sco" score)
if(NOT score MATCHES "\ne\n$")
  message(FATAL_ERROR "the installed velk wrote no complete score:\n${score}")
endif()
# Every installed example runs from the installed examples folder (include files are
# found from the current folder) with the command line its "; Run:  velk ..." comment gives.
set(examples_dir "${prefix}/share/doc/velk/examples")
file(GLOB examples "${examples_dir}/*.vk")
foreach(example ${examples})
  get_filename_component(name "${example}" NAME)
  file(STRINGS "${example}" run_line REGEX "^;[ \t]*(Run:)?[ \t]*velk[ \t]" LIMIT_COUNT 1)
  string(REGEX REPLACE "^[^v]*velk[ \t]+" "" arguments "${run_line}")  # the line's ";" reads as "\;"
  separate_arguments(arguments UNIX_COMMAND "${arguments}")
  list(POP_BACK arguments output)
  if(NOT arguments MATCHES "${name}$")
    message(FATAL_ERROR "${name}: no '; Run:  velk ... ${name} OUTPUT' line")
  endif()
  execute_process(COMMAND "${prefix}/bin/velk" -s ${arguments} "${WORK_DIR}/${output}"
                  WORKING_DIRECTORY "${examples_dir}" RESULT_VARIABLE status ERROR_VARIABLE screen)
  file(SIZE "${WORK_DIR}/${output}" size)
  if(NOT status EQUAL 0 OR size EQUAL 0)
    message(FATAL_ERROR "the installed example ${name} failed (${status}, ${size} bytes):\n${screen}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
