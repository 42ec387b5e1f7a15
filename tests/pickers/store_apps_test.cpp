/*
 * Checks how the picker turns app-package manifests into launchable entries, one step at a time.
 * Manifest text is parsed into an identity name, a framework flag and application rows.
 * Display-name references are expanded into candidate resource URIs and looked up through a fake
 * resolver that records every lookup. Each manifest application then becomes a named candidate
 * with a joined path, and a final pass trims, deduplicates and filters the candidates against a
 * shared seen set. collect_store_apps ties these steps together over a fake package source, so the
 * test controls every package and every lookup.
 */
#include <gtest/gtest.h>

#include <map>

#include <pugixml.hpp>

#include "pickers/store_apps.h"
#include "support/fakes.h"
#include "test_helpers.h"

namespace vx {
namespace {

using test::EnvGuard;
using test::TempDir;
using test::write_text;

// Reduces a manifest application to the three fields these cases compare; the defaulted equality
// lets a whole expected vector be checked in one EXPECT_EQ.
struct AppRow {
    std::string executable;
    std::string display_name;
    bool hidden;
    bool operator==(const AppRow&) const = default;
};

// Copies the applications in manifest order, so every expected list has to follow document order.
std::vector<AppRow> rows(const Manifest& manifest)
{
    std::vector<AppRow> list;
    for (const auto& app : manifest.applications)
        list.push_back({app.executable, app.display_name, app.hidden});
    return list;
}

// Shared manifest prefix that binds the default and uap namespaces and sets Identity Name to
// "Contoso.Writer". It leaves Package open, so each case appends its own body and closing tag.
constexpr std::string_view kHead = R"(<?xml version="1.0" encoding="utf-8"?>
<Package xmlns="http://schemas.microsoft.com/appx/manifest/foundation/windows10"
         xmlns:uap="http://schemas.microsoft.com/appx/manifest/uap/windows10">
  <Identity Name="Contoso.Writer" Publisher="CN=Contoso" Version="1.0.0.0"/>
)";

TEST(ReadManifest, Table)
{
    struct Case {
        std::string name;
        std::string text;
        std::string identity;
        bool framework;
        std::vector<AppRow> apps;
    };
    // Four applications, one for each reading rule. "NONE" hides an app whatever its case, but
    // "none2" does not, so only an exact match ignoring case hides. A missing Executable or
    // DisplayName comes back as an empty string rather than dropping the app.
    const std::string apps = R"(
  <Applications>
    <Application Id="App" Executable="Writer/writer.exe">
      <uap:VisualElements DisplayName="Writer" AppListEntry="default"/>
    </Application>
    <Application Id="Hidden" Executable="helper.exe">
      <uap:VisualElements DisplayName="Helper" AppListEntry="NONE"/>
    </Application>
    <Application Id="NoExe">
      <uap:VisualElements DisplayName="Nothing"/>
    </Application>
    <Application Id="NoName" Executable="plain.exe">
      <uap:VisualElements AppListEntry="none2"/>
    </Application>
  </Applications>
</Package>)";
    // All four rows survive reading; filtering out apps with no executable or no name happens
    // later, in take_application.
    const std::vector<AppRow> all = {
        {"Writer/writer.exe", "Writer", false},
        {"helper.exe", "Helper", true},
        {"", "Nothing", false},
        {"plain.exe", "", false},
    };
    // Parsing rules pinned by these cases. Both leading byte-order marks are skipped. Framework
    // text is trimmed and compared without case, and only text that comes before any child element
    // counts. A prefixed Framework element still matches by local name. A mismatched end tag stops
    // reading, but the application already open keeps the attributes read so far, while the third
    // one is lost. VisualElements outside any Application reaches no app. Entities are decoded.
    // Input that is not XML, or is empty, gives all defaults.
    const Case cases[] = {
        {"plain", std::string(kHead) + apps, "Contoso.Writer", false, all},
        {"byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + std::string(kHead) + apps, "Contoso.Writer", false, all},
        {"framework TRUE with spaces",
         std::string(kHead) + "<Properties><Framework> TRUE </Framework></Properties>" + apps, "Contoso.Writer", true,
         all},
        {"framework false", std::string(kHead) + "<Properties><Framework>false</Framework></Properties>" + apps,
         "Contoso.Writer", false, all},
        {"framework text after a child element ends",
         std::string(kHead) + "<Properties><Framework><x></x>true</Framework></Properties>" + apps, "Contoso.Writer",
         false, all},
        {"prefixed framework element",
         std::string(kHead) + "<Properties><uap:Framework>\n  true\n</uap:Framework></Properties>" + apps,
         "Contoso.Writer", true, all},
        {"malformed keeps earlier applications",
         std::string(kHead) + R"(<Applications>
    <Application Executable="first.exe"><uap:VisualElements DisplayName="First"/></Application>
    <Application Executable="second.exe"><uap:VisualElements DisplayName="Second"/></Wrong>
    <Application Executable="third.exe"><uap:VisualElements DisplayName="Third"/></Application>
  </Applications></Package>)",
         "Contoso.Writer",
         false,
         {{"first.exe", "First", false}, {"second.exe", "Second", false}}},
        {"visual elements before any application",
         std::string(kHead) + R"(<uap:VisualElements DisplayName="Orphan"/>
  <Applications><Application Executable="a.exe"/></Applications></Package>)",
         "Contoso.Writer",
         false,
         {{"a.exe", "", false}}},
        {"entities in attribute values are decoded",
         std::string(kHead) + R"(<Applications><Application Executable="a&amp;b&#46;exe">
  <uap:VisualElements DisplayName="Q&amp;A &lt;1&gt;" /></Application></Applications></Package>)",
         "Contoso.Writer",
         false,
         {{"a&b.exe", "Q&A <1>", false}}},
        {"no identity name", R"(<Package><Identity Version="1"/></Package>)", "", false, {}},
        {"resource package without applications", std::string(kHead) + "</Package>", "Contoso.Writer", false, {}},
        {"not xml", "hello", "", false, {}},
        {"empty", "", "", false, {}},
    };
    // Streaming the case name means a failing expectation says which table row broke.
    for (const auto& c : cases) {
        Manifest manifest = read_manifest(c.text);
        EXPECT_EQ(manifest.identity_name, c.identity) << c.name;
        EXPECT_EQ(manifest.framework, c.framework) << c.name;
        EXPECT_EQ(rows(manifest), c.apps) << c.name;
    }
}

