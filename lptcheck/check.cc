// SPDX-License-Identifier: MIT
#include "lptcheck/check.h"

#include "lptcheck/decoder.h"
#include "lptcheck/report.h"
#include "lptcheck/vcd_reader.h"

namespace lptcheck {
namespace {

// The text report learns its time format from the header, so it is made
// there; the decoder hands everything on to it.
class Deferred : public Report {
 public:
  Deferred(const Options& o, std::FILE* out) : options_(o), out_(out) {}
  void Start(sim::Picoseconds timescale) {
    report_ = options_.json ? MakeJsonReport(out_, options_.quiet)
                            : MakeTextReport(out_, options_.quiet, timescale);
  }
  void OnEvent(const Event& e) override { report_->OnEvent(e); }
  void OnSummary(const Summary& s) override { report_->OnSummary(s); }

 private:
  const Options& options_;
  std::FILE* out_;
  std::unique_ptr<Report> report_;
};

class Sink : public VcdSink {
 public:
  Sink(Decoder* decoder, Deferred* report) : decoder_(decoder), report_(report) {}
  void OnHeader(const VcdHeader& h) override {
    report_->Start(h.timescale);
    decoder_->OnHeader(h);
  }
  void OnLevels(std::uint16_t levels, sim::Picoseconds t) override {
    decoder_->OnLevels(levels, t);
  }
  void OnEnd(sim::Picoseconds t) override { decoder_->OnEnd(t); }

 private:
  Decoder* decoder_;
  Deferred* report_;
};

}  // namespace

int Check(int fd, const Options& options, std::FILE* out, std::FILE* err) {
  Deferred report(options, out);
  Decoder decoder(options.columns, &report);
  Sink sink(&decoder, &report);
  VcdTokens tokens(fd);
  VcdProblem problem;
  const bool ok = ReadVcd(tokens, options.names, sink, &problem);
  std::fflush(out);
  const std::string file = options.file == "-" ? "standard input" : options.file;
  if (!ok) {
    if (problem.unreadable) {
      std::fprintf(err, "lptcheck: %s: %s\n", file.c_str(), problem.what.c_str());
    } else {
      std::fprintf(err, "lptcheck: %s:%llu: %s\n", file.c_str(),
                   static_cast<unsigned long long>(problem.line), problem.what.c_str());
    }
    return kExitUnreadable;
  }
  return decoder.violations() > 0 ? kExitViolation : kExitClean;
}

}  // namespace lptcheck
