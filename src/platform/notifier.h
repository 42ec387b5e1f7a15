#pragma once

#include <string>

namespace vx {

// Desktop notifications. Showing one may fail; failures are dropped.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void show(const std::string& title, const std::string& body) = 0;
};

} // namespace vx
