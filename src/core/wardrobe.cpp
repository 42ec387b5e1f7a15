/*
 * Holds the built-in item catalogue and the pet's saved look, which is its equipped items by slot
 * and a colour. It reads and writes that look as JSON and serves the page's wardrobe commands and
 * views. Each command locks Core's pet record, checks the request, changes and saves the record,
 * then emits the change after releasing the lock. Views are built from a copy and filter what was
 * saved: an unknown colour shows as "blue", and only catalogue items unlocked at the current level
 * show as worn.
 */
#include "core/wardrobe.h"

#include <algorithm>

#include "core/core.h"
#include "platform/file_io.h"
#include "util/lang.h"

namespace vx {
namespace {

// Every entry here unlocks at level 1, and ids are unique; find_item returns the first match.
constexpr std::array<ItemDef, 23> kCatalog{{
    {"glasses_round", "face", 1}, {"glasses_square", "face", 1}, {"sunglasses", "face", 1}, {"cap_basic", "head", 1},
    {"beanie", "head", 1},        {"headphones", "head", 1},     {"grad_cap", "head", 1},   {"bowtie", "neck", 1},
    {"scarf", "neck", 1},         {"tee_green", "body", 1},      {"sweater", "body", 1},    {"hoodie", "body", 1},
    {"backpack", "back", 1},      {"party_hat", "head", 1},      {"witch_hat", "head", 1},  {"crown", "head", 1},
    {"star_glasses", "face", 1},  {"mustache", "face", 1},       {"tie", "neck", 1},        {"medal", "neck", 1},
    {"striped_tee", "body", 1},   {"cape", "back", 1},           {"wings", "back", 1},
}};

constexpr std::array<std::string_view, 2> kPetKeys{"equipped", "color"};

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& list, std::string_view value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// An absent key leaves out as it was, which in parse means the defaults. A non-object, or any id
// that is not a string, rejects the value. Entries are gathered separately and moved in only on
// success. Slot names are not checked here; make_pet_view filters what is shown.
bool read_equipped(const Json* value, std::map<std::string, std::string>& out)
{
    if (!value)
        return true;
    if (!value->is_object())
        return false;
    std::map<std::string, std::string> items;
    for (const auto& [slot, id] : value->items()) {
        if (!id.is_string())
            return false;
        items[slot] = id.get<std::string>();
    }
    out = std::move(items);
    return true;
}

} // namespace

// Starts from defaults(), so a key missing from the file keeps its default, while a bad value
// rejects the whole file.
std::optional<PetState> PetState::parse(std::string_view text)
{
    auto root = parse_json_strict(text);
    if (!root)
        return std::nullopt;
    auto view = RecordView::of(*root, kPetKeys);
    if (!view)
        return std::nullopt;
    PetState pet = defaults();
    if (!read_equipped(view->get("equipped"), pet.equipped) || !read_string(view->get("color"), pet.color))
        return std::nullopt;
    return pet;
}

PetState PetState::load(const std::filesystem::path& path)
{
    constexpr std::size_t max_file_bytes = 64 * 1024;
    // Files over 64 KiB or unreadable fall back to defaults() through load_or_keep_aside.
    return load_or_keep_aside<PetState>(path, max_file_bytes, &PetState::parse, defaults());
}

std::string PetState::to_text() const
{
    // std::map iterates in sorted slot order, so the file's equipped keys are written sorted.
    OrderedJson items = OrderedJson::object();
    for (const auto& [slot, id] : equipped)
        items[slot] = id;
    OrderedJson j = OrderedJson::object();
    j["equipped"] = std::move(items);
    j["color"] = color;
    return dump_pretty(j);
}

void PetState::save(const std::filesystem::path& path) const
{
    // The state in memory stays right and the next change writes it again;
    // a failed write leaves the old file whole.
    (void)write_file_atomic(path, to_text());
}

// The colour changes only after it is found in kPetColors, so an error leaves the colour as it
// was.
std::expected<void, std::string> PetState::set_color(std::string_view name)
{
    if (!one_of(kPetColors, name))
        return std::unexpected(std::string(localize("Böyle bir renk yok", "No such color")));
    color = std::string(name);
    return {};
}

std::span<const ItemDef> item_catalog()
{
    return kCatalog;
}

const ItemDef* find_item(std::string_view id)
{
    auto it = std::find_if(kCatalog.begin(), kCatalog.end(), [&](const ItemDef& item) { return item.id == id; });
    return it == kCatalog.end() ? nullptr : &*it;
}

// Replaces whatever the item's slot held. level must be at least item->level, so level 0 unlocks
// no catalogue item.
std::expected<void, std::string> find_wearable_item(PetState& pet, std::string_view id, std::uint32_t level)
{
    const ItemDef* item = find_item(id);
    if (!item)
        return std::unexpected(std::string("Böyle bir ürün yok"));
    if (item->level > level)
        return std::unexpected(fill(localize("Bu eşya Seviye {} ile açılır", "This item unlocks at Level {}"),
                                    {std::to_string(item->level)}));
    pet.equipped[std::string(item->slot)] = std::string(item->id);
    return {};
}

OrderedJson to_json(const WardrobeItemView& item)
{
    OrderedJson j = OrderedJson::object();
    j["id"] = item.id;
    j["slot"] = item.slot;
    j["level"] = item.level;
    j["unlocked"] = item.unlocked;
    j["equipped"] = item.equipped;
    return j;
}

OrderedJson to_json(const PetView& view)
{
    OrderedJson equipped = OrderedJson::object();
    for (const auto& [slot, id] : view.equipped)
        equipped[slot] = id;
    OrderedJson items = OrderedJson::array();
    for (const WardrobeItemView& item : view.items)
        items.push_back(to_json(item));
    OrderedJson j = OrderedJson::object();
    j["color"] = view.color;
    j["equipped"] = std::move(equipped);
    j["items"] = std::move(items);
    return j;
}

OrderedJson to_json(const PetStateView& view)
{
    OrderedJson j = OrderedJson::object();
    j["dino"] = to_json(view.dino);
    j["session"] = to_json(view.session);
    j["pet"] = to_json(view.pet);
    j["dinoName"] = view.dinoName;
    return j;
}

// The saved record is not changed here. Saved items that are unknown or above the level are left
// out of equipped, so they show again once the level allows. An item is marked equipped when its
// own slot holds its id.
PetView make_pet_view(const PetState& pet, std::uint32_t level)
{
    PetView view;
    view.color = one_of(kPetColors, pet.color) ? pet.color : "blue";
    for (const auto& [slot, id] : pet.equipped) {
        const ItemDef* item = find_item(id);
        if (item && item->level <= level)
            view.equipped.emplace(slot, id);
    }
    for (const ItemDef& item : kCatalog) {
        auto worn = view.equipped.find(std::string(item.slot));
        view.items.push_back(WardrobeItemView{
            .id = std::string(item.id),
            .slot = std::string(item.slot),
            .level = item.level,
            .unlocked = level >= item.level,
            .equipped = worn != view.equipped.end() && worn->second == item.id,
        });
    }
    return view;
}

PetView pet_view(Core& core)
{
    // The copy releases the pet lock before dino_level is asked.
    PetState pet = core.pet.copy();
    return make_pet_view(pet, core.dino_level());
}

std::expected<void, std::string> equip_item(Core& core, std::string_view id)
{
    // The level is read before the pet lock is taken. The save happens under that lock and the
    // event is emitted after it, so listeners see the saved state.
    std::uint32_t level = core.dino_level();
    {
        auto pet = core.pet.lock();
        auto worn = find_wearable_item(*pet, id, level);
        if (!worn)
            return worn;
        pet->save(core.pet_path);
    }
    emit_pet_changed(core);
    return {};
}

std::expected<void, std::string> unequip_item(Core& core, std::string_view slot)
{
    {
        auto pet = core.pet.lock();
        // The slot is checked under the lock but before any change; erasing an empty slot still
        // succeeds.
        if (!one_of(kPetSlots, slot))
            return std::unexpected(std::string(localize("Böyle bir yuva yok", "No such slot")));
        pet->equipped.erase(std::string(slot));
        pet->save(core.pet_path);
    }
    emit_pet_changed(core);
    return {};
}

std::expected<void, std::string> set_dino_color(Core& core, std::string_view color)
{
    {
        auto pet = core.pet.lock();
        auto set = pet->set_color(color);
        if (!set)
            return set;
        pet->save(core.pet_path);
    }
    emit_pet_changed(core);
    return {};
}

PetStateView get_pet_state(Core& core)
{
    // The snapshot's order: settings, session, statistics; then the pet.
    std::string name = core.settings.with([](const Settings& s) { return s.dinoName; });
    SessionInfo session = core.session.copy();
    auto [total, last_end]
        = core.stats.with([](const Stats& s) { return std::pair{s.total_focus_ms, s.last_session_end_ms}; });
    // Built from values already copied out of their locks, with no lock held.
    DinoView dino = make_dino_view(total, last_end, session, name, core.now_ms());
    PetView pet = pet_view(core);
    return PetStateView{
        .dino = std::move(dino), .session = std::move(session), .pet = std::move(pet), .dinoName = name};
}

} // namespace vx
