#pragma once
// The pet's colour and worn items, kept in "pet.json".

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

struct PetState {
    std::string color = "blue";
    std::map<std::string, std::string> equipped{{"face", "glasses_round"}}; // slot -> item id
    friend bool operator==(const PetState&, const PetState&) = default;

    // Blue, wearing the round glasses.
    static PetState defaults() { return PetState{}; }
    // Never fails: a missing file gives the defaults; a file that exists but
    // cannot be read is kept aside first. Colour and items are kept as the
    // file holds them; the view hides what is not valid.
    static PetState load(const std::filesystem::path& path);
    static std::optional<PetState> parse(std::string_view text);
    // Pretty JSON: "equipped", then "color".
    std::string to_text() const;
    // Atomic write; failures are dropped.
    void save(const std::filesystem::path& path) const;

    // Sets one of the eight colours, else gives the error text.
    std::expected<void, std::string> set_color(std::string_view name);
};

} // namespace vx
