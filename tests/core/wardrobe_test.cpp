/*
 * Tests the pet's saved state, the view built from it, and the wardrobe actions run against a fake
 * core. PetState save, load and parse turn the state into JSON and back. make_pet_view combines a
 * state with a level to mark each item as unlocked or worn, and to hide anything that is not
 * valid. equip_item, unequip_item and set_dino_color change core->pet, write pet_path and emit
 * "pet-changed". When they fail, they return a message in the current language and leave both the
 * file and the event list untouched.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/core.h"
#include "core/session.h"
#include "core/wardrobe.h"
#include "support/fakes.h"
#include "util/lang.h"

namespace vx {
namespace {

using test::CoreFixture;
using test::read_text;
using test::TempDir;
using test::write_text;

// Sets total focus to 1,500,000 ms (25 minutes). The later tests treat this as reaching level 1:
// equipping "crown" fails before the call and succeeds after it.
void hatch(CoreFixture& f)
{
    f.core->stats.with([](Stats& s) { s.total_focus_ms = 1'500'000; });
}

// The defaults are blue with round glasses on the face. save writes JSON indented by two spaces
// with "equipped" before "color", and an empty map prints as {} on one line. Loading the saved
// file gives back an equal state.
TEST(PetFile, DefaultWritesSixLines)
{
    TempDir dir;
    PetState::defaults().save(dir / "pet.json");
    EXPECT_EQ(read_text(dir / "pet.json"),
              "{\n  \"equipped\": {\n    \"face\": \"glasses_round\"\n  },\n  \"color\": \"blue\"\n}");
    PetState bare{.color = "teal", .equipped = {}};
    bare.save(dir / "pet.json");
    EXPECT_EQ(read_text(dir / "pet.json"), "{\n  \"equipped\": {},\n  \"color\": \"teal\"\n}");
    EXPECT_EQ(PetState::load(dir / "pet.json"), bare);
}

// Missing keys are filled from the defaults: no "equipped" keeps the glasses, and no "color" gives
// blue. Unknown keys are ignored. An array of [equipped] or [equipped, color] is also read.
// Duplicate keys, wrong value types, "equipped" as an array, a bare string, a third array element
// and text after the object all give nullopt.
TEST(PetFile, ReaderCases)
{
    const PetState glasses = PetState::defaults();
    struct Case {
        const char* text;
        std::optional<PetState> expected;
    };
    const Case cases[] = {
        {R"({"color":"pink"})", PetState{.color = "pink", .equipped = glasses.equipped}},
        {R"({"equipped":{}})", PetState{.color = "blue", .equipped = {}}},
        {R"({"equipped":{"head":"crown","x":"y"},"color":"gold","extra":[1]})",
         PetState{.color = "gold", .equipped = {{"head", "crown"}, {"x", "y"}}}},
        {R"([{"neck":"tie"}])", PetState{.color = "blue", .equipped = {{"neck", "tie"}}}},
        {R"([{"neck":"tie"},"red"])", PetState{.color = "red", .equipped = {{"neck", "tie"}}}},
        {" {} ", glasses},
        {R"([{},"red",1])", std::nullopt},
        {R"({"color":"red","color":"blue"})", std::nullopt},
        {R"({"color":5})", std::nullopt},
        {R"({"equipped":{"head":5}})", std::nullopt},
        {R"({"equipped":[]})", std::nullopt},
        {R"({"equipped":{"head":"a","head":"b"}})", std::nullopt},
        {R"("blue")", std::nullopt},
        {"{} {}", std::nullopt},
    };
    // Each case prints its input text when it fails.
    for (const Case& c : cases)
        EXPECT_EQ(PetState::parse(c.text), c.expected) << c.text;
}

// A missing file gives the defaults and load does not create it. An unparseable file, here one
// with a duplicate key, also gives the defaults, and its bytes are kept in pet.json.broken.
TEST(PetFile, MissingGivesDefaultsUnreadableIsKeptAside)
{
    TempDir dir;
    EXPECT_EQ(PetState::load(dir / "pet.json"), PetState::defaults());
    EXPECT_FALSE(std::filesystem::exists(dir / "pet.json"));
    write_text(dir / "pet.json", R"({"color":"red","color":"red"})");
    EXPECT_EQ(PetState::load(dir / "pet.json"), PetState::defaults());
    EXPECT_EQ(read_text(dir / "pet.json.broken"), R"({"color":"red","color":"red"})");
}

TEST(PetView, EggSeesNothingUnlocked)
{
    // At level 0 the colour still shows, but the equipped map is empty and all 23 items are locked
    // and not worn.
    PetView egg = make_pet_view(PetState::defaults(), 0);
    EXPECT_EQ(egg.color, "blue");
    EXPECT_TRUE(egg.equipped.empty());
    ASSERT_EQ(egg.items.size(), 23u);
    for (const WardrobeItemView& item : egg.items) {
        EXPECT_FALSE(item.unlocked) << item.id;
        EXPECT_FALSE(item.equipped) << item.id;
    }
    // At level 1 the default glasses show as worn. Item fields are id, slot, level, unlocked and
    // equipped. The list starts with glasses_round and ends with wings, and both are level 1.
    PetView hatched = make_pet_view(PetState::defaults(), 1);
    EXPECT_EQ(hatched.equipped, (std::map<std::string, std::string>{{"face", "glasses_round"}}));
    EXPECT_EQ(hatched.items[0], (WardrobeItemView{"glasses_round", "face", 1, true, true}));
    EXPECT_EQ(hatched.items[22], (WardrobeItemView{"wings", "back", 1, true, false}));
}

TEST(PetView, HidesWhatIsNotValid)
{
    // Although "gold" parses as a colour, the view shows it as blue. The unknown id "jetpack" is
    // dropped from the map. A known item in the wrong slot is kept in the map but is not flagged
    // as equipped on its item.
    PetState odd{.color = "gold", .equipped = {{"head", "glasses_round"}, {"back", "jetpack"}}};
    PetView v = make_pet_view(odd, 5);
    EXPECT_EQ(v.color, "blue");
    // A hand-edited slot shows, but the item isn't worn in its own slot.
    EXPECT_EQ(v.equipped, (std::map<std::string, std::string>{{"head", "glasses_round"}}));
    EXPECT_FALSE(v.items[0].equipped);
    const std::string start
        = R"({"color":"blue","equipped":{"head":"glasses_round"},"items":[{"id":"glasses_round","slot":"face","level":1,"unlocked":true,"equipped":false},)";
    // The JSON key order is color, equipped, items.
    EXPECT_EQ(dump_compact(to_json(v)).substr(0, start.size()), start);
}

TEST(Wardrobe, EquipRules)
{
    // Runs once per language. The message for an unknown id ("Crown" differs only in case) stays
    // Turkish in both languages.
    for (const char* lang : {"tr", "en"}) {
        CoreFixture f;
        set_language_from(lang);
        bool en = std::string(lang) == "en";
        auto locked = equip_item(*f.core, "crown");
        ASSERT_FALSE(locked);
        EXPECT_EQ(locked.error(), en ? "This item unlocks at Level 1" : "Bu eşya Seviye 1 ile açılır");
        auto unknown = equip_item(*f.core, "Crown");
        ASSERT_FALSE(unknown);
        EXPECT_EQ(unknown.error(), "Böyle bir ürün yok");
        // Failed equips write no file and emit no event.
        EXPECT_FALSE(std::filesystem::exists(f.core->pet_path));
        EXPECT_TRUE(f.events.events().empty());

        // After hatching, equipping beanie and then crown leaves crown in the head slot and beanie
        // nowhere in the map. Each success emits one event, and the file on disk matches memory.
        hatch(f);
        ASSERT_TRUE(equip_item(*f.core, "beanie"));
        ASSERT_TRUE(equip_item(*f.core, "crown"));
        EXPECT_EQ(f.core->pet.copy().equipped,
                  (std::map<std::string, std::string>{{"face", "glasses_round"}, {"head", "crown"}}));
        EXPECT_EQ(PetState::load(f.core->pet_path), f.core->pet.copy());
        EXPECT_EQ(f.events.names(), (std::vector<std::string>{"pet-changed", "pet-changed"}));
    }
    // Puts the language back to Turkish so later tests start from it.
    set_language_from("tr");
}

TEST(Wardrobe, UnequipAndColour)
{
    for (const char* lang : {"tr", "en"}) {
        CoreFixture f;
        set_language_from(lang);
        bool en = std::string(lang) == "en";
        // Slot and colour names match case-sensitively, so "Face" and "Blue" fail and nothing is
        // written.
        auto slot = unequip_item(*f.core, "Face");
        ASSERT_FALSE(slot);
        EXPECT_EQ(slot.error(), en ? "No such slot" : "Böyle bir yuva yok");
        auto colour = set_dino_color(*f.core, "Blue");
        ASSERT_FALSE(colour);
        EXPECT_EQ(colour.error(), en ? "No such color" : "Böyle bir renk yok");
        EXPECT_FALSE(std::filesystem::exists(f.core->pet_path));

        // Unequipping the same slot twice succeeds both times. The three successes give three
        // events, even though the second one changed nothing.
        ASSERT_TRUE(unequip_item(*f.core, "face"));
        ASSERT_TRUE(unequip_item(*f.core, "face")); // an empty slot is no error
        ASSERT_TRUE(set_dino_color(*f.core, "teal"));
        EXPECT_EQ(PetState::load(f.core->pet_path), (PetState{.color = "teal", .equipped = {}}));
        EXPECT_EQ(f.events.names().size(), 3u);
    }
    set_language_from("tr");
}

TEST(Wardrobe, PetStateForTheCompanion)
{
    CoreFixture f;
    hatch(f);
    f.core->settings.with([](Settings& s) { s.dinoName = "Rex"; });
    // Starts a session so that the mood reads "focused".
    ASSERT_TRUE(start_session(*f.core, true, 25, 5));
    PetStateView v = get_pet_state(*f.core);
    EXPECT_EQ(v.dino.level, 1u);
    EXPECT_EQ(v.dino.mood, "focused");
    EXPECT_EQ(v.session, f.core->session.copy());
    EXPECT_EQ(v.pet.equipped.size(), 1u);
    EXPECT_EQ(v.dinoName, "Rex");
    // In the JSON, "dino" comes first, the session follows it, and dinoName is last.
    std::string text = dump_compact(to_json(v));
    EXPECT_EQ(text.substr(0, 8), R"({"dino":)");
    EXPECT_NE(text.find(R"(},"session":{"running":true)"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 18), R"(,"dinoName":"Rex"})");
}

} // namespace
} // namespace vx
