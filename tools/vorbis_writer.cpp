/*
 * Encodes a whole sound to Ogg Vorbis in memory, then hands the finished bytes to a single file
 * write. Samples enter libvorbis in chunks, the blocks it yields become packets, and the Ogg
 * stream groups those into pages that are appended to one string. The three header packets must go
 * in before any audio, and a zero-length write must close the sound.
 */
#include "tools/vorbis_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

// libvorbis's encoder state, released in one place whatever path the encoding leaves by.
struct Encoder {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;
  // Set right after each init call, so an early return clears only what was set up; info and
  // comment need no flag because the constructor initialises them.
  bool haveDsp = false, haveBlock = false, haveStream = false;
  Encoder() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~Encoder() {
    // Reverse order of setup: the block refers to the dsp state, and that refers to info.
    if (haveStream) ogg_stream_clear(&stream);
    if (haveBlock) vorbis_block_clear(&block);
    if (haveDsp) vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
};

// Copies the page at once, because its pointers lead into stream memory that later stream calls
// reuse.
void Append(std::string& out, const ogg_page& page) {
  out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
  out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

}  // namespace

bool WriteVorbisFile(const std::string& path, const eng::WavData& data, float quality, uint32_t serial,
                     std::string& error) {
  if ((data.channels != 1 && data.channels != 2) || data.sampleRate <= 0) {
    error = "only mono and stereo sounds can be encoded";
    return false;
  }
  Encoder e;
  if (vorbis_encode_init_vbr(&e.info, data.channels, data.sampleRate, std::clamp(quality, -0.1f, 1.f)) != 0) {
    error = "the encoder refused " + std::to_string(data.channels) + " channels at " +
            std::to_string(data.sampleRate) + " Hz";
    return false;
  }
  vorbis_analysis_init(&e.dsp, &e.info);
  e.haveDsp = true;
  vorbis_block_init(&e.dsp, &e.block);
  e.haveBlock = true;
  ogg_stream_init(&e.stream, static_cast<int>(serial));
  e.haveStream = true;

  std::string bytes;
  ogg_packet id, comments, codebooks;
  vorbis_analysis_headerout(&e.dsp, &e.comment, &id, &comments, &codebooks);
  ogg_stream_packetin(&e.stream, &id);
  ogg_stream_packetin(&e.stream, &comments);
  ogg_stream_packetin(&e.stream, &codebooks);
  ogg_page page;
  // The headers end a page of their own, so the audio starts on a fresh page.
  while (ogg_stream_flush(&e.stream, &page) != 0) Append(bytes, page);

  const size_t channels = static_cast<size_t>(data.channels);
  // Counts whole frames, so a leftover sample of an incomplete stereo frame is dropped.
  const size_t frames = data.samples.size() / channels;
  constexpr size_t kChunk = 4096;
  ogg_packet packet;
  // 10000 frames go in as 4096, 4096, 1808 and then 0; an empty sound goes straight to 0.
  for (size_t at = 0;; at += kChunk) {
    const size_t n = at < frames ? std::min(kChunk, frames - at) : 0;
    if (n > 0) {
      float** in = vorbis_analysis_buffer(&e.dsp, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i)
        for (size_t c = 0; c < channels; ++c) {
          const float s = data.samples[(at + i) * channels + c];
          // NaN would pass through the clamp, so non-finite samples become silence.
          in[c][i] = std::isfinite(s) ? std::clamp(s, -1.f, 1.f) : 0.f;
        }
    }
    vorbis_analysis_wrote(&e.dsp, static_cast<int>(n));  // 0: the end of the sound
    // One chunk may yield several blocks or none, so drain until libvorbis wants more input.
    while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
      vorbis_analysis(&e.block, nullptr);
      vorbis_bitrate_addblock(&e.block);
      while (vorbis_bitrate_flushpacket(&e.dsp, &packet) == 1) {
        ogg_stream_packetin(&e.stream, &packet);
        while (ogg_stream_pageout(&e.stream, &page) != 0) Append(bytes, page);
      }
    }
    if (n == 0) break;
  }
  while (ogg_stream_flush(&e.stream, &page) != 0) Append(bytes, page);

  return eng::WriteFileAtomically(
      path, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, error);
}

}  // namespace tools
