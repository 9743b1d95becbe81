/*
 * Gives each audio event kind its fixed text name, as a string literal the caller need not free.
 */
#include "engine/audio/audio_event_log.hpp"

namespace engine {

const char* AudioEventKindName(AudioEventKind kind) {
    switch (kind) {
        case AudioEventKind::Play: return "Play";
        case AudioEventKind::PlayScheduled: return "PlayScheduled";
        case AudioEventKind::PlayOneShot: return "PlayOneShot";
        case AudioEventKind::Pause: return "Pause";
        case AudioEventKind::UnPause: return "UnPause";
        case AudioEventKind::Stop: return "Stop";
    }
    // Reached only by a value outside the enum, such as a bad cast.
    return "?";
}

}  // namespace engine