// xml_attr matches on the local name and ignores prefixes, but compares case exactly. It returns
// the first match in document order, so a:Name ("one") wins over Name. "name" skips both and finds
// "three". Entities are decoded, and an absent attribute yields nullopt rather than an empty
// string.
TEST(XmlAttr, FirstByLocalNameExactCase)
{
    pugi::xml_document document;
    document.load_string(R"(<E a:Name="one" Name="two" name="three" Other="x&quot;y"/>)");
    pugi::xml_node element = document.first_child();
    EXPECT_EQ(xml_attr(element, "Name"), "one");
    EXPECT_EQ(xml_attr(element, "name"), "three");
    EXPECT_EQ(xml_attr(element, "Other"), "x\"y");
    EXPECT_EQ(xml_attr(element, "Missing"), std::nullopt);
}

TEST(ResourceCandidates, Table)
{
    using List = std::vector<std::string>;
    // A bare reference yields five candidates: the text as written, then the key under
    // "/resources/" and at the root, first with no authority and then with the package identity as
    // authority.
    EXPECT_EQ(resource_candidates("ms-resource:AppName", "Contoso.Writer"),
              (List{"ms-resource:AppName", "ms-resource:///resources/AppName", "ms-resource:///AppName",
                    "ms-resource://Contoso.Writer/resources/AppName", "ms-resource://Contoso.Writer/AppName"}));
    // A doubled scheme is stripped to the key "Strings/Title" for the four derived forms, while
    // the first candidate keeps the raw text.
    EXPECT_EQ(resource_candidates("ms-resource:ms-resource:///Strings/Title", "Id"),
              (List{"ms-resource:ms-resource:///Strings/Title", "ms-resource:///resources/Strings/Title",
                    "ms-resource:///Strings/Title", "ms-resource://Id/resources/Strings/Title",
                    "ms-resource://Id/Strings/Title"}));
    // A reference that already carries an authority after "//" is tried only as written.
    EXPECT_EQ(resource_candidates("ms-resource://Contoso.Writer/resources/Name", "Contoso.Writer"),
              (List{"ms-resource://Contoso.Writer/resources/Name"}));
}

