/*
 * Passes float frames from one writing thread to one reading thread through a fixed buffer. Two
 * counters carry all the coordination: the writer advances one after copying in, the reader the
 * other after copying out. They count frames since the last clear and are reduced to a buffer
 * position only when copying, so their difference is the fill level.
 */
#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <vector>

namespace Engine::AudioDetail {

// Single-producer, single-consumer ring of interleaved float frames. One thread writes, one
// reads, without locks; Clear needs both sides idle (callers hold the mixer lock and are the
// only producer).
class AudioRing {
 public:
  void Allocate(std::size_t frames, int channels) {
    channels_ = channels;
    capacity_ = frames;
    data_.assign(frames * static_cast<std::size_t>(channels), 0.0f);
    Clear();
  }
  int Channels() const { return channels_; }
  std::size_t Capacity() const { return capacity_; }
  std::size_t Readable() const { return write_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire); }
  std::size_t Writable() const { return capacity_ - Readable(); }

  std::size_t Write(const float* in, std::size_t frames) {
    const std::size_t w = write_.load(std::memory_order_relaxed);
    const std::size_t r = read_.load(std::memory_order_acquire);
    // A full ring shortens the write, even to 0, instead of overwriting unread frames; the caller
    // must check the returned count.
    frames = std::min(frames, capacity_ - (w - r));
    copyIn(in, w, frames);
    // Release ordering publishes the samples before the new count, so a reader that acquires this
    // counter sees them complete.
    write_.store(w + frames, std::memory_order_release);
    return frames;
  }

  std::size_t Read(float* out, std::size_t frames) {
    const std::size_t r = read_.load(std::memory_order_relaxed);
    const std::size_t w = write_.load(std::memory_order_acquire);
    frames = std::min(frames, w - r);
    copyOut(out, r, frames);
    // Advancing the counter gives the space back to the writer, so it must come after the copy
    // out.
    read_.store(r + frames, std::memory_order_release);
    return frames;
  }

  void Clear() {
    write_.store(0, std::memory_order_release);
    read_.store(0, std::memory_order_release);
  }

 private:
  // The ring holds `frames` frames from counter `at` in at most two runs.
  struct Runs {
    std::size_t start, first, second;
  };
  // With capacity 8, at = 14 and 5 frames: start is 6, first is 2 (slots 6 and 7) and second is 3
  // (slots 0 to 2).
  Runs runs(std::size_t at, std::size_t frames) const {
    const std::size_t start = at % capacity_;
    const std::size_t first = std::min(frames, capacity_ - start);
    return {start, first, frames - first};
  }
  void copyIn(const float* in, std::size_t at, std::size_t frames) {
    // Also keeps a ring that was never allocated from reaching the modulo by a zero capacity.
    if (frames == 0) return;
    const std::size_t ch = static_cast<std::size_t>(channels_);
    Runs r = runs(at, frames);
    std::memcpy(data_.data() + r.start * ch, in, r.first * ch * sizeof(float));
    std::memcpy(data_.data(), in + r.first * ch, r.second * ch * sizeof(float));
  }
  void copyOut(float* out, std::size_t at, std::size_t frames) const {
    if (frames == 0) return;
    const std::size_t ch = static_cast<std::size_t>(channels_);
    Runs r = runs(at, frames);
    std::memcpy(out, data_.data() + r.start * ch, r.first * ch * sizeof(float));
    std::memcpy(out + r.first * ch, data_.data(), r.second * ch * sizeof(float));
  }

  std::vector<float> data_;
  std::size_t capacity_ = 0;
  int channels_ = 2;
  std::atomic<std::size_t> write_{0};
  std::atomic<std::size_t> read_{0};
};

}  // namespace Engine::AudioDetail
