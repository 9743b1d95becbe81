#pragma once
// The named quality levels of the game ("Low", "Medium", "High" by default) and the current
// one. Back ends read `current()` and listen for changes to apply real settings.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class QualityLevels {
public:
    QualityLevels(std::vector<std::string> names, int initial)
        : names_(names.empty() ? std::vector<std::string>{"Default"} : std::move(names)) {
        current_ = Clamp(initial);
    }

    const std::vector<std::string>& names() const { return names_; }
    int count() const { return static_cast<int>(names_.size()); }
    int current() const { return current_; }
    const std::string& currentName() const { return names_[static_cast<std::size_t>(current_)]; }
    // Out-of-range levels are clamped to the nearest one.
    void Set(int level) {
        int l = Clamp(level);
        if (l == current_) return;
        current_ = l;
        if (onChanged) onChanged(current_);
    }

    std::function<void(int)> onChanged;

private:
    int Clamp(int l) const { return l < 0 ? 0 : (l >= count() ? count() - 1 : l); }
    std::vector<std::string> names_;
    int current_ = 0;
};

}  // namespace engine
