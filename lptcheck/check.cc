// SPDX-License-Identifier: MIT
#include "lptcheck/check.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "lptcheck/decoder.h"
#include "lptcheck/report.h"
#include "lptcheck/vcd_reader.h"

namespace lptcheck {
namespace {

void SayProblem(const std::string& file, const VcdProblem& problem, std::FILE* err) {
  if (problem.unreadable || problem.cut || problem.names) {
    std::fprintf(err, "lptcheck: %s: %s\n", file.c_str(), problem.what.c_str());
  } else {
    std::fprintf(err, "lptcheck: %s:%llu: %s\n", file.c_str(),
                 static_cast<unsigned long long>(problem.line), problem.what.c_str());
  }
}

}  // namespace

// The header first: the report takes its time format from it and the
// decoder its resolution, so both are made once it is read.
int Check(int fd, const Options& options, std::FILE* out, std::FILE* err) {
  const std::string file = options.file == "-" ? "standard input" : options.file;
  VcdTokens tokens(fd);
  VcdReader reader(tokens, options.names, options.time_base);
  VcdProblem problem;
  if (!reader.ReadHeader(&problem)) {
    SayProblem(file, problem, err);
    return kExitUnreadable;
  }
  const std::unique_ptr<Report> report =
      options.json ? MakeJsonReport(out, options.quiet, reader.header().tick_fs)
                   : MakeTextReport(out, options.quiet, reader.header().tick_fs);
  const DecodeSettings settings{options.columns, options.lines, options.bus_bits,
                                options.lcd_timing};
  Decoder decoder(settings, reader.header(), report.get());
  errno = 0;
  const bool ok = reader.ReadBody(decoder, &problem);
  report->Flush();
  // A report cut short is no report: the first write error's reason.
  const bool written = std::fflush(out) == 0 && !std::ferror(out);
  const int why = errno != 0 ? errno : EIO;
  if (!written) {
    std::fprintf(err, "lptcheck: %s: %s\n", out == stdout ? "standard output" : "the report",
                 std::strerror(why));
    return kExitNotWritten;
  }
  if (!ok) {
    SayProblem(file, problem, err);
    return kExitUnreadable;
  }
  return decoder.violations() > 0 ? kExitViolation : kExitClean;
}

}  // namespace lptcheck
