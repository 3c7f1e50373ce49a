// SPDX-License-Identifier: MIT
// Fuzzes the simulator's EEPROM file loader: arbitrary bytes in the file the
// DS1620 model keeps its nonvolatile memory in.
//
// The bytes are written to a file in a private temporary directory and read
// with LoadEepromFile, the way the simulated chip reads it at start. Checked:
//   - the loader agrees with the pure parser: a file is found exactly when it
//     parses, a foreign file or one that cannot be told from a foreign one
//     is never to be overwritten, a refused file
//     always comes with a one-line reason;
//   - accepted contents lie in the chip's ranges (9-bit TH and TL, two
//     configuration bits), and writing them back out gives a file that reads
//     back as the same contents.
// Input: if byte 0 is odd, a final "crc32 " line is rewritten with the right
// checksum of the bytes before it, so that the fuzzer gets past the checksum
// and into the fields; the rest is the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sim/eeprom_file.h"
#include "simport/eeprom_file_read.h"

namespace {

using Status = sim::EepromParseResult::Status;

std::string g_path;

[[noreturn]] void Fail(const char* what, std::string_view bytes) {
  std::fprintf(stderr, "EEPROM loader: %s (%zu bytes)\n", what, bytes.size());
  std::abort();
}

void WriteFile(const std::string& bytes) {
  FILE* f = std::fopen(g_path.c_str(), "wb");
  if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
      std::fclose(f) != 0) {
    std::perror(g_path.c_str());
    std::abort();
  }
}

void RemoveDir() {
  unlink(g_path.c_str());
  rmdir(g_path.substr(0, g_path.rfind('/')).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A memory file system when there is one: one file write per input.
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  if (tmp == nullptr && access("/dev/shm", W_OK) == 0) base = "/dev/shm";
  std::string dir = base + "/eeprom-fuzz.XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  g_path = dir + "/ds1620.eeprom";
  std::atexit(RemoveDir);
  // The CRC every reader of the file must agree on: the standard check value.
  if (sim::Crc32("123456789") != 0xCBF43926u) Fail("CRC-32 is not the IEEE one", "123456789");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) {
    const std::size_t line = bytes.rfind("crc32 ");
    if (line != std::string::npos && (line == 0 || bytes[line - 1] == '\n')) {
      char crc[16];
      std::snprintf(crc, sizeof crc, "%08x\n",
                    static_cast<unsigned>(sim::Crc32(std::string_view(bytes).substr(0, line))));
      bytes = bytes.substr(0, line + 6) + crc;
    }
  }

  const sim::EepromParseResult parsed = sim::ParseEepromFile(bytes);
  WriteFile(bytes);
  const simport::EepromLoad load = simport::LoadEepromFile(g_path);

  if (load.found != (parsed.status == Status::kOk)) Fail("loader and parser disagree", bytes);
  const bool replaceable = parsed.status == Status::kOk || parsed.status == Status::kBroken;
  if (load.writable != replaceable) Fail("foreign or doubtful file writable", bytes);
  if (parsed.status != Status::kOk) {
    if (parsed.error.empty() || load.problem.empty()) Fail("refused without a reason", bytes);
    if (load.problem.find('\n') != std::string::npos) Fail("reason longer than a line", bytes);
    return 0;
  }
  const sim::EepromContents& c = parsed.contents;
  if (!(load.contents == c)) Fail("loader read other contents", bytes);
  if (c.th < -256 || c.th > 255 || c.tl < -256 || c.tl > 255 || c.config_bits > 3) {
    Fail("contents out of the chip's ranges", bytes);
  }
  const sim::EepromParseResult again = sim::ParseEepromFile(sim::FormatEepromFile(c));
  if (again.status != Status::kOk || !(again.contents == c)) Fail("no round trip", bytes);
  return 0;
}
