#pragma once
// The pet's colour and worn items, kept in "pet.json".

#include <map>
#include <string>

namespace vx {

struct PetState {
    std::string color;
    std::map<std::string, std::string> equipped; // slot -> item id
    friend bool operator==(const PetState&, const PetState&) = default;
};

} // namespace vx
