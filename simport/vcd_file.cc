// SPDX-License-Identifier: MIT
#include "simport/vcd_file.h"

#include <unistd.h>

#include <utility>

#include "files/output_file.h"
#include "files/write_all.h"

namespace simport {

VcdFile::VcdFile(std::string path) : path_(std::move(path)) {
  files::OpenedFile file = files::OpenRegularFileForWriting(path_);
  fd_ = file.fd;
  // A failed open still leaves a usable object: the message waits for TakeMessages, and Write just
  // returns false.
  if (fd_ < 0) messages_.push_back("LPTSIM_TRACE=" + path_ + ": " + file.error + "; no waveform");
}

VcdFile::~VcdFile() {
  if (fd_ >= 0) close(fd_);
}

bool VcdFile::Write(std::string_view bytes) {
  if (fd_ < 0) return false;
  const std::string why = files::WriteAll(fd_, bytes);
  if (why.empty()) return true;
  messages_.push_back("LPTSIM_TRACE=" + path_ + ": cannot write: " + why +
                      "; the waveform stops here");
  close(fd_);
  // Marks the file closed, so later writes fail without a second message and the destructor does
  // not close the descriptor again.
  fd_ = -1;
  return false;
}

std::vector<std::string> VcdFile::TakeMessages() {
  std::vector<std::string> out;
  // The swap empties messages_, so each message is handed out once.
  out.swap(messages_);
  return out;
}

}  // namespace simport
