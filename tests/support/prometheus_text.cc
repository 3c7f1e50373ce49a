// SPDX-License-Identifier: MIT
#include "tests/support/prometheus_text.h"

#include <cctype>
#include <regex>
#include <set>
#include <sstream>

namespace testsupport {
namespace {

// Checks metrics text line by line against regular expressions and collects what it finds by
// metric name. ParsePrometheusText cuts each sample line from the left: the name, then the labels,
// then the fields after the space. The first broken rule ends the parse with a message and no
// metrics. Names are taken as written, so x_bucket is a metric apart from x.
const std::regex kName("[a-zA-Z_:][a-zA-Z0-9_:]*");
const std::regex kLabels(
    R"(\{([a-zA-Z_][a-zA-Z0-9_]*="([^"\\]|\\.)*"(,[a-zA-Z_][a-zA-Z0-9_]*="([^"\\]|\\.)*")*,?)?\})");
// An infinity needs its sign: Inf alone is refused, while 5., .5 and 1e-3 pass.
const std::regex kValue(R"([+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]+)?|NaN|[+-]Inf)");
const std::regex kTimestamp("-?[0-9]+");
const std::set<std::string> kTypes = {"counter", "gauge", "histogram", "summary", "untyped"};

bool Fail(std::string* why, int line, const std::string& what) {
  *why = "line " + std::to_string(line) + ": " + what;
  return false;
}

}  // namespace

std::optional<std::map<std::string, PrometheusMetric>> ParsePrometheusText(const std::string& text,
                                                                           std::string* why) {
  std::map<std::string, PrometheusMetric> metrics;
  // Kept apart from metrics, where an entry may come from a HELP, a TYPE or a sample alike.
  std::set<std::string> typed, helped;
  // Checked here because getline returns a last line the same way with or without its line feed.
  if (!text.empty() && text.back() != '\n') {
    *why = "the last line has no line feed";
    return std::nullopt;
  }
  std::istringstream lines(text);
  std::string l;
  int n = 0;
  auto bad = [&](const std::string& what) {
    Fail(why, n, what + ": \"" + l + "\"");
    return std::nullopt;
  };
  while (std::getline(lines, l)) {
    ++n;
    if (l.empty()) continue;
    if (l[0] == '#') {
      std::istringstream words(l.substr(1));
      std::string keyword, name;
      words >> keyword >> name;
      if (keyword != "HELP" && keyword != "TYPE") continue;  // a comment
      if (!std::regex_match(name, kName)) return bad("no metric name after " + keyword);
      std::string rest;
      std::getline(words, rest);
      // One space only: a second one stays in the text and makes a type unknown.
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      PrometheusMetric& m = metrics[name];
      if (keyword == "HELP") {
        if (!helped.insert(name).second) return bad("a second HELP");
        m.help = rest;
      } else {
        if (!typed.insert(name).second) return bad("a second TYPE");
        if (m.samples > 0) return bad("TYPE after the metric's first sample");
        if (!kTypes.count(rest)) return bad("unknown type");
        m.type = rest;
      }
      continue;
    }
    std::smatch name;
    if (!std::regex_search(l, name, kName, std::regex_constants::match_continuous)) {
      return bad("a sample without a metric name");
    }
    std::string rest = name.suffix();
    std::smatch labels;
    bool labelled = false;
    if (!rest.empty() && rest[0] == '{') {
      if (!std::regex_search(rest, labels, kLabels, std::regex_constants::match_continuous)) {
        return bad("malformed labels");
      }
      // Braces with nothing inside, length 2, count as no labels. Read before rest is assigned,
      // because labels points into rest.
      labelled = labels.length(0) > 2;
      rest = labels.suffix();
    }
    std::istringstream fields(rest);
    std::string value, timestamp, extra;
    if (rest.empty() || rest[0] != ' ') return bad("no space before the value");
    fields >> value >> timestamp >> extra;
    if (!std::regex_match(value, kValue)) return bad("not a sample value");
    if (!timestamp.empty() && !std::regex_match(timestamp, kTimestamp)) return bad("bad timestamp");
    if (!extra.empty()) return bad("text after the timestamp");
    PrometheusMetric& m = metrics[name.str()];
    ++m.samples;
    // samples counts labelled ones too; among several without labels the last value stays.
    if (!labelled) m.value = value;
  }
  return metrics;
}

}  // namespace testsupport
