// SPDX-License-Identifier: MIT
// Fuzzes the command-line port selection in-process: PortSelect on a
// recording port backend, with exit() turned into a jump back here (the link
// wraps exit, see fuzz/CMakeLists.txt) and standard output caught in a memory
// file. Each outcome is checked against the selection rules computed here
// from the raw argument bytes: the message, the exit status, the port
// chosen, and that a failure leaves the port untouched.
//
// Input: byte 0 is the BIOS table (bit n-1 set: LPT n present); the rest,
// split at zero bytes, are argv[1..] (none when the rest is empty).
#include <setjmp.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/conventional_bases.h"
#include "fuzz/fuzzer_alarm.h"
#include "host/clock.h"
#include "port/backend_select.h"
#include "port/contract/port_backend.h"
#include "port/lpt.h"

namespace {

using board::kConventionalBases;

struct Record {
  std::vector<int> opened;
  std::vector<std::pair<int, std::uint8_t>> writes;
  int reads = 0;
  std::uint8_t control = 0;
};

class RecordingPort : public lpt::PortBackend {
 public:
  RecordingPort(unsigned present, Record* record) : present_(present), record_(record) {}
  std::uint16_t Open(int n) override {
    record_->opened.push_back(n);
    if (n < 1 || n > 4) std::abort();  // PrinterPortBase must filter these
    return (present_ >> (n - 1)) & 1u ? kConventionalBases[n - 1] : 0;
  }
  std::uint8_t Read(int reg) override {
    ++record_->reads;
    return reg == lpt::kControlRegister ? record_->control : 0;
  }
  void Write(int reg, std::uint8_t value) override {
    record_->writes.emplace_back(reg, value);
    if (reg == lpt::kControlRegister) record_->control = value;
  }

 private:
  unsigned present_;
  Record* record_;
};

jmp_buf g_exit_jump;
bool g_trap_exit = false;
int g_out_fd = -1;

std::string TakeOutput() {
  std::fflush(stdout);
  std::string text;
  char buf[256];
  ssize_t n;
  off_t at = 0;
  while ((n = pread(g_out_fd, buf, sizeof buf, at)) > 0) {
    text.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
  if (ftruncate(g_out_fd, 0) != 0) std::abort();
  lseek(g_out_fd, 0, SEEK_SET);
  return text;
}

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "port selection: %s (%s)\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" [[noreturn]] void __real_exit(int status);
// Every call of exit() in this program lands here; only the ones made inside
// PortSelect are turned into a jump, libFuzzer's own go through.
extern "C" [[noreturn]] void __wrap_exit(int status) {
  if (g_trap_exit) {
    g_trap_exit = false;
    longjmp(g_exit_jump, 256 + status);  // never 0, whatever the status
  }
  __real_exit(status);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::InstallEndingSignalsKeepingTheFuzzerAlarm();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Standard output goes to a memory file from the first input on (not at
  // initialisation: libFuzzer's -close_fd_mask may replace fd 1 after that).
  if (g_out_fd < 0) {
    g_out_fd = memfd_create("portselect-stdout", 0);
    if (g_out_fd < 0 || dup2(g_out_fd, STDOUT_FILENO) < 0) std::abort();
  }
  if (size == 0) return 0;
  const unsigned present = data[0] & 0x0Fu;

  // argv[1..] from the rest, split at zero bytes.
  std::vector<std::string> args;
  if (size > 1) {
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t from = 0;
    for (;;) {
      const std::size_t nul = rest.find('\0', from);
      args.push_back(rest.substr(from, nul == std::string::npos ? std::string::npos : nul - from));
      if (nul == std::string::npos) break;
      from = nul + 1;
    }
  }
  std::vector<char*> argv;
  std::string name = "fuzz";
  argv.push_back(name.data());
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size()) - 1;

  // What the selection rules say, from the raw bytes.
  std::string want_message;
  int want_port = 1;
  if (argc > 1) {
    const std::string& a = args[0];
    if (a.empty() || a[0] != '/') {
      want_message = "Parameter error\n";
    } else if (a.size() < 2 || a[1] < '1' || a[1] > '4') {
      want_message = "Invalid port number\n";
    } else {
      want_port = a[1] - '0';
    }
  }
  const bool port_chosen = want_message.empty();
  if (port_chosen && !((present >> (want_port - 1)) & 1u)) {
    want_message = "LPT" + std::to_string(want_port) + " not available\n";
  }
  const bool want_success = want_message.empty();

  Record record;
  lpt::SetPortBackend(std::make_unique<RecordingPort>(present, &record));
  host::UseVirtualClock();
  LPTport = 0;
  port = 0;

  int jumped = 0;
  g_trap_exit = true;
  if ((jumped = setjmp(g_exit_jump)) == 0) {
    PortSelect(argc, argv.data());
  }
  g_trap_exit = false;
  const std::string out = TakeOutput();
  const std::uint64_t elapsed_us = host::NowMicros();

  if (out != want_message)
    Fail("wrong message", "got \"" + out + "\", want \"" + want_message + "\"");
  if (want_success) {
    if (jumped != 0) Fail("exit on a valid selection", std::to_string(jumped - 256));
    if (LPTport != want_port || port != kConventionalBases[want_port - 1])
      Fail("wrong port", std::to_string(LPTport));
    if (record.writes.size() != 1 || record.writes[0].first != lpt::kControlRegister ||
        record.writes[0].second != kControlIdle || record.reads != 0) {
      Fail("port not left idle", std::to_string(record.writes.size()) + " writes");
    }
    if (elapsed_us < 260000) Fail("returned too early", std::to_string(elapsed_us) + " us");
  } else {
    if (jumped != 256 + 1) Fail("failure without exit(1)", std::to_string(jumped - 256));
    if (!record.writes.empty() || record.reads != 0) Fail("port touched on failure", want_message);
    if (elapsed_us != 0) Fail("waited before failing", std::to_string(elapsed_us) + " us");
  }
  // The table is read exactly for the chosen port, and only once a port
  // number has been read off the command line.
  if (port_chosen ? record.opened != std::vector<int>{want_port} : !record.opened.empty()) {
    Fail("BIOS table read wrongly", std::to_string(record.opened.size()) + " reads");
  }
  lpt::SetPortBackend(nullptr);
  return 0;
}
