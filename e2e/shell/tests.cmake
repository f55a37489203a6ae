# The real shell under Xvfb: window, limits, served page, exit. X11 only.
if(NOT LINUX)
  return()
endif()
find_program(NODE node REQUIRED)
add_test(NAME shell_window
  COMMAND "${NODE}" --test "${CMAKE_CURRENT_LIST_DIR}/window.test.mjs")
set(shell_window_env "TESSARON_SHELL=$<TARGET_FILE:tessaron>" "TESSARON_VERSION=${PROJECT_VERSION}")
if(TARGET tessaron-automation)
  # Something to drop a file on the automation build's window with.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(DRAG_SOURCE_GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
  add_executable(file_drag_source "${CMAKE_CURRENT_LIST_DIR}/file_drag_source.cpp")
  target_link_libraries(file_drag_source PRIVATE PkgConfig::DRAG_SOURCE_GTK)
  list(APPEND shell_window_env
    "TESSARON_AUTOMATION_SHELL=$<TARGET_FILE:tessaron-automation>"
    "TESSARON_FILE_DRAG_SOURCE=$<TARGET_FILE:file_drag_source>")
endif()
# Xvfb, a window manager, the shell and WebKit's processes keep less than
# one core busy (6 s of CPU in a 9.5 s run), so no PROCESSORS of its own.
set_tests_properties(shell_window PROPERTIES ENVIRONMENT "${shell_window_env}" TIMEOUT 180)
if(TARGET tessaron-automation)
  # The automation build's page talks to the WebKit suite's devserver port:
  # never beside that suite, whose request log it would add to.
  set_tests_properties(shell_window PROPERTIES RESOURCE_LOCK tessaron_e2e_port_webkit)
endif()