// Records every indirect string it is asked for, in order, so a test can count lookups; unknown
// keys answer nullopt.
class FakeStrings final : public IndirectStringResolver {
public:
    std::map<std::string, std::string> texts;
    std::vector<std::string> asked;
    std::optional<std::string> load(const std::string& indirect) override
    {
        asked.push_back(indirect);
        auto it = texts.find(indirect);
        if (it == texts.end())
            return std::nullopt;
        return it->second;
    }
};

// full_name is fixed, and the keys in the TakeApplication map are built from that same
// "@{full?candidate}" form; the identity defaults to "Contoso.Writer".
Package package_of(std::string display_name, std::string identity = "Contoso.Writer")
{
    Package package;
    package.full_name = "Contoso.Writer_1.0.0.0_x64__abc";
    package.root_folder = "/pkg/Writer";
    package.display_name = std::move(display_name);
    package.manifest.identity_name = std::move(identity);
    return package;
}

// Candidates are tried in order until one resolves. Text that still starts with "ms-resource" is
// rejected, and the search goes on. For "ms-resource:AppName", lookup 1 misses, lookup 2 gives
// "ms-resource:unresolved" and is rejected, and lookup 3 gives "Writer Pro", so 3 lookups. A plain
// app name is never used directly: the package display name comes next, and it is resolved only if
// it is itself a reference. After that comes the text after the identity's last dot. When a
// reference fails all 5 lookups, the name falls back to the identity's last part and skips the
// package display name.
TEST(TakeApplication, NameCandidatesAndFallbacks)
{
    const std::string full = "Contoso.Writer_1.0.0.0_x64__abc";
    FakeStrings strings;
    strings.texts = {
        {"@{" + full + "?ms-resource:///resources/AppName}", "ms-resource:unresolved"}, // not accepted
        {"@{" + full + "?ms-resource:///AppName}", "Writer Pro"},
        {"@{" + full + "?ms-resource:PkgName}", "Package Name"},
        {"@{" + full + "?ms-resource://Contoso.Writer/Direct}", "Direct Name"},
        {"@{" + full + "?ms-resource:Short}", "ms"}, // shorter than "ms-resource": accepted
    };
    struct Case {
        std::string name;
        ManifestApp app;
        std::string package_display;
        std::string identity;
        std::optional<std::string> result;
        std::size_t lookups;
    };
    // clang-format off
    const Case cases[] = {
        {"app reference, third candidate", {"writer.exe", "ms-resource:AppName", false}, "Pkg", "Contoso.Writer",
         "Writer Pro", 3},
        {"package reference for a plain app name", {"writer.exe", "Plain", false}, "ms-resource:PkgName",
         "Contoso.Writer", "Package Name", 1},
        {"plain names: the package's", {"writer.exe", "Plain", false}, "Registry Name", "Contoso.Writer",
         "Registry Name", 0},
        {"empty package name: identity's last part", {"writer.exe", "Plain", false}, "", "Contoso.Writer", "Writer",
         0},
        {"identity without a dot", {"writer.exe", "Plain", false}, "", "Writer", "Writer", 0},
        {"identity ending in a dot drops the app", {"writer.exe", "Plain", false}, "", "Contoso.", std::nullopt, 0},
        {"unresolved reference falls back to identity", {"writer.exe", "ms-resource:Nope", false}, "Registry Name",
         "Contoso.Writer", "Writer", 5},
        {"reference naming its package: one lookup", {"writer.exe", "ms-resource://Contoso.Writer/Direct", false},
         "", "Contoso.Writer", "Direct Name", 1},
        {"short text accepted", {"writer.exe", "ms-resource:Short", false}, "", "Contoso.Writer", "ms", 1},
        {"hidden", {"writer.exe", "Plain", true}, "Registry Name", "Contoso.Writer", std::nullopt, 0},
        {"no executable", {"", "Plain", false}, "Registry Name", "Contoso.Writer", std::nullopt, 0},
        {"no display name", {"writer.exe", "", false}, "Registry Name", "Contoso.Writer", std::nullopt, 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The resolver is shared by all cases, so clearing its log makes each lookup count belong
        // to one case.
        strings.asked.clear();
        auto taken = take_application(c.app, package_of(c.package_display, c.identity), '/', &strings);
        // Only the chosen name is compared; path joining has its own test below.
        EXPECT_EQ(taken ? std::optional<std::string>(taken->name) : std::nullopt, c.result) << c.name;
        EXPECT_EQ(strings.asked.size(), c.lookups) << c.name;
    }
}

// The root and executable are joined with the given separator, and every forward slash in the
// executable becomes that separator. Entity text such as "&amp;" stays literal, since decoding
// belongs to the manifest reader.
TEST(TakeApplication, PathJoinsRootAndExecutableWithTheSeparator)
{
    Package package = package_of("Writer");
    package.root_folder = "C:\\Program Files\\WindowsApps\\Writer";
    auto taken = take_application({"bin/sub/W&amp;.exe", "Plain", false}, package, '\\', nullptr);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->path, "C:\\Program Files\\WindowsApps\\Writer\\bin\\sub\\W&amp;.exe");
    package.root_folder = "/pkg/Writer/";
    EXPECT_EQ(take_application({"bin/w.exe", "Plain", false}, package, '/', nullptr)->path, "/pkg/Writer/bin/w.exe");
}

