/*
 * Exercises the command table that the page calls by name: registering the core's commands, exact
 * lookup, the typed argument readers, and how invoke_command answers with either the state JSON
 * after a change or an error string. Each test builds its own fixture Core with fake desktop,
 * clock and event sinks, then drives it only through invoke_command or a table's invoke. Argument
 * errors share one format, "invalid args `key` for command `name`: reason", and come back before a
 * command's body touches settings or files. A body's own refusal passes its text through
 * unchanged. A second fixture adds the hooks of higher layers: browser detection and extension
 * folders.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/app_state.h"
#include "core/command_fixture.h"
#include "core/commands.h"

namespace vx {
namespace {

using test::DesktopFixture;

// Parses test input strictly. A malformed literal fails the current test and shows its text, but
// an empty Json is still returned, so the call under test runs and reports its own failure instead
// of dereferencing an empty result.
Json args(std::string_view text)
{
    auto parsed = parse_json_strict(text);
    EXPECT_TRUE(parsed) << text;
    return parsed ? *parsed : Json();
}

// Several tests switch the process-wide language to get English messages. TearDown puts it back to
// "tr" so later tests see the default text in any run order.
class CommandsTest : public ::testing::Test {
protected:
    void TearDown() override { set_language_from("tr"); }
};

// The core's forty; the account and pickers layers add the other six,
// which run on the pool (checked with the page's list in the shell's tests).
TEST_F(CommandsTest, TheCoresFortyCommandsRunOnTheMainThread)
{
    // A bare table holding only the core's registrations, so the count and the run mode cover
    // nothing added by other layers.
    CommandTable table;
    register_core_commands(table);
    // A set, so a name registered twice counts once and the check for forty fails.
    std::set<std::string_view> names;
    for (const CommandTable::Entry& entry : table.entries()) {
        names.insert(entry.name);
        EXPECT_EQ(entry.run, CommandRun::main) << entry.name;
    }
    EXPECT_EQ(names.size(), 40u);
    // Entries keep registration order, so get_state is the first one registered.
    EXPECT_EQ(table.entries().front().name, "get_state");
    // keys lists the argument names in the order the readers take them, which decides which bad
    // key is reported first.
    EXPECT_EQ(table.find("add_schedule")->keys,
              (std::vector<std::string_view>{"name", "days", "start", "end", "profileId"}));
}

TEST_F(CommandsTest, UnknownAndMiscasedNamesAreNotHandled)
{
    DesktopFixture f;
    CommandTable table;
    register_core_commands(table);
    // Lookup is exact. Other case, surrounding spaces, other separators, camel case and the empty
    // name all miss, as do near names such as a singular form and a bare verb.
    for (const char* name : {"Get_state", "GET_STATE", "get_state ", " get_state", "get-state", "getState", "",
                             "open_browser_extension", "stop"}) {
        EXPECT_FALSE(table.find(name)) << name;
        // invoke_command answers with the same not-found text instead of running anything, even
        // when given an empty object for arguments.
        auto result = invoke_command(*f.core, name, Json::object());
        ASSERT_FALSE(result) << name;
        EXPECT_EQ(result.error(), fill("command {} not found", {name}));
    }
}

TEST_F(CommandsTest, ArgumentReadersByType)
{
    // One row per input: the JSON handed to the reader, whether reading key k succeeds, and for a
    // refusal the reason that follows the fixed prefix.
    struct Case {
        const char* json;
        bool ok;
        const char* error = ""; // the reason after the key and command, when refused
    };
    // Generic over the output type, so one checker serves every reader overload. The reader is
    // always named "cmd" and reads key "k", so the expected error is the fixed prefix plus the
    // row's reason.
    auto run = [](auto& out, const Case& c) {
        Json value = args(c.json);
        CommandArgs reader("cmd", value);
        bool ok = reader.read("k", out);
        EXPECT_EQ(ok, c.ok) << c.json;
        if (!c.ok) {
            EXPECT_EQ(reader.error(), fill("invalid args `k` for command `cmd`: {}", {c.error})) << c.json;
        }
    };
    // u32 takes only JSON integers from 0 to 4294967295. A number written with a fraction or
    // exponent counts as floating point even when it is whole, so 1e2 is reported as 100.0. The
    // value 99999999999999999999, past 64 bits, parses as the float 1e+20. Keys are
    // case-sensitive, and a top-level array is reported as a missing key.
    const Case u32_cases[] = {
        {R"({"k":0})", true},
        {R"({"k":4294967295})", true},
        {R"({"k":4294967296})", false, "invalid value: integer `4294967296`, expected u32"},
        {R"({"k":-1})", false, "invalid value: integer `-1`, expected u32"},
        {R"({"k":25.5})", false, "invalid type: floating point `25.5`, expected u32"},
        {R"({"k":25.0})", false, "invalid type: floating point `25.0`, expected u32"},
        {R"({"k":1e2})", false, "invalid type: floating point `100.0`, expected u32"},
        {R"({"k":99999999999999999999})", false, "invalid type: floating point `1e+20`, expected u32"},
        {R"({"k":"25"})", false, "invalid type: string \"25\", expected u32"},
        {R"({"k":null})", false, "invalid type: null, expected u32"},
        {R"({"K":1})", false, "command cmd missing required key k"},
        {R"([1])", false, "command cmd missing required key k"},
    };
    for (const Case& c : u32_cases) {
        std::uint32_t out = 7;
        run(out, c);
    }
    // Checks that the largest u32 is stored exactly, not just accepted.
    std::uint32_t big = 0;
    Json top = args(R"({"k":4294967295})");
    CommandArgs("cmd", top).read("k", big);
    EXPECT_EQ(big, 4294967295u);

    // u8 stops at 255. -0 is accepted, and a boolean is not taken as a number.
    const Case u8_cases[] = {
        {R"({"k":255})", true},
        {R"({"k":256})", false, "invalid value: integer `256`, expected u8"},
        {R"({"k":-0})", true},
        {R"({"k":true})", false, "invalid type: boolean `true`, expected u8"},
    };
    for (const Case& c : u8_cases) {
        std::uint8_t out = 0;
        run(out, c);
    }
    // A day list reads each element as u8 and reports the first bad element's own reason. An
    // object with numeric keys is still a map, not a sequence.
    const Case days_cases[] = {
        {R"({"k":[]})", true},
        {R"({"k":[2,0,2]})", true},
        {R"({"k":[1,256]})", false, "invalid value: integer `256`, expected u8"},
        {R"({"k":[1,"2"]})", false, "invalid type: string \"2\", expected u8"},
        {R"({"k":[1.5]})", false, "invalid type: floating point `1.5`, expected u8"},
        {R"({"k":{"0":1}})", false, "invalid type: map, expected a sequence"},
    };
    for (const Case& c : days_cases) {
        std::vector<std::uint8_t> out;
        run(out, c);
    }
    // Strings accept the empty string but no number or list.
    const Case string_cases[] = {
        {R"({"k":""})", true},
        {R"({"k":5})", false, "invalid type: integer `5`, expected a string"},
        {R"({"k":["a"]})", false, "invalid type: sequence, expected a string"},
        {R"({})", false, "command cmd missing required key k"},
    };
    for (const Case& c : string_cases) {
        std::string out;
        run(out, c);
    }
    // No coercion to bool, either from 0 or from the string "true".
    const Case bool_cases[] = {
        {R"({"k":false})", true},
        {R"({"k":0})", false, "invalid type: integer `0`, expected a boolean"},
        {R"({"k":"true"})", false, "invalid type: string \"true\", expected a boolean"},
    };
    for (const Case& c : bool_cases) {
        bool out = false;
        run(out, c);
    }
    // A list of strings refuses a mixed element, and refuses null, unlike the optional reader
    // below.
    const Case list_cases[] = {
        {R"({"k":["a","b"]})", true},
        {R"({"k":["a",1]})", false, "invalid type: integer `1`, expected a string"},
        {R"({"k":null})", false, "invalid type: null, expected a sequence"},
    };
    for (const Case& c : list_cases) {
        std::vector<std::string> out;
        run(out, c);
    }
    // std::optional accepts a missing key and null as well as a string, and its refusal names both
    // allowed kinds.
    const Case optional_cases[] = {
        {R"({})", true},
        {R"({"k":null})", true},
        {R"({"k":"x"})", true},
        {R"({"k":5})", false, "invalid type: integer `5`, expected a string or null"},
    };
    for (const Case& c : optional_cases) {
        std::optional<std::string> out = "before";
        run(out, c);
    }
}

TEST_F(CommandsTest, BadArgumentsStopTheCallBeforeTheBody)
{
    DesktopFixture f;
    // Forgetting the file lets the checks at the end prove that no case reached a body: nothing is
    // written and the settings stay at their defaults.
    f.forget_file();
    struct Case {
        const char* command;
        const char* json;
        const char* error;
    };
    // clang-format off
    const Case cases[] = {
        {"ack_dino_level", R"({"level":2.0})", "invalid args `level` for command `ack_dino_level`: invalid type: floating point `2.0`, expected u8"},
        {"set_theme", R"({})", "invalid args `theme` for command `set_theme`: command set_theme missing required key theme"},
        {"add_custom_app", R"({"name":"G","exe":"g.exe","path":5})", "invalid args `path` for command `add_custom_app`: invalid type: integer `5`, expected a string or null"},
        // Keys are read in the order of the command's arguments.
        {"add_schedule", R"({"name":1,"days":"x"})", "invalid args `name` for command `add_schedule`: invalid type: integer `1`, expected a string"},
        {"add_schedule", R"({"name":"n","days":[7],"start":"09:00","end":"10:00"})", "invalid args `profileId` for command `add_schedule`: command add_schedule missing required key profileId"},
        {"set_companion", R"({"enabled":true,"when":null})", "invalid args `when` for command `set_companion`: invalid type: null, expected a string"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Reading stops at the first failure in key order. For add_schedule with two bad keys only
        // name is reported. With days [7] the list passes the u8 reader, so the error moves on to
        // the missing profileId. For set_companion, when is a plain string, so null is refused.
        auto result = invoke_command(*f.core, c.command, args(c.json));
        ASSERT_FALSE(result) << c.command;
        EXPECT_EQ(result.error(), c.error);
    }
    EXPECT_FALSE(f.file_written());
    EXPECT_EQ(f.settings(), Settings::defaults());
}

TEST_F(CommandsTest, ChangingCommandsAnswerWithTheStateAfterTheChange)
{
    DesktopFixture f;
    // A changing command answers with the whole state after the change, and saves the change: the
    // file read back holds the new theme.
    auto light = invoke_command(*f.core, "set_theme", args(R"({"theme":"light"})"));
    ASSERT_TRUE(light);
    EXPECT_EQ((*light)["settings"]["theme"], "light");
    EXPECT_EQ(Settings::load(f.core->settings_path).theme, "light");

    auto quiet = invoke_command(*f.core, "set_notifications", args(R"({"enabled":false})"));
    ASSERT_TRUE(quiet);
    EXPECT_EQ((*quiet)["settings"]["notifications"], false);

    // Without a path key and with null the body gets none; extra keys are ignored.
    for (const char* json : {R"({"name":"A","exe":"a.exe"})", R"({"name":"B","exe":"b.exe","path":null,"x":1})"}) {
        // Both inputs append to the first profile's custom apps, so back() is the app just added.
        auto added = invoke_command(*f.core, "add_custom_app", args(json));
        ASSERT_TRUE(added) << json;
        EXPECT_TRUE((*added)["settings"]["profiles"][0]["customApps"].back()["path"].is_null());
    }

    // Switching to English makes the body's refusal below come back in English.
    auto english = invoke_command(*f.core, "set_language", args(R"({"language":"en"})"));
    ASSERT_TRUE(english);
    // The body matches theme names case-sensitively, not the reader. "Light" passes the string
    // reader, is refused with the body's text, and the saved theme stays "light".
    auto refused = invoke_command(*f.core, "set_theme", args(R"({"theme":"Light"})"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Unsupported theme");
    EXPECT_EQ(f.settings().theme, "light");

    // get_state reads no keys, so a null argument value is accepted; its answer equals state_json
    // for the same Core.
    EXPECT_EQ(invoke_command(*f.core, "get_state", Json()).value(), state_json(*f.core));
    // Window and update commands answer null. The fake desktop records each call by name.
    EXPECT_EQ(invoke_command(*f.core, "show_main_window", Json::object()).value(), OrderedJson(nullptr));
    EXPECT_EQ(f.desktop.calls.back(), "show_main_window");
    EXPECT_EQ(invoke_command(*f.core, "prepare_update", Json::object()).value(), OrderedJson(nullptr));
}

TEST_F(CommandsTest, StartSessionNumbersAreCheckedBeforeTheBody)
{
    // English settings, so the body's refusal below is compared with its English text.
    Settings s = Settings::defaults();
    s.language = "en";
    DesktopFixture f(s);
    // Each input fails in the reader: a fraction, a negative number, an exponent form of a whole
    // number, and a number where a boolean is expected.
    for (const char* json :
         {R"({"pomodoro":true,"focusMin":25.5,"breakMin":5})", R"({"pomodoro":true,"focusMin":-1,"breakMin":5})",
          R"({"pomodoro":true,"focusMin":25,"breakMin":5e0})", R"({"pomodoro":1,"focusMin":25,"breakMin":5})"}) {
        auto refused = invoke_command(*f.core, "start_session", args(json));
        ASSERT_FALSE(refused) << json;
        EXPECT_TRUE(refused.error().starts_with("invalid args `")) << refused.error();
    }
    // No event was emitted, so none of these refusals started a session.
    EXPECT_TRUE(f.events.names().empty());
    // Zero is a well-formed number: the body refuses it.
    auto zero = invoke_command(*f.core, "start_session", args(R"({"pomodoro":false,"focusMin":0,"breakMin":5})"));
    EXPECT_EQ(test::error_of(zero), "Focus must be 1 to 600 min and break 1 to 120 min");

    // A valid start answers with the state: the session runs as kind "pomodoro" and the pet's mood
    // is "focused". stop_session then answers with the session no longer running.
    auto started = invoke_command(*f.core, "start_session", args(R"({"pomodoro":true,"focusMin":25,"breakMin":5})"));
    ASSERT_TRUE(started) << started.error();
    EXPECT_EQ((*started)["session"]["running"], true);
    EXPECT_EQ((*started)["session"]["kind"], "pomodoro");
    EXPECT_EQ((*started)["dino"]["mood"], "focused");
    auto stopped = invoke_command(*f.core, "stop_session", Json::object());
    ASSERT_TRUE(stopped);
    EXPECT_EQ((*stopped)["session"]["running"], false);
}

TEST_F(CommandsTest, PetAndEmergencyCommandsAnswerAsThePageExpects)
{
    Settings s = Settings::defaults();
    s.language = "en";
    DesktopFixture f(s);
    f.core->stats.with([](Stats& st) { st.total_focus_ms = 30 * 60'000; }); // hatched
    // Equipping needs a hatched pet, hence the focus time set above. The answer holds the pet with
    // the item in its head slot, and pet-changed is emitted.
    auto worn = invoke_command(*f.core, "equip_item", args(R"({"id":"crown"})"));
    ASSERT_TRUE(worn) << worn.error();
    EXPECT_EQ((*worn)["pet"]["equipped"]["head"], "crown");
    EXPECT_EQ(f.events.names().back(), "pet-changed");
    auto color = invoke_command(*f.core, "set_dino_color", args(R"({"color":"pink"})"));
    ASSERT_TRUE(color);
    EXPECT_EQ((*color)["pet"]["color"], "pink");
    // Unequipping by slot removes the key from equipped instead of setting it to null.
    auto slot = invoke_command(*f.core, "unequip_item", args(R"({"slot":"head"})"));
    ASSERT_TRUE(slot);
    EXPECT_FALSE((*slot)["pet"]["equipped"].contains("head"));
    auto pet = invoke_command(*f.core, "get_pet_state", Json::object());
    ASSERT_TRUE(pet);
    EXPECT_TRUE(pet->contains("dino"));

    // With no session, the request is refused, cancelling still answers null, and confirm fails.
    EXPECT_EQ(test::error_of(invoke_command(*f.core, "request_emergency_exit", Json::object())),
              "There is no active focus session");
    EXPECT_TRUE(invoke_command(*f.core, "cancel_emergency_exit", Json::object()).value().is_null());
    EXPECT_FALSE(invoke_command(*f.core, "confirm_emergency_exit", args(R"({})")));
    // Once a focus session runs, the request returns the sentence to type and the time from which
    // it can be confirmed.
    ASSERT_TRUE(invoke_command(*f.core, "start_session", args(R"({"pomodoro":false,"focusMin":25,"breakMin":5})")));
    auto prompt = invoke_command(*f.core, "request_emergency_exit", Json::object());
    ASSERT_TRUE(prompt);
    EXPECT_TRUE((*prompt)["phrase"].is_string());
    EXPECT_EQ((*prompt)["readyAtMs"], f.clock.now_ms() + 60'000);
}

TEST_F(CommandsTest, StrictModeThroughTheDispatcher)
{
    Settings s = Settings::defaults();
    s.language = "en";
    DesktopFixture f(s);
    f.set_session(true, "break");
    // Turning strict mode off is allowed in a break phase but refused in a focus phase. Turning it
    // on is allowed during focus and shows in the answered settings.
    EXPECT_TRUE(invoke_command(*f.core, "set_strict_mode", args(R"({"enabled":false})")));
    f.set_session(true, "focus");
    auto refused = invoke_command(*f.core, "set_strict_mode", args(R"({"enabled":false})"));
    EXPECT_EQ(refused.error(), "Strict mode can't be turned off during a session");
    auto on = invoke_command(*f.core, "set_strict_mode", args(R"({"enabled":true})"));
    ASSERT_TRUE(on);
    EXPECT_EQ((*on)["settings"]["strictMode"], true);
}

TEST_F(CommandsTest, NoBrowserDetectionGivesAnEmptyList)
{
    // The plain fixture supplies no browser detection, so get_browsers answers with empty names
    // and an empty list instead of failing.
    DesktopFixture bare;
    EXPECT_EQ(dump_compact(invoke_command(*bare.core, "get_browsers", Json::object()).value()),
              R"({"defaultProgId":"","defaultName":"","installed":[]})");
}

// A layer above the core registers its commands with typed bodies: the
// keys are read in order, by the parameters' types, and a bad argument
// answers before the body runs.
TEST_F(CommandsTest, ATypedBodyGetsItsArgumentsByKeyAndType)
{
    DesktopFixture f;
    // A table separate from the core's, holding only the two commands registered here.
    CommandTable table;
    std::vector<std::string> icon_paths;
    std::string signed_in;
    // The body's parameter types after Core& pick the readers: a vector of strings for paths here,
    // and two strings in key order for sign-in. Both are marked CommandRun::task, which is checked
    // below.
    table.add("get_app_icons", CommandRun::task, {"paths"},
              [&](Core&, std::vector<std::string> paths) -> CommandResult {
                  icon_paths = paths;
                  OrderedJson j = OrderedJson::object();
                  // The answer maps the first path to a fixed text, enough to show that the body's
                  // JSON comes back unchanged.
                  j[paths.at(0)] = "iVBOR";
                  return j;
              });
    table.add("account_sign_in", CommandRun::task, {"email", "password"},
              [&](Core&, std::string email, std::string password) -> CommandResult {
                  signed_in = email + "/" + password;
                  // The body's own error string becomes the command's error, without the argument
                  // prefix.
                  return std::unexpected(std::string("E-posta ve şifreni yaz."));
              });
    EXPECT_EQ(table.find("account_sign_in")->keys, (std::vector<std::string_view>{"email", "password"}));
    EXPECT_EQ(table.find("get_app_icons")->run, CommandRun::task);

    // table.invoke dispatches like invoke_command, but only over this table's entries.
    auto icons = table.invoke(*f.core, "get_app_icons", args(R"({"paths":["/x","/y"]})"));
    EXPECT_EQ(dump_compact(icons.value()), R"({"/x":"iVBOR"})");
    EXPECT_EQ(icon_paths, (std::vector<std::string>{"/x", "/y"}));
    EXPECT_EQ(table.invoke(*f.core, "account_sign_in", args(R"({"email":"a@b.c","password":"pw"})")).error(),
              "E-posta ve şifreni yaz.");
    EXPECT_EQ(signed_in, "a@b.c/pw");

    // Cleared so the checks below show that no refused call ran the sign-in body.
    signed_in.clear();
    EXPECT_EQ(table.invoke(*f.core, "get_app_icons", args(R"({"paths":"a"})")).error(),
              "invalid args `paths` for command `get_app_icons`: invalid type: string \"a\", expected a sequence");
    EXPECT_EQ(
        table.invoke(*f.core, "account_sign_in", args(R"({"email":"a@b.c"})")).error(),
        "invalid args `password` for command `account_sign_in`: command account_sign_in missing required key password");
    EXPECT_EQ(signed_in, "");
    // Core commands are not in this table, so get_state is not found here.
    EXPECT_EQ(table.invoke(*f.core, "get_state", Json::object()).error(), "command get_state not found");
}

// A Core whose services carry the hooks of the layers above.
struct HookedFixture : DesktopFixture {
    // Replaces the fixture's Core with one whose services carry the desktop fake, a browser
    // detector returning the list below, and an extension-folder writer.
    HookedFixture()
    {
        Services s = services();
        s.desktop = &desktop;
        s.detect_browsers = [this] { return browsers; };
        // Returns data/extension, or folder_error as the failure when a test sets it.
        s.write_extension_folders
            = [this](const std::filesystem::path& data) -> std::expected<std::filesystem::path, std::string> {
            if (!folder_error.empty())
                return std::unexpected(folder_error);
            return data / "extension";
        };
        // Built with default settings and empty stats, pet and hosts, reusing the fixture's watch
        // and bridge.
        core = std::make_unique<Core>(CoreInit{.data_dir = dir.path(),
                                               .services = s,
                                               .watch = watch,
                                               .bridge = bridge,
                                               .settings = Settings::defaults(),
                                               .stats = {},
                                               .pet = {},
                                               .hosts_applied = {}});
    }
    std::string folder_error;
    // The last entry's path is a command line, with a third field that splits it into program and
    // arguments.
    BrowserList browsers{
        .defaultProgId = "ChromeHTML",
        .defaultName = "Google Chrome",
        .installed
        = {{"Google Chrome", "C:/Program Files/Google/Chrome/Application/chrome.exe"},
           {"Mozilla Firefox", "/usr/lib/firefox/firefox"},
           {"LibreWolf", "/opt/librewolf/librewolf"},
           {"Brave", "/usr/bin/flatpak run com.brave.Browser", {"/usr/bin/flatpak", "run", "com.brave.Browser"}}},
    };
};

TEST_F(CommandsTest, BrowserDetectionReachesThePage)
{
    HookedFixture f;
    // The page sees only each browser's name and path; the split command of the last entry is not
    // part of the answer.
    EXPECT_EQ(dump_compact(invoke_command(*f.core, "get_browsers", Json::object()).value()),
              R"({"defaultProgId":"ChromeHTML","defaultName":"Google Chrome","installed":[)"
              R"({"name":"Google Chrome","path":"C:/Program Files/Google/Chrome/Application/chrome.exe"},)"
              R"({"name":"Mozilla Firefox","path":"/usr/lib/firefox/firefox"},)"
              R"({"name":"LibreWolf","path":"/opt/librewolf/librewolf"},)"
              R"({"name":"Brave","path":"/usr/bin/flatpak run com.brave.Browser"}]})");
}

TEST_F(CommandsTest, OpenBrowserExtensionsStartsTheDetectedBrowser)
{
    // page_path is what the page sends. An empty error means the browser was started with
    // started_path and started_args.
    struct Case {
        const char* page_path;
        const char* error; // empty: started
        const char* started_path = "";
        std::vector<std::string> started_args = {};
    };
    const std::string chrome = "C:/Program Files/Google/Chrome/Application/chrome.exe";
    const Case cases[] = {
        {"C:/Program Files/Google/Chrome/Application/chrome.exe",
         "",
         "C:/Program Files/Google/Chrome/Application/chrome.exe",
         {"chrome://extensions"}},
#ifdef _WIN32
        {"c:/program files/google/chrome/application/CHROME.EXE",
         "",
         "C:/Program Files/Google/Chrome/Application/chrome.exe",
         {"chrome://extensions"}},
#else
        {"/usr/lib/firefox/Firefox", "Unknown browser"},
#endif
        {"/usr/lib/firefox/firefox", "", "/usr/lib/firefox/firefox", {"about:addons"}},
        {"/opt/librewolf/librewolf", "", "/opt/librewolf/librewolf", {"about:addons"}},
        // A Flatpak browser runs through its command, never as the text that names it.
        {"/usr/bin/flatpak run com.brave.Browser",
         "",
         "/usr/bin/flatpak",
         {"run", "com.brave.Browser", "chrome://extensions"}},
        {"/usr/bin/flatpak", "Unknown browser"},
        {"/usr/bin/evil", "Unknown browser"},
        {"", "Unknown browser"},
    };
    set_language_from("en");
    for (const Case& c : cases) {
        HookedFixture f;
        // Set again after each fixture is built, so the expected English errors hold.
        set_language_from("en");
        OrderedJson page_args = OrderedJson::object();
        page_args["browserPath"] = c.page_path;
        // The arguments are built with the JSON library and parsed back, so each path is escaped
        // properly instead of being pasted into a literal.
        auto result = invoke_command(*f.core, "open_browser_extensions", Json::parse(page_args.dump()));
        if (*c.error) {
            EXPECT_EQ(test::error_of(result), c.error) << c.page_path;
            EXPECT_TRUE(f.desktop.started.empty());
            continue;
        }
        ASSERT_TRUE(result) << c.page_path;
        EXPECT_TRUE(result->is_null());
        ASSERT_EQ(f.desktop.started.size(), 1u);
        EXPECT_EQ(f.desktop.started[0].first, c.started_path);
        EXPECT_EQ(f.desktop.started[0].second, c.started_args);
    }

    // The fake desktop's start failure text comes back as the command's error.
    HookedFixture failing;
    failing.desktop.start_error = "No such file or directory";
    EXPECT_EQ(test::error_of(invoke_command(*failing.core, "open_browser_extensions",
                                            args(R"({"browserPath":"/usr/lib/firefox/firefox"})"))),
              "No such file or directory");
}

TEST_F(CommandsTest, OpenExtensionFolder)
{
    HookedFixture f;
    // Opening writes the folders through the hook, opens the returned path, and answers null.
    EXPECT_TRUE(invoke_command(*f.core, "open_extension_folder", Json::object()).value().is_null());
    EXPECT_EQ(f.desktop.opened, std::vector<std::string>{(f.dir.path() / "extension").string()});

    // When the hook fails, its text becomes the error and nothing more is opened.
    f.folder_error = "Permission denied";
    EXPECT_EQ(test::error_of(invoke_command(*f.core, "open_extension_folder", Json::object())), "Permission denied");
    EXPECT_EQ(f.desktop.opened.size(), 1u);
}

} // namespace
} // namespace vx
