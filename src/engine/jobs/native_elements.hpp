#pragma once
// Element access shared by the native containers: indexing (checked in debug builds), raw
// pointers, iteration and spans over the `Length()` elements at `data_`.
#include <cassert>
#include <cstddef>
#include <span>

namespace engine {

template <typename Container, typename T>
class NativeElements {
public:
    T& operator[](int i) {
        assert(i >= 0 && i < Count());
        return Data()[i];
    }
    const T& operator[](int i) const {
        assert(i >= 0 && i < Count());
        return Data()[i];
    }
    T* data() { return Data(); }
    const T* data() const { return Data(); }
    T* begin() { return Data(); }
    T* end() { return Data() + Count(); }
    const T* begin() const { return Data(); }
    const T* end() const { return Data() + Count(); }
    std::span<T> AsSpan() { return {Data(), static_cast<std::size_t>(Count())}; }
    std::span<const T> AsReadOnly() const { return {Data(), static_cast<std::size_t>(Count())}; }

private:
    T* Data() const { return static_cast<const Container*>(this)->data_; }
    int Count() const { return static_cast<const Container*>(this)->length_; }
};

}  // namespace engine
