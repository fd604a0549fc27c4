# The hardening Debian builds its packages with (what dpkg-buildflags gives on amd64, with
# bindnow and branch protection added), for every target of the project:
#   - position-independent executables, so that each program loads at a random address;
#   - a stack protector in every function with a local array or a local's address taken;
#   - format strings checked, and a non-literal one without arguments an error;
#   - control-flow protection (CET) where the compiler has it;
#   - the relocations read-only once loaded, and every symbol bound at start, so that
#     none of them is left writable while the program runs;
#   - _FORTIFY_SOURCE=2: checked versions of the C library's string and memory calls
#     where the compiler knows the buffer's size. It needs optimisation (and warns
#     without), so only the optimised builds have it.
# The sanitizer build turns all this off (fuzz/CMakeLists.txt): its fortified calls would
# go round AddressSanitizer's own checks of the same functions.
option(TARNWICK_HARDENING "Build with Debian's hardening flags" ON)
if(NOT TARNWICK_HARDENING)
  return()
endif()

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported(OUTPUT_VARIABLE pie_problem LANGUAGES CXX)
if(NOT CMAKE_CXX_LINK_PIE_SUPPORTED)
  message(FATAL_ERROR "The linker cannot make position-independent executables: ${pie_problem}")
endif()
# The static libraries are linked into the programs only, so they are compiled as the
# programs are (-fPIE), not as code for a shared library (the -fPIC that the line above
# gives them), which would keep the compiler from inlining calls between their own
# global functions. The last of the two options on the command line wins; the targets
# that use Qt still end with Qt's -fPIC, which Qt asks for.
add_compile_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,STATIC_LIBRARY>:-fPIE>")

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)

include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-fcf-protection TARNWICK_HAS_CF_PROTECTION)
if(TARNWICK_HAS_CF_PROTECTION)
  add_compile_options(-fcf-protection)
endif()

# Undefined first, so that a compiler that defines it already (some distributions' do)
# meets no redefinition, which -Werror would turn into an error.
add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")

add_link_options(LINKER:-z,relro LINKER:-z,now)
