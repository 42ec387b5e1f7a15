/*
 * Checks that libcurl is opened at run time rather than linked. The library appears in the
 * process's memory map only after the first load_curl, and later calls return the same table. The
 * loaded functions work for a few basic calls. A missing file, or a library lacking curl's entry
 * points, gives an error with a fixed prefix.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/linux/curl_library.h"

namespace vx {
namespace {

// /proc/self/maps lists the files mapped into this process. Any substring counts, so "libcurl"
// matches whatever version's file name.
bool mapped(std::string_view library)
{
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find(library) != std::string::npos;
}

// Each test runs in a process of its own under ctest, so this one sees the
// process as it started.
TEST(LinuxCurlLibrary, OpenedAtTheFirstRequestOnlyAndKept)
{
    EXPECT_FALSE(mapped("libcurl")) << "linked, or opened before any request";
    auto first = load_curl();
    ASSERT_TRUE(first) << first.error();
    EXPECT_TRUE(mapped(kCurlLibraryFile));
    auto again = load_curl();
    ASSERT_TRUE(again);
    // Equal results show the second call reuses the first load.
    EXPECT_EQ(*first, *again);

    const CurlLibrary& lib = **first;
    EXPECT_STREQ(lib.easy_strerror(CURLE_OK), "No error");
    CURL* curl = lib.easy_init();
    ASSERT_NE(curl, nullptr);
    EXPECT_EQ(lib.easy_setopt(curl, CURLOPT_URL, "https://example.invalid/"), CURLE_OK);
    long status = -1;
    EXPECT_EQ(lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status), CURLE_OK);
    // No transfer was performed, so the response code reads back as 0.
    EXPECT_EQ(status, 0);
    lib.easy_cleanup(curl);
    // Appending to a null list starts a new one.
    curl_slist* list = lib.slist_append(nullptr, "Expect:");
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->data, "Expect:");
    lib.slist_free_all(list);
}

TEST(LinuxCurlLibrary, AMissingOrForeignLibraryIsAClearError)
{
    struct Case {
        const char* file;
        const char* says;
    };
    for (const Case& c : {Case{"libvx-no-such-curl.so.4", "libvx-no-such-curl.so.4"},
                          Case{"libc.so.6", "libc.so.6 lacks curl_global_init, curl_easy_init"}}) {
        auto opened = open_curl_library(c.file);
        ASSERT_FALSE(opened) << c.file;
        EXPECT_TRUE(opened.error().starts_with("the HTTPS client could not be loaded: ")) << opened.error();
        EXPECT_NE(opened.error().find(c.says), std::string::npos) << opened.error();
    }
}

} // namespace
} // namespace vx
