#pragma once
// Building the program's state at start: files, shared records, Core, and
// the resume of a session that a previous run left unfinished.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/pet_progress.h"
#include "core/services.h"

namespace vx {

struct Core;

struct StartupInputs {
    std::filesystem::path data_dir;
    Services services;
    std::string exe_path; // the running executable; empty when unknown
    std::uint32_t pid = 0;
    // The domains of the program's block found in the hosts file; none when
    // the hosts file could not be read.
    std::optional<std::vector<std::string>> hosts_block;
};

struct StartedCore {
    std::shared_ptr<Core> core;
    // The pet's progress from recording a session that a crashed run left
    // behind after its end; the caller announces it once the page listens.
    RecordOutcome recovered;
};

// Loads the files, makes the bridge token when there is none, builds Core,
// writes this run's session marker and resumes an unfinished session (or
// records one whose end has passed). The extension folders are left to the
// caller, which brings them up to date off the main loop.
// Fails only when the random source does.
std::expected<StartedCore, std::string> start_core(StartupInputs inputs);

} // namespace vx
