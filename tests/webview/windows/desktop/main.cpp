// The desktop plugins' tests under wine. The program is also its own second
// start for the single-instance tests:
//   --acquire NAME CWD [ARGUMENT...]  tries to become the instance NAME,
//   handing over CWD and the arguments; ends with kHandedOver, or, as the
//   instance, waits for one hand-over (kPrimaryReached) or ten seconds
//   (kPrimaryAlone); kRefused when the instance runs but did not take it.
//   --acquire-filled NAME CWD LENGTH  the same with one long argument.

#include <gmock/gmock.h>

#include "webview/windows/desktop/instance_helper.h"

int main(int argc, char** argv)
{
    if (argc >= 4 && (std::string_view(argv[1]) == "--acquire" || std::string_view(argv[1]) == "--acquire-filled"))
        return vx::test::run_acquire_helper();
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
