#pragma once
// Ogg Vorbis files from float samples, for the build-time sound tool (the game only decodes).
#include <cstdint>
#include <string>

#include "engine/audio/wav.h"

namespace tools {

// Encodes interleaved samples in [-1, 1] (mono or stereo) at a variable bit rate of `quality`
// (libvorbis's scale, -0.1 smallest .. 1 best) into one logical stream numbered `serial`. The
// same samples, quality and serial always give the same bytes. Written as eng::WriteFileAtomically
// writes. On failure returns false and sets `error`.
bool WriteVorbisFile(const std::string& path, const eng::WavData& data, float quality, uint32_t serial,
                     std::string& error);

}  // namespace tools
