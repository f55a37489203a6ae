# The engines the WebDriver suite runs on. Each has a devserver port of its
# own (TESSARON_E2E_PORT upwards) and a page built against that port, so the
# suites run side by side. For ENGINE this sets TESSARON_E2E_PORT_<ENGINE>,
# TESSARON_E2E_ORIGIN_<ENGINE>, and the page's target TESSARON_E2E_PAGE_<ENGINE>
# and folder TESSARON_E2E_DIST_<ENGINE>.
if(NOT TESSARON_E2E_PORT MATCHES "^[0-9]+$" OR TESSARON_E2E_PORT LESS 1024 OR TESSARON_E2E_PORT GREATER 65000)
  message(FATAL_ERROR "TESSARON_E2E_PORT must be a port from 1024 to 65000, not '${TESSARON_E2E_PORT}'")
endif()

set(TESSARON_E2E_ENGINES webkit chromium)
# webkit: the page tessaron-automation carries; chromium: the page a static
# server hands to Chromium.
set(TESSARON_E2E_PAGE_webkit page-e2e)
set(TESSARON_E2E_DIST_webkit "${CMAKE_BINARY_DIR}/dist-e2e")
set(TESSARON_E2E_PAGE_chromium page-e2e-chromium)
set(TESSARON_E2E_DIST_chromium "${CMAKE_BINARY_DIR}/dist-e2e-chromium")

set(port ${TESSARON_E2E_PORT})
foreach(engine IN LISTS TESSARON_E2E_ENGINES)
  set(TESSARON_E2E_PORT_${engine} ${port})
  set(TESSARON_E2E_ORIGIN_${engine} "http://127.0.0.1:${port}")
  math(EXPR port "${port} + 1")
endforeach()

# The same facts for the scripts run by hand (e2e/measure-idle-requests.mjs):
# build/e2e-engines.json, {"<engine>": {"port": N, "page": "<folder>"}, ...}.
set(engines_json "{}")
foreach(engine IN LISTS TESSARON_E2E_ENGINES)
  string(JSON engines_json SET "${engines_json}" ${engine}
    "{\"port\": ${TESSARON_E2E_PORT_${engine}}, \"page\": \"${TESSARON_E2E_DIST_${engine}}\"}")
endforeach()
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/e2e-engines.json" CONTENT "${engines_json}\n" @ONLY)
