#pragma once
// One detail layer's readback for one tile. The detail scatter fills it in; the spawn processor
// only cancels, polls and disposes holders.
namespace rivlo {

class DetailJobHolder {
public:
    virtual ~DetailJobHolder() = default;
    bool canceled = false;
    // The readback arrived (and, when not canceled, the layer is written).
    virtual bool IsDone() const { return true; }
    // Frees what the holder still owns; safe to call twice.
    virtual void Dispose() {}
};

}  // namespace rivlo
