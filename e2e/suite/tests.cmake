# The WebDriver suite, once per engine. Each run has its own devserver port
# and page (cmake/e2e_engines.cmake), so the two run side by side. Though a
# run has several processes (node, the browser's, the devserver) it mostly
# waits on the page: it keeps about one core busy (WebKit: 36 s of CPU in a
# 65 s run), and both runs together on two cores take as long as one alone,
# so each counts as one test.
if(TARGET tessaron-automation AND TARGET tessaron-devserver AND TARGET page-e2e)
  find_program(TESSARON_NODE node REQUIRED)
  set(e2e_suite "${CMAKE_CURRENT_LIST_DIR}")
  foreach(engine IN LISTS TESSARON_E2E_ENGINES)
    # The browsers (and the suite, so that both sides agree on local time)
    # run 5 h 45 min east of the devserver's UTC: times the page shows in
    # local time are then really converted, to a quarter-hour offset.
    add_test(NAME e2e_${engine}
      COMMAND "${CMAKE_COMMAND}" -E env
        "TZ=Asia/Kathmandu"
        "E2E_ENGINE=${engine}"
        "E2E_DEVSERVER_PORT=${TESSARON_E2E_PORT_${engine}}"
        "TESSARON_AUTOMATION_SHELL=$<TARGET_FILE:tessaron-automation>"
        "TESSARON_DEVSERVER=$<TARGET_FILE:tessaron-devserver>"
        "TESSARON_DIST_E2E=${TESSARON_E2E_DIST_${engine}}"
        "E2E_ARTIFACTS=${CMAKE_BINARY_DIR}/e2e-artifacts/${engine}"
        "${TESSARON_NODE}" "${e2e_suite}/run.mjs")
    set_tests_properties(e2e_${engine} PROPERTIES
      RESOURCE_LOCK tessaron_e2e_port_${engine}
      TIMEOUT 2400
      LABELS e2e)
  endforeach()
else()
  message(STATUS "WebDriver suite off: configure with -DTESSARON_AUTOMATION=ON to build what it drives")
endif()
