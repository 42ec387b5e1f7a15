#pragma once
// The wardrobe: the item catalogue, the pet's look as the page sees it, and
// the commands that change it.

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/pet_progress.h"
#include "core/pet_state.h"
#include "core/session_info.h"
#include "util/json.h"

namespace vx {

struct Core;

struct ItemDef {
    std::string_view id;
    std::string_view slot;
    std::uint32_t level = 0; // the pet level from which it may be worn
};

inline constexpr std::array<std::string_view, 5> kPetSlots{"head", "face", "neck", "body", "back"};
inline constexpr std::array<std::string_view, 8> kPetColors{"red",  "green",  "blue",   "teal",
                                                            "pink", "yellow", "orange", "purple"};

// The built-in catalogue, in the order the page shows it.
std::span<const ItemDef> item_catalog();
const ItemDef* find_item(std::string_view id);

// Puts the item into its slot when the catalogue has it and `level`
// unlocks it; else the error text (unknown items: Turkish in both languages).
std::expected<void, std::string> find_wearable_item(PetState& pet, std::string_view id, std::uint32_t level);

struct WardrobeItemView {
    std::string id;
    std::string slot;
    std::uint32_t level = 0;
    bool unlocked = false;
    bool equipped = false;
    friend bool operator==(const WardrobeItemView&, const WardrobeItemView&) = default;
};

struct PetView {
    std::string color;
    std::map<std::string, std::string> equipped; // only known, unlocked items
    std::vector<WardrobeItemView> items;         // catalogue order
    friend bool operator==(const PetView&, const PetView&) = default;
};

struct PetStateView {
    DinoView dino;
    SessionInfo session;
    PetView pet;
    std::string dinoName;
};

OrderedJson to_json(const WardrobeItemView& item);
OrderedJson to_json(const PetView& view);
OrderedJson to_json(const PetStateView& view);

PetView make_pet_view(const PetState& pet, std::uint32_t level);
// The pet lock, then the statistics lock for the level, one at a time.
PetView pet_view(Core& core);

// Commands. Each success writes "pet.json" and emits "pet-changed", also
// when nothing changed; an error changes nothing.
std::expected<void, std::string> equip_item(Core& core, std::string_view id);
std::expected<void, std::string> unequip_item(Core& core, std::string_view slot);
std::expected<void, std::string> set_dino_color(Core& core, std::string_view color);
// For the companion window: the pet's parts of the state.
PetStateView get_pet_state(Core& core);

} // namespace vx
