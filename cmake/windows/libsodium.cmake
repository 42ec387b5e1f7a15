# libsodium for the Windows build: Ed25519 and BLAKE2b for the updater's
# signature check. Debian ships no mingw build of it, so the build makes one
# from Debian's own source package (fetched and checked by apt, see
# libsodium_source.sh): only the small "minimal" build, static, and a few of
# libsodium's own test programs, which the Windows tests run under wine.
# Gives the target vx_sodium.
include(ExternalProject)

set(VX_SODIUM_PREFIX ${PROJECT_BINARY_DIR}/libsodium)
set(VX_SODIUM_INSTALL ${VX_SODIUM_PREFIX}/install)
# The tests, in another folder, read the two below.
set(VX_SODIUM_BUILD ${VX_SODIUM_PREFIX}/build CACHE INTERNAL "")
# The test programs that cover what the updater uses: signatures, hashing,
# base64 and the library's start-up, memory and random helpers.
set(VX_SODIUM_TESTS codecs ed25519_convert generichash generichash2 generichash3 randombytes sign sodium_core
    sodium_utils verify1 CACHE INTERNAL "")

cmake_host_system_information(RESULT vx_cores QUERY NUMBER_OF_LOGICAL_CORES)
set(vx_sodium_cc ${CMAKE_C_COMPILER})
if(CMAKE_C_COMPILER_LAUNCHER)
  set(vx_sodium_cc "${CMAKE_C_COMPILER_LAUNCHER} ${CMAKE_C_COMPILER}")
endif()
list(TRANSFORM VX_SODIUM_TESTS APPEND .exe OUTPUT_VARIABLE vx_sodium_test_programs)

# The fortified string functions of mingw's headers live in libssp.
ExternalProject_Add(libsodium_mingw
  PREFIX ${VX_SODIUM_PREFIX}
  SOURCE_DIR ${VX_SODIUM_PREFIX}/source
  BINARY_DIR ${VX_SODIUM_BUILD}
  INSTALL_DIR ${VX_SODIUM_INSTALL}
  DOWNLOAD_COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/libsodium_source.sh ${VX_SODIUM_PREFIX}/apt ${VX_SODIUM_PREFIX}/source
  UPDATE_COMMAND ""
  CONFIGURE_COMMAND <SOURCE_DIR>/configure -q --host=x86_64-w64-mingw32 --prefix=<INSTALL_DIR>
                    --enable-minimal --disable-shared --enable-static --disable-dependency-tracking
                    CC=${vx_sodium_cc} LIBS=-lssp
  BUILD_COMMAND make -s -j${vx_cores}
  INSTALL_COMMAND make -s install
  BUILD_BYPRODUCTS ${VX_SODIUM_INSTALL}/lib/libsodium.a
  STEP_TARGETS install
  LOG_DOWNLOAD ON LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)
ExternalProject_Add_Step(libsodium_mingw test_programs
  COMMAND make -s -C ${VX_SODIUM_BUILD}/test/default -j${vx_cores} ${vx_sodium_test_programs}
  DEPENDEES build
  LOG ON
  BYPRODUCTS ${VX_SODIUM_BUILD}/test/default/sign.exe)

file(MAKE_DIRECTORY ${VX_SODIUM_INSTALL}/include)
add_library(vx_sodium INTERFACE)
target_include_directories(vx_sodium SYSTEM INTERFACE ${VX_SODIUM_INSTALL}/include)
target_compile_definitions(vx_sodium INTERFACE SODIUM_STATIC)
target_link_libraries(vx_sodium INTERFACE ${VX_SODIUM_INSTALL}/lib/libsodium.a ssp advapi32)
add_dependencies(vx_sodium libsodium_mingw-install)
