/*
 * Tests the Linux tray pieces that can run without a desktop: the RGBA to network-order ARGB pixel
 * conversion, the two menu items in each language, the checks that `StatusNotifierTray::create`
 * makes on its configuration, and what a tray does when its bus cannot be reached. The bus tests
 * point the tray at a bus address that cannot exist. They then use `spin_until` to wait until the
 * tray's asynchronous answer has been handled.
 */
#include <gtest/gtest.h>

#include <gio/gio.h>

#include "shell/linux/spin_until.h"
#include "shell/linux/status_notifier_item.h"
#include "shell/linux/status_notifier_tray.h"
#include "util/lang.h"

namespace vx {
namespace {

using test::spin_until;

using Bytes = std::vector<std::uint8_t>;

TEST(TrayIcon, PixelsBecomeArgbInNetworkOrder)
{
    // One table row per input: the icon passed in, and the exact bytes expected back, where an
    // empty vector means the input is rejected.
    struct Case {
        const char* what;
        IconPixels icon;
        Bytes expected;
    } cases[] = {
        {"one pixel", {1, 1, {0x11, 0x22, 0x33, 0x44}}, {0x44, 0x11, 0x22, 0x33}},
        {"row order kept, alpha not premultiplied",
         {2, 2, {1, 2, 3, 0, 4, 5, 6, 255, 7, 8, 9, 128, 10, 11, 12, 1}},
         {0, 1, 2, 3, 255, 4, 5, 6, 128, 7, 8, 9, 1, 10, 11, 12}},
        {"too few bytes", {2, 1, {1, 2, 3, 4}}, {}},
        {"too many bytes", {1, 1, {1, 2, 3, 4, 5, 6, 7, 8}}, {}},
        {"zero width", {0, 1, {}}, {}},
        {"negative height", {1, -1, {1, 2, 3, 4}}, {}},
        {"empty", {}, {}},
        // width * height * 4 is 4 when counted in 32 bits.
        {"size past 32 bits", {0x40000001, 1, {1, 2, 3, 4}}, {}},
    };
    // Each pixel's fourth byte moves to the front, so {0x11,0x22,0x33,0x44} becomes
    // {0x44,0x11,0x22,0x33}. Any input whose byte count is not width*height*4, or whose width or
    // height is zero or negative, yields an empty result.
    for (const auto& c : cases)
        EXPECT_EQ(rgba_to_sni_argb(c.icon), c.expected) << c.what;
}

TEST(TrayMenu, ItemsFollowTheLanguageInMenuOrder)
{
    // The language flag is global, so it is restored before any ASSERT below can return early and
    // leave later tests in the wrong language.
    const bool saved = LANG_EN.load();
    LANG_EN = false;
    const auto turkish = tray_menu_items();
    LANG_EN = true;
    const auto english = tray_menu_items();
    LANG_EN = saved;

    ASSERT_EQ(turkish.size(), 2u);
    EXPECT_EQ(turkish[0].id, "show");
    // The expected texts are written as UTF-8 byte escapes, so the comparison is byte for byte.
    EXPECT_EQ(turkish[0].text, "A\xC3\xA7");
    EXPECT_EQ(turkish[1].id, "quit");
    EXPECT_EQ(turkish[1].text, "\xC3\x87\xC4\xB1k");
    ASSERT_EQ(english.size(), 2u);
    EXPECT_EQ(english[0].id, "show");
    EXPECT_EQ(english[0].text, "Open");
    EXPECT_EQ(english[1].id, "quit");
    EXPECT_EQ(english[1].text, "Quit");
}

// A D-Bus address whose socket path does not exist, so every connection attempt fails and the tray
// reaches its no-bus state.
const std::string kNoBus = "unix:path=/nonexistent/vornelix-test-bus";

TEST(TrayCreate, RefusesABrokenConfiguration)
{
    // Builds a configuration that is valid apart from its item list; each case below breaks
    // exactly one thing.
    const auto config = [](std::vector<TrayItem> items) {
        TrayConfig c;
        c.items = std::move(items);
        c.on_left_click = [] { };
        c.on_menu_item = [](std::string_view) { };
        return c;
    };
    EXPECT_FALSE(StatusNotifierTray::create(config({}), kNoBus).has_value()) << "no items";
    EXPECT_FALSE(StatusNotifierTray::create(config({{"show", "A"}, {"show", "B"}}), kNoBus).has_value())
        << "repeated id";
    EXPECT_FALSE(StatusNotifierTray::create(config({{"", "A"}}), kNoBus).has_value()) << "empty id";
    auto no_click = config({{"show", "A"}});
    no_click.on_left_click = nullptr;
    EXPECT_FALSE(StatusNotifierTray::create(std::move(no_click), kNoBus).has_value()) << "no left-click handler";
    auto no_menu = config({{"show", "A"}});
    no_menu.on_menu_item = nullptr;
    EXPECT_FALSE(StatusNotifierTray::create(std::move(no_menu), kNoBus).has_value()) << "no menu handler";
}

// A complete, valid configuration with the real menu items and empty handlers, for the tests that
// pair it with kNoBus.
TrayConfig without_bus()
{
    TrayConfig c;
    c.items = tray_menu_items();
    c.on_left_click = [] { };
    c.on_menu_item = [](std::string_view) { };
    return c;
}

// A desktop without a session bus must not end the program. The bus is
// opened off the main loop, so the answer comes later, on the main context.
TEST(TrayCreate, WithoutABusSucceedsWithoutAnIcon)
{
    auto tray = StatusNotifierTray::create(without_bus(), kNoBus);
    ASSERT_TRUE(tray.has_value()) << tray.error();
    // Right after create the connection attempt has not answered yet, so the state is still
    // connecting and no icon is shown.
    EXPECT_EQ((*tray)->state(), TrayState::connecting);
    EXPECT_FALSE((*tray)->shown());
    (*tray)->set_item_texts("Open", "Quit");
    // Only the failed connection moves the state to no_bus, and it still shows nothing. Renaming
    // the items is checked both before and after that moment.
    ASSERT_TRUE(spin_until([&] { return (*tray)->state() == TrayState::no_bus; }));
    EXPECT_FALSE((*tray)->shown());
    (*tray)->set_item_texts("Aç", "Çık");
}

// The worker's answer may come after the tray is gone (the program quits
// during start-up): it must find nothing to touch.
TEST(TrayCreate, GoneBeforeTheBusAnswers)
{
    // Each tray is destroyed at the end of its iteration, while its connection attempt is still
    // pending.
    for (int i = 0; i < 20; ++i) {
        auto tray = StatusNotifierTray::create(without_bus(), kNoBus);
        ASSERT_TRUE(tray.has_value());
    }
    // Every worker has failed well within this; their answers are handled here.
    const gint64 until = g_get_monotonic_time() + G_USEC_PER_SEC / 2;
    // Keeps spinning until half a second has passed, so the late answers of all twenty trays are
    // dispatched while no tray exists.
    EXPECT_TRUE(spin_until([&] { return g_get_monotonic_time() > until; }));
}

} // namespace
} // namespace vx
