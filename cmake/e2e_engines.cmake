# The engines the WebDriver suite runs on. Each has a devserver port of its
# own (TESSARON_E2E_PORT upwards) and a page built against that port, so the
# suites run side by side. For ENGINE this sets TESSARON_E2E_PORT_<ENGINE>,
# TESSARON_E2E_ORIGIN_<ENGINE>, and the page's target TESSARON_E2E_PAGE_<ENGINE>
# and folder TESSARON_E2E_DIST_<ENGINE>.
set(TESSARON_E2E_ENGINES webkit chromium)
if(NOT TESSARON_E2E_PORT MATCHES "^[0-9]+$" OR TESSARON_E2E_PORT LESS 1024 OR TESSARON_E2E_PORT GREATER 65534)
  message(FATAL_ERROR "TESSARON_E2E_PORT must be a port from 1024 to 65534, not '${TESSARON_E2E_PORT}'")
endif()
list(LENGTH TESSARON_E2E_ENGINES engine_count)
math(EXPR last_port "${TESSARON_E2E_PORT} + ${engine_count} - 1")
# Not among the ports the system hands out to any program that asks for a
# free one (the tests' own servers and drivers do): one of those may hold it.
set(ephemeral_ports_file /proc/sys/net/ipv4/ip_local_port_range)
if(EXISTS ${ephemeral_ports_file})
  file(READ ${ephemeral_ports_file} ephemeral_ports)
  string(REGEX MATCHALL "[0-9]+" ephemeral_ports "${ephemeral_ports}")
  list(GET ephemeral_ports 0 ephemeral_first)
  list(GET ephemeral_ports 1 ephemeral_last)
  if(NOT (last_port LESS ephemeral_first OR TESSARON_E2E_PORT GREATER ephemeral_last))
    message(FATAL_ERROR "TESSARON_E2E_PORT ${TESSARON_E2E_PORT}-${last_port} lies in this machine's ephemeral ports "
      "(${ephemeral_first}-${ephemeral_last}), which any program may be given; pick one below ${ephemeral_first}")
  endif()
endif()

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
