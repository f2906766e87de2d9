/*
 * Supplies the video tests with input files and a brightness measure. Fixtures are read from a
 * folder named by a macro, while damaged variants are written to a scratch folder private to the
 * process, so the fixtures stay untouched.
 */
#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/video/VideoTypes.h"

namespace VideoFixtures {

inline std::filesystem::path Dir() { return KIV_VIDEO_FIXTURES; }
inline std::filesystem::path Get(const std::string& name) { return Dir() / name; }

// A scratch folder of its own per test program, emptied on first use.
inline std::filesystem::path Scratch() {
  // The static is initialised once per process, on the first call. The process id keeps programs
  // running side by side apart.
  static std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("kiv_video_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// The first `fraction` of a fixture's bytes, as a file of its own.
inline std::filesystem::path Truncated(const std::string& name, double fraction) {
  std::ifstream in(Get(name), std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Rounds down to whole bytes. The fraction should lie between 0 and 1, since a larger one would
  // pad the file with zeros.
  bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * fraction));
  auto out = Scratch() / ("cut_" + std::to_string(static_cast<int>(fraction * 100)) + "_" + name);
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is returned.
  std::ofstream(out, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out;
}

inline std::filesystem::path Garbage() {
  auto out = Scratch() / "garbage.mp4";
  std::ofstream f(out, std::ios::binary);
  // A fixed formula gives the same bytes on every run: 13, then 252, and so on.
  for (int i = 0; i < 4096; ++i) f.put(static_cast<char>((i * 7919 + 13) & 0xff));
  return out;
}

// Mean brightness of a picture, 0…255.
inline double Brightness(const Engine::VideoFrame& f) {
  // Avoids dividing by zero below.
  if (f.pixels.empty()) return 0;
  double sum = 0;
  // Steps over RGBA pixels and leaves out alpha, so pure red averages 85.
  for (std::size_t i = 0; i < f.pixels.size(); i += 4) sum += f.pixels[i] + f.pixels[i + 1] + f.pixels[i + 2];
  return sum / (3.0 * static_cast<double>(f.pixels.size() / 4));
}

}  // namespace VideoFixtures
