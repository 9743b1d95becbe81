#pragma once
// An OpenGL ES 3 context without a window or display: Mesa's surfaceless EGL platform (a
// device's display as the fallback), made current with no surface, so drawing goes to
// framebuffer objects only.
#include <memory>
#include <string>

namespace engine {

class EglContext {
public:
    // Null with the reason in `error` when no EGL display or GLES 3 context can be had.
    static std::unique_ptr<EglContext> Create(std::string& error);
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    bool MakeCurrent();

private:
    EglContext() = default;
    struct Handles;
    std::unique_ptr<Handles> handles_;
};

}  // namespace engine
