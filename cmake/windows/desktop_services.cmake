# The Windows build's desktop services, each on its Win32 sources: the
# program pickers (shell icons, shortcuts, uninstall keys, packaged apps),
# the account (Credential Manager) and the browsers from the
# registry. Included from src/.

vx_layer(pickers DEPS vx_util vx_platform vx_core PRIVATE_DEPS ole32 uuid shell32 shlwapi gdi32
         PRECOMPILE <nlohmann/json.hpp>)

# The account service's base address and public API key are fixed when the
# program is built; left empty, the account feature is off.
set(VX_ACCOUNT_URL "" CACHE STRING "Base address of the account service (https)")
set(VX_ACCOUNT_ANON_KEY "" CACHE STRING "Public API key of the account service")
vx_layer(account DEPS vx_core PRIVATE_DEPS advapi32 PRECOMPILE <nlohmann/json.hpp>)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/account/build_config.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/generated/account/build_config.h @ONLY)
target_include_directories(vx_account PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)

# The browsers from the registry belong to the enforcement layer.
target_sources(vx_enforce PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/enforce/browsers.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/enforce/windows/browsers_registry.cpp)
