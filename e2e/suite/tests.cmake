# The WebDriver suite, once per engine. Both runs use the devserver port the
# e2e page is built for (18787), hence the shared lock.
if(TARGET tessaron-automation AND TARGET tessaron-devserver AND TARGET page-e2e)
  find_program(TESSARON_NODE node REQUIRED)
  set(e2e_suite "${CMAKE_CURRENT_LIST_DIR}")
  foreach(engine IN ITEMS webkit chromium)
    add_test(NAME e2e_${engine}
      COMMAND "${CMAKE_COMMAND}" -E env
        "E2E_ENGINE=${engine}"
        "TESSARON_AUTOMATION_SHELL=$<TARGET_FILE:tessaron-automation>"
        "TESSARON_DEVSERVER=$<TARGET_FILE:tessaron-devserver>"
        "TESSARON_DIST_E2E=${CMAKE_BINARY_DIR}/dist-e2e"
        "E2E_ARTIFACTS=${CMAKE_BINARY_DIR}/e2e-artifacts/${engine}"
        "${TESSARON_NODE}" "${e2e_suite}/run.mjs")
    set_tests_properties(e2e_${engine} PROPERTIES
      RESOURCE_LOCK tessaron_e2e_backend_port
      TIMEOUT 900
      LABELS e2e)
  endforeach()
else()
  message(STATUS "WebDriver suite off: configure with -DTESSARON_AUTOMATION=ON to build what it drives")
endif()