TEST(FinalPass, TrimsNamesPrefersNamedExecutablesAndFilters)
{
    // Points WINDIR at "/win", so "/win/apps/system.exe" falls inside the Windows folder and is
    // dropped.
    EnvGuard windir("WINDIR", "/win");
    TempDir dir;
    std::string app = (dir / "app").string();
    write_text(dir / "app" / "Paint Studio.exe", "");
    write_text(dir / "app2" / "Sketch.exe", "");
    std::string app2 = (dir / "app2").string();
    std::vector<PendingApp> pending = {
        {"  Paint Studio  ", app + "/launcher.exe"}, // file named after the name
        {"Sketch-Pad Pro", app2 + "/start.exe"},     // file named after the first word
        {"Viewer", "/opt/viewer/view.exe"},          // nothing beside: path stays, not tested
        {"Second Viewer", "/elsewhere/VIEW.exe"},    // same image name: first wins
        {"Remove Tool", "/opt/tool/tool.exe"},       // name looks like an uninstaller
        {"Cleaner", "/opt/remove/cleaner.exe"},      // path is not tested
        {"System", "/win/apps/system.exe"},          // Windows folder
        {"Taken", "/opt/taken/taken.exe"},           // already in the seen set
    };
    // The seen set is checked against each candidate's image name, so "taken.exe" drops the last
    // candidate.
    SeenSet seen{"taken.exe"};
    std::vector<AppEntry> list;
    // Survivors are appended in pending order, and the exe field is the file name of the final
    // path.
    final_pass(pending, seen, list);
    std::vector<AppEntry> expected = {
        {"Paint Studio", "Paint Studio.exe", app + "/Paint Studio.exe"},
        {"Sketch-Pad Pro", "Sketch.exe", app2 + "/Sketch.exe"},
        {"Viewer", "view.exe", "/opt/viewer/view.exe"},
        {"Cleaner", "cleaner.exe", "/opt/remove/cleaner.exe"},
    };
    EXPECT_EQ(list, expected);
}

// Hands out a copy of its list on every call and uses '/' as the separator for the path join.
class FakePackages final : public PackageSource {
public:
    std::vector<Package> list;
    std::vector<Package> packages() override { return list; }
    char separator() const override { return '/'; }
};

// The framework package contributes nothing even though its manifest lists rt.exe. In Writer,
// "shortcut.exe" is already seen and skipped. The plain app name "W" gives way to the package's
// display name "Writer". The root "/pkg/Writer" is joined with '/' to give the path.
TEST(CollectStoreApps, FrameworksSkippedAndSeenSetShared)
{
    FakePackages packages;
    Package framework = package_of("Runtime", "Contoso.Runtime");
    framework.manifest = read_manifest(std::string(kHead) + R"(<Properties><Framework>true</Framework></Properties>
  <Applications><Application Executable="rt.exe"><uap:VisualElements DisplayName="Rt"/></Application></Applications>
</Package>)");
    Package writer = package_of("Writer");
    writer.manifest = read_manifest(std::string(kHead) + R"(<Applications>
  <Application Executable="writer.exe"><uap:VisualElements DisplayName="W"/></Application>
  <Application Executable="shortcut.exe"><uap:VisualElements DisplayName="S"/></Application>
</Applications></Package>)");
    packages.list = {framework, writer};
    SeenSet seen{"shortcut.exe"};
    std::vector<AppEntry> list;
    collect_store_apps(seen, list, packages, nullptr);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], (AppEntry{"Writer", "writer.exe", "/pkg/Writer/writer.exe"}));
    // An accepted image name is added to the shared seen set, so later collectors skip it.
    EXPECT_TRUE(seen.contains("writer.exe"));
}

} // namespace
} // namespace vx
