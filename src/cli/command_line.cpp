#include "cli/command_line.h"

#include <algorithm>
#include <set>

namespace tarnwick::cli {
namespace {

// The mistakes in an option's value that CLI11 words in its own way or lets pass: a flag
// given a value (CLI11 reads "--flag=no" as false), an empty "--name=" (CLI11 takes the
// next word as the value), a value missing at the end, and a single option given twice.
std::optional<std::string> valueMistake(const CLI::App& app, const std::vector<std::string>& args) {
  std::set<std::string> seen;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") break;
    if (!arg.starts_with("--")) continue;
    const auto equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const CLI::Option* option = app.get_option_no_throw(name);
    if (!option) continue;  // an unknown option is reported after the parse
    const bool takesValue = option->get_items_expected_max() > 0;
    if (!takesValue) {
      if (equals != std::string::npos) return name + " takes no value";
      continue;
    }
    if (equals == std::string::npos ? ++i == args.size() : equals + 1 == arg.size()) return name + " needs a value";
    const bool single =
        option->get_items_expected_max() == 1 && option->get_multi_option_policy() == CLI::MultiOptionPolicy::Throw;
    if (!seen.insert(name).second && single) return name + " given twice";
  }
  return std::nullopt;
}

}  // namespace

bool asksForHelp(const std::vector<std::string>& args) {
  const auto end = std::find(args.begin(), args.end(), "--");
  return std::any_of(args.begin(), end, [](const std::string& arg) { return arg == "-h" || arg == "--help"; });
}

std::optional<std::string> parseArguments(CLI::App& app, const std::vector<std::string>& args,
                                          std::vector<std::string>& words) {
  app.set_help_flag();
  // The words are taken from CLI11's extras rather than from a positional option, which
  // would split a word such as "[a,b]" into a list.
  app.allow_extras();
  for (CLI::Option* option : app.get_options()) option->allow_extra_args(false);
  if (auto mistake = valueMistake(app, args)) return mistake;
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them from the back
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    return std::string(error.what());
  }
  // The extras are the words and the unknown options, and the "--" that ends the options.
  bool optionsEnded = false;
  for (const std::string& extra : app.remaining()) {
    if (!optionsEnded && extra == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && extra.size() > 1 && extra.front() == '-') {
      return "unknown option " + extra.substr(0, extra.find('='));
    } else {
      words.push_back(extra);
    }
  }
  return std::nullopt;
}

}  // namespace tarnwick::cli
