// Writes the demo's generated sounds as mono 16-bit WAV files:
//   generate_media [output-directory]          (default: assets/audio)
//   generate_media --check [directory]         exit 1 unless the files there are what this
//                                              program makes (to the last bit of rounding)
// Each file is written beside its final name and renamed into place, so an interrupted run
// never leaves a half-written clip. The output is the same on every run.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "demo_media.hpp"
#include "generator_options.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_clip_file.hpp"
#include "engine/audio/wav_format.hpp"

namespace {

std::shared_ptr<engine::AudioClip> MakeClip(const media::MediaFile& file) {
    auto clip = engine::AudioClip::Create(file.name, static_cast<int>(file.samples.size()), 1, media::kSampleRate);
    if (clip && clip->SetData(file.samples)) return clip;
    return nullptr;
}

// Writes one file; returns an empty string or the problem.
std::string WriteClip(const std::filesystem::path& dir, const media::MediaFile& file) {
    auto clip = MakeClip(file);
    if (!clip) return file.name + ": cannot make a clip of " + std::to_string(file.samples.size()) + " samples";
    const std::filesystem::path target = dir / (file.name + ".wav");
    const std::filesystem::path partial = dir / (file.name + ".wav.partial");
    if (std::string error = engine::WriteWavFile(partial.string(), *clip, engine::WavSampleFormat::Pcm16); !error.empty()) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return error;
    }
    std::error_code ec;
    std::filesystem::rename(partial, target, ec);
    if (ec) return target.string() + ": cannot move the new file into place (" + ec.message() + ")";
    return {};
}

// Compares one stored file with what the recipe makes now; returns an empty string or the
// difference. Identical bytes pass; otherwise every sample may differ by one step of 16-bit
// rounding (another machine's maths library), and nothing more.
std::string CheckClip(const std::filesystem::path& dir, const media::MediaFile& file) {
    const std::filesystem::path path = dir / (file.name + ".wav");
    std::ifstream in(path, std::ios::binary);
    if (!in) return path.string() + ": missing (run generate_media to make it)";
    const std::vector<std::uint8_t> stored{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto clip = MakeClip(file);
    if (!clip) return file.name + ": cannot make the clip";
    const std::vector<std::uint8_t> made = engine::EncodeWav(*clip, false);
    if (stored == made) return {};
    engine::AudioClipLoadResult a = engine::DecodeAudioClip(stored, path.string(), file.name);
    engine::AudioClipLoadResult b = engine::DecodeAudioClip(made, "generated " + file.name, file.name);
    if (!a) return a.error;
    if (!b) return b.error;
    if (a.clip->Samples() != b.clip->Samples() || a.clip->Channels() != b.clip->Channels() ||
        a.clip->Frequency() != b.clip->Frequency())
        return path.string() + ": length or format differs from the generator's (run generate_media)";
    for (int i = 0; i < a.clip->Samples(); ++i)
        if (std::fabs(a.clip->Sample(i, 0) - b.clip->Sample(i, 0)) > 1.5f / 32768)
            return path.string() + ": sample " + std::to_string(i) + " differs from the generator's (run generate_media)";
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    const char* program = argc > 0 ? argv[0] : "generate_media";
    int exitCode = 0;
    const auto options = media::ParseGeneratorOptions(argc, argv, "assets/audio", exitCode);
    if (!options) return exitCode;
    const std::filesystem::path& dir = options->dir;
    if (options->check) return media::CheckAll(program, dir, media::AllMedia(), CheckClip);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "%s: %s: cannot create the directory (%s)\n", program, dir.string().c_str(), ec.message().c_str());
        return 1;
    }
    for (const media::MediaFile& file : media::AllMedia()) {
        if (std::string error = WriteClip(dir, file); !error.empty()) {
            std::fprintf(stderr, "%s: %s\n", program, error.c_str());
            return 1;
        }
        std::printf("%s  %.2f s%s\n", (dir / (file.name + ".wav")).string().c_str(),
                    static_cast<double>(file.samples.size()) / media::kSampleRate, file.loops ? "  loop" : "");
    }
    return 0;
}
