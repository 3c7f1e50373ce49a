// SPDX-License-Identifier: MIT
#include "port/long_options.h"

#include <cstring>

#include "port/lpt.h"

namespace lpt {
namespace {

// The option an argument names ("--name" or "--name=..."), or nullptr.
const LongOption* Named(std::string_view arg, std::span<const LongOption> table) {
  if (!arg.starts_with("--")) return nullptr;
  // The name stops at the first "=": in "--rate=5" that is index 6, so 4 characters from index 2
  // give "rate".
  const std::string_view name = arg.substr(
      2, arg.find('=') == std::string_view::npos ? std::string_view::npos : arg.find('=') - 2);
  for (const LongOption& option : table) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

}  // namespace

SplitCommandLine SplitLongOptions(int argc, char** argv, std::span<const LongOption> table) {
  SplitCommandLine line;
  // This pass only decides whose command line it is, so nothing is refused before some argument
  // names an option.
  for (int i = 1; i < argc && !line.names_options; ++i) {
    line.names_options = Named(argv[i], table) != nullptr;
  }
  if (!line.names_options) return line;

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const LongOption* option = Named(arg, table);
    if (option == nullptr) {
      // A "/2" right after an option that takes a value never gets here: it is skipped below as
      // that value.
      if (arg.starts_with("/") && line.port_argument == nullptr) {
        line.port_argument = argv[i];
        continue;
      }
      // Does not return, so option is not null from here on.
      ParameterError();
    }
    GivenOption given{option, {}, std::string(arg)};
    const std::size_t equals = arg.find('=');
    if (equals != std::string_view::npos) {
      if (!option->takes_value) {
        line.misuse = "--" + std::string(option->name) + " takes no value";
        return line;
      }
      // value points into argv, not into given.text, so moving given into the vector leaves it
      // valid.
      given.value = arg.substr(equals + 1);
    } else if (option->takes_value) {
      if (i + 1 >= argc) {
        line.misuse = "--" + std::string(option->name) + " needs a value";
        return line;
      }
      // The next argument is taken whatever it looks like, even another option's name.
      given.value = argv[++i];
      given.text += " ";
      given.text += given.value;
    }
    if (line.Find(option->name) != nullptr) {
      line.misuse = "--" + std::string(option->name) + " given twice";
      return line;
    }
    line.options.push_back(std::move(given));
  }
  return line;
}

const GivenOption* SplitCommandLine::Find(std::string_view name) const {
  for (const GivenOption& given : options) {
    if (name == given.option->name) return &given;
  }
  return nullptr;
}

void SelectPortOf(const SplitCommandLine& line, char* program_name) {
  // Without a port argument the count of 1 makes PortSelect choose port 1 without looking at
  // args[1].
  char* args[] = {program_name, const_cast<char*>(line.port_argument), nullptr};
  PortSelect(line.port_argument != nullptr ? 2 : 1, args);
}

}  // namespace lpt
