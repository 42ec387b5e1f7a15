#include "shell/companion_sync.h"

namespace vx {

void CompanionSyncs::request(std::optional<bool> main_focused)
{
    const std::uint64_t number = ++newest_;
    hooks_.start_thread([this, number, main_focused] {
        CompanionSettings settings = hooks_.read_settings();
        hooks_.post_to_main([this, number, settings, main_focused] {
            // A later request has its own post coming, with the windows
            // and settings read afresh.
            if (number != newest_)
                return;
            hooks_.sync_windows(settings, main_focused);
        });
    });
}

} // namespace vx
