# tessaron_page(TARGET API_URL OUT_DIR [NAME=VALUE...])
# Builds the page with Vite into OUT_DIR against the backend origin API_URL,
# with any further settings passed to Vite's environment; the page shows the
# project's version.
# Sets TARGET_DIR and TARGET_STAMP in the caller's scope; the stamp changes
# whenever the built files do, so the asset table can depend on it.
set(TESSARON_UI_DIR "${CMAKE_SOURCE_DIR}/ui")

function(tessaron_page target api_url out_dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${TESSARON_UI_DIR}/core/*" "${TESSARON_UI_DIR}/modules/*" "${TESSARON_UI_DIR}/public/*")
  list(FILTER sources EXCLUDE REGEX "\\.test\\.tsx?$")
  set(stamp "${CMAKE_BINARY_DIR}/${target}.stamp")
  set(settings "VITE_VELMORA_API_URL=${api_url}" "TESSARON_DIST_DIR=${out_dir}" "TESSARON_VERSION=${PROJECT_VERSION}"
    "VITE_RELEASE_TEST_WORD=${TESSARON_RELEASE_TEST_WORD}" "VITE_NIGHTLY_TEST_WORD=${TESSARON_NIGHTLY_TEST_WORD}" ${ARGN})
  # Rewritten only when a setting changes, so a new origin or version rebuilds the page.
  string(JOIN "\n" settings_text ${settings})
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/${target}.settings" CONTENT "${settings_text}\n" @ONLY)
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} -E env ${settings} npm run --silent build
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    WORKING_DIRECTORY "${TESSARON_UI_DIR}"
    DEPENDS ${sources} "${CMAKE_BINARY_DIR}/${target}.settings"
      "${TESSARON_UI_DIR}/index.html" "${TESSARON_UI_DIR}/package-lock.json"
      "${TESSARON_UI_DIR}/vite.config.ts" "${TESSARON_UI_DIR}/bundlePlugins.ts" "${TESSARON_UI_DIR}/projectVersion.ts"
      "${TESSARON_UI_DIR}/tsconfig.json"
    COMMENT "Building the page into ${out_dir} (backend ${api_url})"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${stamp}")
  set(${target}_DIR "${out_dir}" PARENT_SCOPE)
  set(${target}_STAMP "${stamp}" PARENT_SCOPE)
endfunction()
