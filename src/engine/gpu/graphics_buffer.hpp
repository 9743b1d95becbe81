#pragma once
// A structured GPU buffer: `count` elements of `stride` bytes, zero-filled at creation.
// Typed access reinterprets the bytes as trivially copyable elements of the same stride.
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class GraphicsBuffer {
public:
    GraphicsBuffer(int count, int stride, std::string name = {});
    GraphicsBuffer(const GraphicsBuffer&) = delete;
    GraphicsBuffer& operator=(const GraphicsBuffer&) = delete;

    int Count() const { return count_; }
    int Stride() const { return stride_; }
    std::size_t ByteSize() const { return bytes_.size(); }
    const std::string& Name() const { return name_; }

    std::span<const std::byte> Bytes() const { return bytes_; }
    std::span<std::byte> Bytes() { return bytes_; }

    // Copies elements in from index `first`; false (unchanged) when T's size is not the
    // stride or the elements run past the end.
    template <class T>
    bool SetData(std::span<const T> data, int first = 0) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (static_cast<int>(sizeof(T)) != stride_ || first < 0 ||
            static_cast<std::size_t>(first) + data.size() > static_cast<std::size_t>(count_))
            return false;
        if (!data.empty()) std::memcpy(bytes_.data() + static_cast<std::size_t>(first) * stride_, data.data(), data.size_bytes());
        return true;
    }
    template <class T>
    bool GetData(std::span<T> out, int first = 0) const {
        static_assert(std::is_trivially_copyable_v<T>);
        if (static_cast<int>(sizeof(T)) != stride_ || first < 0 ||
            static_cast<std::size_t>(first) + out.size() > static_cast<std::size_t>(count_))
            return false;
        if (!out.empty()) std::memcpy(out.data(), bytes_.data() + static_cast<std::size_t>(first) * stride_, out.size_bytes());
        return true;
    }
    // Element i; T must match the stride, the caller keeps i in range.
    template <class T>
    T Get(int i) const {
        T v;
        std::memcpy(&v, bytes_.data() + static_cast<std::size_t>(i) * stride_, sizeof(T));
        return v;
    }
    template <class T>
    void Set(int i, const T& v) {
        std::memcpy(bytes_.data() + static_cast<std::size_t>(i) * stride_, &v, sizeof(T));
    }

private:
    int count_;
    int stride_;
    std::string name_;
    std::vector<std::byte> bytes_;
};

}  // namespace engine
