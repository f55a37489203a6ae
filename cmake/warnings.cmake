# One warnings setting for every target of the tree: the shell, the devserver,
# their tools, tests and benchmarks. TESSARON_WERROR (on in CI) makes any
# warning fail the build.
option(TESSARON_WERROR "Treat compiler warnings as errors" OFF)

# Aggregates are initialised with their optional members left out (routes,
# the shell's configuration), so missing initialisers are no warning.
add_compile_options(
  -Wall -Wextra -Wno-missing-field-initializers -Wformat=2 -Wcast-qual -Wundef
  "$<$<COMPILE_LANGUAGE:CXX>:-Wpedantic;-Wnon-virtual-dtor;-Wsuggest-override>")
set(CMAKE_COMPILE_WARNING_AS_ERROR ${TESSARON_WERROR})
