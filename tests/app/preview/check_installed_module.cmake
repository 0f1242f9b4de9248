cmake_minimum_required(VERSION 3.25)
# The installed program finds its preview module where it is installed: installs the build
# into a fresh prefix, puts the module-load test beside the installed program and runs it.
# cmake -DBUILD=<build dir> -DTEST_EXE=<preview_module_test> -DPREFIX=<empty dir> -P this file
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  OUTPUT_QUIET RESULT_VARIABLE installed)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()
file(GLOB_RECURSE modules ${PREFIX}/*/libtagvane_preview.so)
if(NOT modules OR EXISTS ${PREFIX}/bin/libtagvane_preview.so)
  message(FATAL_ERROR "the module is not installed in a library folder: '${modules}'")
endif()
get_filename_component(program_dir ${PREFIX}/bin/tagvane DIRECTORY)
file(COPY ${TEST_EXE} DESTINATION ${program_dir})
get_filename_component(test_name ${TEST_EXE} NAME)
execute_process(COMMAND ${program_dir}/${test_name} RESULT_VARIABLE passed)
file(REMOVE_RECURSE ${PREFIX})
if(NOT passed EQUAL 0)
  message(FATAL_ERROR "the installed program's module did not load")
endif()
