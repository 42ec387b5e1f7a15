/*
 * Gives a value-initialised PickedProgramCheck, with no Windows-specific settings.
 */
#include "pickers/picked_program_check.h"

namespace vx {

PickedProgramCheck picked_program_check()
{
    return {};
}

} // namespace vx
