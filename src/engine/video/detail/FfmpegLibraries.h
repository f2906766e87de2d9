#pragma once
#include <string>

namespace Engine::VideoDetail {

// FFmpeg's libraries are opened when the first film is, not when the app starts: with what they
// pull in they are about a hundred shared objects, some 50 ms of start-up and 28 MB of memory that
// the first frame does not need. The module's calls go through forwarders to the opened libraries
// (FfmpegLibraries.cpp). False, with the reason, when they cannot be opened; then every call
// fails as an FFmpeg call would.
bool OpenFfmpegLibraries(std::string& error);

}  // namespace Engine::VideoDetail
