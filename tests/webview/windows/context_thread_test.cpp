// The application context is built on a thread with an 8 MiB stack; a
// failure there ends the start with exit code 101.

#include <windows.h>

#include <stdexcept>

#include <gtest/gtest.h>

#include "webview/windows/context_thread.h"

namespace {

TEST(ContextThread, BuildsOnAThreadOfItsOwnWithAnEightMebibyteStack)
{
    const DWORD caller = GetCurrentThreadId();
    // builder starts as the caller's id, so if the build lambda never ran, the EXPECT_NE below
    // fails instead of reading an unset value.
    DWORD builder = caller;
    ULONG_PTR low = 0, high = 0;
    auto context = vx::build_context_on_big_stack([&] {
        builder = GetCurrentThreadId();
        // The stack bounds are read on the builder thread itself, so high minus low is that
        // thread's stack range and not the caller's.
        GetCurrentThreadStackLimits(&low, &high);
        vx::AppContext built;
        built.product_name = "Vornelix";
        return built;
    });
    ASSERT_TRUE(context);
    EXPECT_EQ(context->product_name, "Vornelix");
    EXPECT_NE(builder, caller);
    // GE rather than EQ lets the thread's stack range be larger than the requested reservation.
    EXPECT_GE(high - low, vx::kContextStackReservation);
}

TEST(ContextThread, AFailedBuildEndsWithCode101AndOneLine)
{
    testing::internal::CaptureStderr();
    // The build throws, and the helper has to turn that into error 101 and print exactly one line
    // to stderr.
    auto context = vx::build_context_on_big_stack([]() -> vx::AppContext { throw std::runtime_error("broken"); });
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(context);
    EXPECT_EQ(context.error(), 101);
    EXPECT_EQ(said, "failed to create the generated application context\n");
}

} // namespace
