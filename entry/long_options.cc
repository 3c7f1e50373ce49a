// SPDX-License-Identifier: MIT
#include "entry/long_options.h"

#include "port/lpt.h"

namespace entry {
namespace {

// The option an argument names ("--name" or "--name=..."), or nullptr.
const LongOption* Named(std::string_view arg, std::span<const LongOption> table) {
  if (!arg.starts_with("--")) return nullptr;
  // For "--rate=5" the '=' is at 6, so four characters from 2 give "rate"; without '=' the whole
  // rest is the name.
  const std::string_view name = arg.substr(
      2, arg.find('=') == std::string_view::npos ? std::string_view::npos : arg.find('=') - 2);
  for (const LongOption& option : table) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

std::string Dashed(const LongOption& option) {
  return "--" + std::string(option.name);
}

}  // namespace

SplitCommandLine SplitLongOptions(int argc, char** argv, std::span<const LongOption> table) {
  SplitCommandLine line;
  // This pass only looks for one option of the table and stops at the first, before anything is
  // refused.
  for (int i = 1; i < argc && !line.names_options; ++i) {
    line.names_options = Named(argv[i], table) != nullptr;
  }
  // A "/2" on such a line is not recorded: port_argument stays null, so names_options has to be
  // looked at first.
  if (!line.names_options) return line;

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const LongOption* option = Named(arg, table);
    if (option == nullptr) {
      // Only the first argument beginning with "/" gets in here; a second finds port_argument set
      // and is rejected.
      if (arg.starts_with("/") && line.port_argument == nullptr) {
        line.port_argument = argv[i];
        continue;
      }
      line.rejected = true;
      return line;
    }
    // The value is a view into argv, so argv must outlive the result; the text is a copy.
    GivenOption given{option, {}, std::string(arg)};
    const std::size_t equals = arg.find('=');
    if (equals != std::string_view::npos) {
      if (option->value == nullptr) {
        line.misuse = Dashed(*option) + " takes no value";
        return line;
      }
      // "--rate=" passes with an empty value; only a missing one is misuse.
      given.value = arg.substr(equals + 1);
    } else if (option->value != nullptr) {
      if (i + 1 >= argc) {
        line.misuse = Dashed(*option) + " needs a value";
        return line;
      }
      // The next argument is the value whatever it looks like, even another option's name; the
      // increment keeps the loop from reading it again.
      given.value = argv[++i];
      given.text += " ";
      given.text += given.value;
    }
    if (line.Find(option->name) != nullptr) {
      line.misuse = Dashed(*option) + " given twice";
      return line;
    }
    line.options.push_back(std::move(given));
  }
  return line;
}

const GivenOption* SplitCommandLine::Find(std::string_view name) const {
  for (const GivenOption& given : options) {
    // The pointer returned is into the vector, so it lasts only while the line and its options
    // stay unchanged.
    if (name == given.option->name) return &given;
  }
  return nullptr;
}

void SelectPortOf(const SplitCommandLine& line, char* program_name) {
  // The array has the shape of an argv, closed by a null; without a port argument its second entry
  // is null already, and the count is 1.
  char* args[] = {program_name, const_cast<char*>(line.port_argument), nullptr};
  PortSelect(line.port_argument != nullptr ? 2 : 1, args);
}

std::string OptionLabel(const LongOption& option) {
  std::string label;
  if (option.short_name != '\0') label = std::string("-") + option.short_name + ", ";
  label += Dashed(option);
  if (option.value != nullptr) label += std::string("=") + option.value;
  return label;
}

}  // namespace entry
