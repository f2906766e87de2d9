/*
 * Fixes the folder first, then calls CreateFile from the constructor body, where virtual calls
 * already reach this class's overrides.
 */
#include "logging/DefaultFileWriter.h"

namespace KivUtils::Common::Logging {

DefaultFileWriter::DefaultFileWriter() : LogFileWriter("GENERAL"), _FolderPath(GetDefaultLogFolder()) { CreateFile(); }

}  // namespace KivUtils::Common::Logging
