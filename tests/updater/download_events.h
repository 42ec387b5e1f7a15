#pragma once
// What the page hears of a whole download on "update-download": "Started"
// with the announced length (null without one), "Progress" chunks that add
// up to the package, then "Finished".

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fakes.h"
#include "util/json.h"

namespace vx::test {

inline void expect_whole_download_reported(const std::vector<EmittedEvent>& seen, std::size_t size,
                                           bool announced = true)
{
    ASSERT_GE(seen.size(), 3u);
    for (const auto& event : seen)
        EXPECT_EQ(event.name, "update-download");
    EXPECT_EQ(seen.front().payload,
              announced ? R"({"event":"Started","data":{"contentLength":)" + std::to_string(size) + "}}"
                        : std::string(R"({"event":"Started","data":{"contentLength":null}})"));
    EXPECT_EQ(seen.back().payload, R"({"event":"Finished","data":null})");
    std::size_t received = 0;
    for (std::size_t i = 1; i + 1 < seen.size(); ++i) {
        Json payload = Json::parse(seen[i].payload);
        EXPECT_EQ(payload["event"], "Progress");
        received += payload["data"]["chunkLength"].get<std::size_t>();
    }
    EXPECT_EQ(received, size);
}

} // namespace vx::test
