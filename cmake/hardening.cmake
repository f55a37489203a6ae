# The hardening a distribution's own packages build with, for every target of
# the tree: checked buffer functions (which need an optimised build), stack
# protection, and on Linux a relocation table that is resolved at start and
# then read-only.
if(NOT MSVC)
  add_compile_options(-fstack-protector-strong)
  add_compile_definitions("$<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>")
endif()
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
