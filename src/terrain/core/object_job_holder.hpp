#pragma once
// One object stamp's readbacks for one tile. The object scatter fills it in; the spawn
// processor only cancels, polls and disposes holders.
namespace rivlo {

class ObjectJobHolder {
public:
    virtual ~ObjectJobHolder() = default;
    bool canceled = false;
    // All three readbacks arrived.
    virtual bool IsDone() const { return true; }
    // Frees what the holder still owns; safe to call twice.
    virtual void Dispose() {}
};

}  // namespace rivlo
