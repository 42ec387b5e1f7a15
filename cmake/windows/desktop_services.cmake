# The Windows build's desktop services, each on its Win32 sources: the
# program pickers (shell icons, shortcuts, uninstall keys, packaged apps),
# the account (Credential Manager, WinHTTP), the browsers from the registry
# and the start-up registration in the Run key. Included from src/.

vx_layer(pickers DEPS vx_util vx_platform vx_core PRIVATE_DEPS ole32 uuid shell32 shlwapi gdi32
         PRECOMPILE <nlohmann/json.hpp>)

# The account service's base address and public API key are fixed when the
# program is built; left empty, the account feature is off.
set(VX_ACCOUNT_URL "" CACHE STRING "Base address of the account service (https)")
set(VX_ACCOUNT_ANON_KEY "" CACHE STRING "Public API key of the account service")
vx_layer(account DEPS vx_core PRIVATE_DEPS winhttp crypt32 advapi32 PRECOMPILE <nlohmann/json.hpp>)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/account/build_config.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/generated/account/build_config.h @ONLY)
target_include_directories(vx_account PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)

# The shell's Windows services that need no window host: the start-up
# registration in the Run key.
file(GLOB vx_shell_windows_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/shell/windows/*.cpp)
add_library(vx_shell_windows STATIC ${vx_shell_windows_sources})
target_link_libraries(vx_shell_windows PUBLIC vx_platform)

# The browsers from the registry belong to the enforcement layer.
target_sources(vx_enforce PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/enforce/browsers.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/enforce/windows/browsers_registry.cpp)
