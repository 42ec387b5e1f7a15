// A library in the runtime's place that lacks its environment-creation
// export: the loader must refuse it.
#include <windows.h>

extern "C" __declspec(dllexport) int vx_not_the_runtime()
{
    return 0;
}
