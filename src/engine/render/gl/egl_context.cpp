#include "engine/render/gl/egl_context.hpp"

#if RIVLO_HAVE_GLES
#include <EGL/egl.h>
#include <EGL/eglext.h>
#endif

namespace engine {

#if RIVLO_HAVE_GLES

struct EglContext::Handles {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};

namespace {

// The result is already initialised. A display that is found but fails to initialise counts as
// absent, so the next choice is tried.
EGLDisplay OpenDisplay() {
    // Surfaceless first: it needs neither a display server nor a device node.
    if (EGLDisplay d = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr))
        return d;
    if (EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY); d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr))
        return d;
    return EGL_NO_DISPLAY;
}

}  // namespace

std::unique_ptr<EglContext> EglContext::Create(std::string& error) {
    // Displays are shared by the whole process; they are initialised once and never terminated,
    // so one renderer going away leaves the others working.
    static const EGLDisplay display = OpenDisplay();
    if (display == EGL_NO_DISPLAY) {
        error = "no EGL display (the surfaceless platform and the default display both failed)";
        return nullptr;
    }
    // The bound API decides what kind of context eglCreateContext makes, so this has to come
    // first. It is per-thread state in EGL, hence the call on each creation.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        error = "EGL cannot bind the OpenGL ES API";
        return nullptr;
    }
    // Pbuffer configurations: eglChooseConfig asks for window ones unless told otherwise.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The call can succeed and still match nothing, so the count is tested too.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
        error = "EGL has no OpenGL ES 3 configuration";
        return nullptr;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        error = "EGL cannot create an OpenGL ES 3.0 context";
        return nullptr;
    }
    // From here the object owns the context: if making it current fails below, the destructor
    // destroys it. The constructor is private, which rules out make_unique.
    std::unique_ptr<EglContext> result(new EglContext());
    result->handles_ = std::make_unique<Handles>();
    result->handles_->display = display;
    result->handles_->context = context;
    if (!result->MakeCurrent()) {
        error = "EGL cannot make a context current without a surface";
        return nullptr;
    }
    return result;
}

EglContext::~EglContext() {
    // Null only when Create did not get as far as storing the handles.
    if (!handles_) return;
    // EGL keeps a destroyed context alive while it is current, so it is released from this thread
    // first.
    if (eglGetCurrentContext() == handles_->context)
        eglMakeCurrent(handles_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(handles_->display, handles_->context);
}

bool EglContext::MakeCurrent() {
    // Skips the switch when this thread already has the context; callers can therefore call it
    // before each batch of GL work.
    if (eglGetCurrentContext() == handles_->context) return true;
    return eglMakeCurrent(handles_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, handles_->context) == EGL_TRUE;
}

#else

// The unique_ptr member needs a complete type to be destroyed, even though nothing is ever stored
// in it here.
struct EglContext::Handles {};

std::unique_ptr<EglContext> EglContext::Create(std::string& error) {
    error = "this build has no OpenGL ES (EGL and GLES were not found at configure time)";
    return nullptr;
}

EglContext::~EglContext() = default;

// Only there to satisfy the class; Create hands out no object to call it on.
bool EglContext::MakeCurrent() { return false; }

#endif

}  // namespace engine
