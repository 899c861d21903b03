# SPDX-License-Identifier: MIT
# Install step of a -dbgsym package (see qk_install_program): the debug
# information of QK_PROGRAM, a program of the build tree, compressed, as
# lib/debug/.build-id/NN/REST.debug under the install prefix, where gdb and
# debuginfod clients look it up by the program's build ID (NNREST). The
# stripped program installed beside it carries the same build ID.
execute_process(COMMAND ${QK_READELF} --notes ${QK_PROGRAM} OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
  message(FATAL_ERROR "${QK_PROGRAM} has no build ID")
endif()
set(debug_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/debug/.build-id/${CMAKE_MATCH_1}")
set(debug_file "${debug_dir}/${CMAKE_MATCH_2}.debug")
message(STATUS "Installing: ${debug_file}")
file(MAKE_DIRECTORY ${debug_dir})
execute_process(COMMAND ${QK_OBJCOPY} --only-keep-debug --compress-debug-sections ${QK_PROGRAM} ${debug_file}
                COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD ${debug_file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
