# The Debian packages: built once (package_build), checked (package_contents)
# and the console's installed into the system and started from its menu
# entry (package_install, as root only).
if(NOT LINUX)
  return()
endif()
find_program(DPKG dpkg)
if(NOT DPKG)
  message(STATUS "No dpkg: the package tests are left out")
  return()
endif()
find_program(NODE node REQUIRED)
execute_process(COMMAND "${DPKG}" --print-architecture OUTPUT_VARIABLE deb_arch OUTPUT_STRIP_TRAILING_WHITESPACE
  COMMAND_ERROR_IS_FATAL ANY)
set(packages "${CMAKE_BINARY_DIR}/packages")

add_test(NAME package_build COMMAND "${CMAKE_COMMAND}" --build "${CMAKE_BINARY_DIR}" --target package)
set_tests_properties(package_build PROPERTIES FIXTURES_SETUP tessaron_packages TIMEOUT 600)

set(package_env
  "TESSARON_CONSOLE_PACKAGE=${packages}/tessaron_${PROJECT_VERSION}_${deb_arch}.deb"
  "TESSARON_DEVSERVER_PACKAGE=${packages}/tessaron-devserver_${PROJECT_VERSION}_${deb_arch}.deb"
  "TESSARON_VERSION=${PROJECT_VERSION}")
add_test(NAME package_contents COMMAND "${NODE}" --test "${CMAKE_CURRENT_LIST_DIR}/contents.test.mjs")
# The install test waits for any other checkout's on this machine: one
# package of that name can be installed at a time.
add_test(NAME package_install COMMAND "${CMAKE_CURRENT_LIST_DIR}/run-install-test" "${NODE}"
  "${CMAKE_CURRENT_LIST_DIR}/install.test.mjs")
set_tests_properties(package_contents package_install PROPERTIES
  FIXTURES_REQUIRED tessaron_packages ENVIRONMENT "${package_env}" TIMEOUT 900)
set_tests_properties(package_install PROPERTIES SKIP_RETURN_CODE 77)
