// SPDX-License-Identifier: MIT
// A file written whole or not at all, by path (the snapshot): the path is
// held (held_path.h), the directory locked, the temporary files a killed run
// left there removed, and the file replaced (file_service.h) with a new
// file's mode, 0666 less the user's umask.
#pragma once

#include <string>
#include <string_view>

#include "files/file_service.h"

namespace files {

// "" on success, else why not (the file is then as it was): a path that is
// neither missing nor a regular file is refused as CheckReplaceable says.
std::string ReplaceFile(const std::string& path, std::string_view bytes,
                        FileService& service = System());

}  // namespace files
