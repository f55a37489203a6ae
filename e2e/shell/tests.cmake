# The real shell under Xvfb: window, limits, served page, exit.
find_program(NODE node REQUIRED)
add_test(NAME shell_window
  COMMAND "${NODE}" --test "${CMAKE_CURRENT_LIST_DIR}/window.test.mjs")
set(shell_window_env "TESSARON_SHELL=$<TARGET_FILE:tessaron>")
if(TARGET tessaron-automation)
  list(APPEND shell_window_env "TESSARON_AUTOMATION_SHELL=$<TARGET_FILE:tessaron-automation>")
endif()
set_tests_properties(shell_window PROPERTIES ENVIRONMENT "${shell_window_env}" TIMEOUT 180)
