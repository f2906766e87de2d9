/*
 * Maps each VideoError to a fixed text for the log.
 */
#include "engine/video/VideoTypes.h"

namespace Engine {

const char* VideoErrorName(VideoError error) {
  switch (error) {
    case VideoError::None: return "NONE";
    case VideoError::InvalidPath: return "INVALID_PATH";
    case VideoError::FileNotFound: return "FILE_NOT_FOUND";
    case VideoError::CannotOpen: return "CANNOT_OPEN";
    case VideoError::NoVideoStream: return "NO_VIDEO_STREAM";
    case VideoError::UnsupportedCodec: return "UNSUPPORTED_CODEC";
    case VideoError::Truncated: return "TRUNCATED";
    case VideoError::DecodeFailed: return "DECODE_FAILED";
  }
  // Reached by a value outside the enum. With no default label above, compilers can warn about an
  // enumerator that lacks a name.
  return "UNKNOWN";
}

}  // namespace Engine
