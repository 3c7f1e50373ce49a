// SPDX-License-Identifier: MIT
#include "entry/help.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "host/about.h"
#include "port/backend_table.h"

namespace entry {
namespace {

enum InfoOptionId { kHelp, kVersion };

// The way in's own options, listed by --help as the program's are.
constexpr LongOption kInfoOptions[] = {
    {kHelp, "help", nullptr, "print this usage and end", 'h'},
    {kVersion, "version", nullptr, "print the name, the version and the licence, and end"},
};

constexpr int kColumns = 79;
// The widest label the option column makes room for; a wider one has its
// help on the line below.
constexpr int kWidestLabel = 22;

// `text` from column `indent`, its words wrapped at kColumns; the first line
// goes on from wherever the line stands (column `at`).
void PrintWrapped(std::FILE* out, std::string_view text, int indent, int at) {
  while (!text.empty()) {
    std::size_t room = static_cast<std::size_t>(kColumns - at);
    std::size_t cut = text.size();
    if (cut > room) {
      cut = text.rfind(' ', room);
      if (cut == std::string_view::npos || cut == 0) cut = text.find(' ');
      if (cut == std::string_view::npos) cut = text.size();
    }
    std::fprintf(out, "%.*s\n", static_cast<int>(cut), text.data());
    text.remove_prefix(std::min(text.size(), cut + 1));
    if (!text.empty()) std::fprintf(out, "%*s", indent, "");
    at = indent;
  }
}

// "  LABEL<pad>help", the help wrapped under itself; a label too long for
// its column has the help on the next line.
void PrintOptions(std::FILE* out, std::span<const LongOption> rows, int width) {
  for (const LongOption& row : rows) {
    const std::string label = OptionLabel(row);
    std::fprintf(out, "  %s", label.c_str());
    int at = 2 + static_cast<int>(label.size());
    if (at > 2 + width) {
      std::fprintf(out, "\n");
      at = 0;
    }
    std::fprintf(out, "%*s", 2 + width + 1 - at, "");
    PrintWrapped(out, row.help, 2 + width + 1, 2 + width + 1);
  }
}

// "  NAME<pad>text": the second column starts where the longest name of the
// table leaves room.
void PrintColumns(std::FILE* out, const char* indent, const char* name, int width,
                  const char* text) {
  std::fprintf(out, "%s%-*s %s\n", indent, width, name, text);
}

void PrintUsage(const Program& program, std::FILE* out) {
  std::fprintf(out,
               "Usage: %s [/1 | /2 | /3 | /4]\n"
               "%s"
               "       %s --help | -h | --version\n"
               "\n"
               "%s\n"
               "/1 to /4: the printer port the add-on board is on, LPT1 to LPT4 (default /1).\n",
               program.name, program.forms, program.name, program.summary);
  PrintWrapped(out,
               "A first argument not beginning with \"/\", or beside an option anything that "
               "is neither an option nor /N, prints \"Parameter error\" on standard output, "
               "and nothing else, and ends with status 1.",
               0, 0);
  int width = 0;
  for (const LongOption& row : kInfoOptions) {
    width = std::max(width, static_cast<int>(OptionLabel(row).size()));
  }
  for (const LongOption& row : program.options) {
    width = std::max(width, static_cast<int>(OptionLabel(row).size()));
  }
  width = std::min(width, kWidestLabel);
  std::fprintf(out, "\nOptions:\n");
  PrintOptions(out, kInfoOptions, width);
  if (!program.options.empty()) {
    std::fprintf(out, "\nWithout the menu (options may come before or after the port):\n");
    PrintOptions(out, program.options, width);
  }
  if (*program.exit_status != '\0') {
    std::fprintf(out, "\n");
    PrintWrapped(out, program.exit_status, 0, 0);
  }

  std::fprintf(out, "\nSettings, in the environment:\n");
  int settings_width = static_cast<int>(std::strlen("LPT_BACKEND"));
  for (const lpt::BackendEntry& b : lpt::Backends()) {
    for (const lpt::BackendSetting& s : b.settings) {
      settings_width = std::max(settings_width, static_cast<int>(std::strlen(s.name)));
    }
  }
  PrintColumns(out, "  ", "LPT_BACKEND", settings_width, "what the port is (default ppdev):");
  for (const lpt::BackendEntry& b : lpt::Backends()) {
    if (b.help == nullptr || *b.help == '\0') continue;  // a test's own
    PrintColumns(out, "    ", b.name, settings_width - 2, b.help);
  }
  for (const lpt::BackendEntry& b : lpt::Backends()) {
    for (const lpt::BackendSetting& s : b.settings) {
      PrintColumns(out, "  ", s.name, settings_width, s.help);
    }
  }
  std::fprintf(out, "\nEverything else: man %s\n", program.name);
  host::PrintHelpEnding(out);
}

// The answer is only given once it has reached the output: a write error
// (ENOSPC on /dev/full) is the exit status 1 and one line on standard
// error.
int Finished(const Program& program, std::FILE* out) {
  if (std::fflush(out) == 0 && !std::ferror(out)) return 0;
  const int err = errno;
  std::fprintf(stderr, "%s: standard output: %s\n", program.name, std::strerror(err));
  return 1;
}

}  // namespace

std::optional<int> AnswerInfoOption(int argc, char** argv, const Program& program, std::FILE* out) {
  if (argc <= 1) return std::nullopt;
  const std::string_view arg = argv[1];
  for (const LongOption& row : kInfoOptions) {
    const bool named = arg == "--" + std::string(row.name) ||
                       (row.short_name != '\0' && arg == std::string{'-', row.short_name});
    if (!named) continue;
    if (row.id == kHelp) {
      PrintUsage(program, out);
    } else {
      host::PrintVersion(out, program.name);
    }
    return Finished(program, out);
  }
  return std::nullopt;
}

}  // namespace entry
