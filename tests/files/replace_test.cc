// SPDX-License-Identifier: MIT
// The one atomic replacement, with each of its steps failing in turn
// through the service's seam (the real service, one step made to fail as
// the world would make it): the file keeps its old bytes, no temporary file
// is left, and the failed step and its reason come back.
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "files/file_service.h"
#include "files/replace_file.h"
#include "tests/support/temp_dir.h"

namespace {

using files::Replacement;

class FailingFiles : public files::FileService {
 public:
  explicit FailingFiles(Replacement::Step step) : step_(step) {}

  int MakeTemporary(int dir_fd, const std::string& target_name, std::string* name) override {
    if (step_ == Replacement::Step::kTemporary) {
      errno = ENOSPC;
      return -1;
    }
    return FileService::MakeTemporary(dir_fd, target_name, name);
  }
  std::string WriteAll(int fd, std::string_view bytes) override {
    if (step_ == Replacement::Step::kWrite) {
      errno = EIO;
      return "Input/output error";
    }
    return FileService::WriteAll(fd, bytes);
  }
  int RenameAt(int dir_fd, const std::string& from, const std::string& to) override {
    if (step_ == Replacement::Step::kRename) {
      errno = EXDEV;
      return -1;
    }
    return FileService::RenameAt(dir_fd, from, to);
  }

 private:
  Replacement::Step step_;
};

TEST(Replace, AFailedStepLeavesTheOldFileAndNoTemporary) {
  struct Row {
    Replacement::Step step;
    int error;
    const char* said;  // what the snapshot's replacement says
  };
  const Row rows[] = {
      {Replacement::Step::kTemporary, ENOSPC, "no temporary file in "},
      {Replacement::Step::kWrite, EIO, "Input/output error"},
      {Replacement::Step::kRename, EXDEV, "Invalid cross-device link"},
      {Replacement::Step::kDone, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.step));
    testsupport::TempDir dir;
    const std::string path = dir.File("out");
    ASSERT_TRUE(testsupport::WriteFileWhole(path, "old"));
    FailingFiles failing(row.step);
    const files::HeldPath place = failing.Hold(path, false);
    ASSERT_GE(place.dir.fd(), 0) << place.error;
    const Replacement r = failing.Replace(place, "new", std::nullopt, 0600);
    EXPECT_EQ(r.step, row.step);
    EXPECT_EQ(r.error, row.error);
    EXPECT_EQ(testsupport::ReadFile(path), row.error == 0 ? "new" : "old");
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      (void)e;
      ++entries;
    }
    EXPECT_EQ(entries, 1) << "a temporary file was left";
    // The same through the replacement by path, which says why.
    ASSERT_TRUE(testsupport::WriteFileWhole(path, "old"));
    const std::string why = files::ReplaceFile(path, "new", failing);
    if (row.error == 0) {
      EXPECT_EQ(why, "");
    } else {
      EXPECT_EQ(why.find(row.said), 0u) << why;
    }
  }
}

}  // namespace
