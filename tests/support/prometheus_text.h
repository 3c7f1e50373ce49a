// SPDX-License-Identifier: MIT
// A strict reader of Prometheus' text exposition format (version 0.0.4), as
// node_exporter's textfile collector reads a .prom file: every line ends in
// a line feed; "# HELP name text" and "# TYPE name type" at most once per
// metric, the TYPE before the metric's first sample; other "#" lines are
// comments; a sample is a metric name ([a-zA-Z_:][a-zA-Z0-9_:]*), optional
// labels {name="value",...}, one space, a value (a decimal or exponent
// number, NaN, +Inf, -Inf) and an optional integer timestamp.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace testsupport {

struct PrometheusMetric {
  std::string help;
  std::string type;   // counter, gauge, histogram, summary or untyped
  std::string value;  // of its one sample without labels, as written
  int samples = 0;
};

// The metrics of `text` by name, or nullopt with *why saying which line
// breaks the format and how.
std::optional<std::map<std::string, PrometheusMetric>> ParsePrometheusText(const std::string& text,
                                                                           std::string* why);

}  // namespace testsupport
