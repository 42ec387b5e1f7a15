# The Windows build's desktop services, each on its Win32 sources: the
# program pickers (shell icons, shortcuts, uninstall keys, packaged apps),
# the account (Credential Manager, WinHTTP), the browsers from the registry
# and the start-up registration in the Run key. Included from src/.

vx_layer(pickers DEPS vx_util vx_platform vx_core PRIVATE_DEPS ole32 uuid shell32 shlwapi gdi32
         PRECOMPILE <nlohmann/json.hpp>)

