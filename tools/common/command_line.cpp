/*
 * Declares commands on a CLI11 tree, parses the line, and either runs the command it reached or
 * prints one line of error. AddCommand hangs a Command with its run function under a parent, and
 * an empty run marks a group, which both ErrorLine and RunCommandLine test. RunCommandLine parses,
 * finds the deepest parsed command with Chosen and calls its run, so options must be bound before
 * it is called. The validators return an empty string to accept a value, or a message whose
 * opening words ErrorLine recognises. Variables bound to options are held by reference and must
 * outlive the parse.
 */
#include "common/command_line.h"

#include "egtb/catalogue.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

constexpr int HelpColumnWidth = 24;

// "korvane tb probe" for the app of `tb probe`.
std::string PathOf(const CLI::App* app) {
  std::string path = app->get_name();
  // Goes up from the command and puts each parent's name in front, so the root's name ends up
  // first.
  for (const CLI::App* up = app->get_parent(); up != nullptr; up = up->get_parent())
    path = up->get_name() + " " + path;
  return path;
}

std::string UsageOf(const CLI::App* app) {
  const auto* command = dynamic_cast<const Command*>(app);
  return "usage: " + PathOf(app) +
         (command != nullptr && !command->arguments.empty() ? " " + command->arguments : "");
}

// A help page: the usage line, the description, the arguments and options,
// the commands. Options show their value's name only; defaults, ranges and
// exclusions are in their help text.
struct HelpFormatter : CLI::Formatter {
  std::string make_usage(const CLI::App* app, std::string) const override {
    return UsageOf(app) + "\n";
  }
  std::string make_option_opts(const CLI::Option* option) const override {
    // An empty string adds nothing after the option's name, which suits positionals and flags
    // without a value.
    if (option->get_positional() || option->get_type_name().empty()) return "";
    return " " + option->get_type_name();
  }
  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override {
    // CLI11 asks for this mode when a subcommand is printed inside its parent's page, where a
    // usage line of its own does not belong.
    if (mode == CLI::AppFormatMode::Sub) return make_expanded(app);
    return make_usage(app, name) + "\n" + make_description(app) + make_positionals(app) +
           make_groups(app, mode) + make_subcommands(app, mode) + "\n" + make_footer(app);
  }
};

std::shared_ptr<CLI::Formatter> SharedFormatter() {
  // Built on the first call and then shared, so the commands have the same column width and
  // labels.
  static const std::shared_ptr<CLI::Formatter> formatter = [] {
    auto made = std::make_shared<HelpFormatter>();
    made->column_width(HelpColumnWidth);
    made->label("Positionals", "Arguments");
    return made;
  }();
  return formatter;
}

// The command the parse reached: the last one named on the line.
CLI::App* Chosen(CLI::App& root) {
  // Without a filter, get_subcommands gives the subcommands that were parsed, not those declared,
  // so this is meaningful only after a parse. It also works after a failed one, and gives the root
  // when no command was reached.
  CLI::App* app = &root;
  while (!app->get_subcommands().empty()) app = app->get_subcommands().back();
  return app;
}

// One line for a command line that does not parse: the command, what is
// wrong, and where to look.
std::string ErrorLine(CLI::App* chosen, const CLI::ParseError& error) {
  std::string what = error.what();
  // CLI11's own text for leftover words is dropped here, and the message is built from the first
  // such word.
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    // The words left over belong to the command being read when they came.
    CLI::App* app = chosen;
    while (app->remaining().empty() && app->get_parent() != nullptr) app = app->get_parent();
    const std::vector<std::string> extras = app->remaining();
    const std::string word = extras.empty() ? "" : extras.front();
    const auto* command = dynamic_cast<const Command*>(app);
    const std::string path = PathOf(app);
    // A group has no run function, so a stray word after it can only be a mistyped command. This
    // comes before the test for a dash, so a group reports an unknown option in these words too.
    if (command != nullptr && !command->run)
      return path + ": unknown command \"" + word + "\" (" + path + " --help lists them)";
    if (word.rfind('-', 0) == 0)
      return path + ": unknown option " + word + " (" + path + " --help)";
    return path + ": unexpected argument \"" + word + "\" (" + UsageOf(app) + ")";
  }
  const std::string path = PathOf(chosen);
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr)
    return path + ": " + what + " (" + UsageOf(chosen) + ")";
  std::string hint = path + " --help";
  // CLI11 puts the option's name and ": " before a validator's message. "--threads: takes a whole
  // number from 1 to 1024, not "0"" is split there and joined again without the colon.
  const size_t colon = what.find(": ");
  if (colon != std::string::npos) {
    const std::string name = what.substr(0, colon), rest = what.substr(colon + 2);
    // The checks' messages below: "<option> takes ..." or the argument quoted.
    if (rest.rfind("takes ", 0) == 0) what = name + " " + rest;
    // The message already quotes the argument, so the positional's name in front is dropped.
    if (rest.rfind('"', 0) == 0) what = rest;
    // CLI11's "<option>: 1 required N missing" and "At Most 1 required but received 2".
    if (rest.size() > 8 && rest.compare(rest.size() - 8, 8, " missing") == 0) {
      what = name + " needs a value";
      hint = UsageOf(chosen);
    }
    // This case keeps the --help hint, whereas a missing value shows the usage line instead.
    if (rest.rfind("At Most ", 0) == 0) what = name + " is given more than once";
  }
  return path + ": " + what + " (" + hint + ")";
}

} // namespace

Command::Command(const std::string& name, const std::string& arguments, const std::string& help)
    : CLI::App(help, name), arguments(arguments) {
  formatter(SharedFormatter());
  set_help_flag("-h,--help", "this help");
  group("Commands");
}

Command& AddCommand(CLI::App& parent, const std::string& name, const std::string& arguments,
                    const std::string& help, std::function<int()> run) {
  // The parent shares ownership of the command, so the returned reference stays valid as long as
  // the parent keeps it.
  auto command = std::make_shared<Command>(name, arguments, help);
  command->run = std::move(run);
  parent.add_subcommand(command);
  return *command;
}

Command& AddCommandGroup(CLI::App& parent, const std::string& name, const std::string& help) {
  Command& group = AddCommand(parent, name, "<command> [arguments]", help, nullptr);
  // Zero is allowed so that a bare group name parses and RunCommandLine can answer it with its own
  // message.
  group.require_subcommand(0, 1);
  return group;
}

Command& AddHelpCommand(Command& group) {
  // The option writes into this vector during the parse and the function reads it afterwards, both
  // after AddHelpCommand has returned. The copy of the pointer in the lambda keeps it alive.
  auto words = std::make_shared<std::vector<std::string>>();
  Command& help = AddCommand(
      group, "help", "[command]", "this list, or the help of a command", [&group, words] {
        const CLI::App* app = &group;
        for (const std::string& word : *words) {
          // With a filter, get_subcommands searches the declared subcommands, which is needed
          // because the words were never parsed as commands. For "help tb probe" the walk goes
          // from the root to tb, then to probe; with no words it stays at the group.
          const std::vector<const CLI::App*> found = app->get_subcommands(
              [&word](const CLI::App* sub) { return sub->get_name() == word; });
          if (found.empty()) {
            const std::string path = PathOf(&group);
            std::fprintf(stderr, "%s help: unknown command \"%s\" (%s --help lists them)\n",
                         path.c_str(), word.c_str(), path.c_str());
            return 2;
          }
          app = found.front();
        }
        // Not app->help(), which would show the page of `help` itself.
        std::fputs(app->get_formatter()
                       ->make_help(app, app->get_name(), CLI::AppFormatMode::Normal)
                       .c_str(),
                   stdout);
        return 0;
      });
  help.add_option("command", *words, "a command, such as think or tb probe");
  return help;
}

int RunCommandLine(Command& root, int argc, char** argv) {
  root.require_subcommand(0, 1);
  try {
    // CLI11 reports help and version requests as exceptions derived from ParseError, so their
    // handlers must stand before the general one or they would end as errors with status 2.
    root.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(Chosen(root)->help().c_str(), stdout);
    return 0;
  } catch (const CLI::CallForVersion& version) {
    std::puts(version.what());
    return 0;
  } catch (const CLI::ParseError& error) {
    std::fprintf(stderr, "%s\n", ErrorLine(Chosen(root), error).c_str());
    return 2;
  }
  CLI::App* chosen = Chosen(root);
  const auto* command = dynamic_cast<const Command*>(chosen);
  // The parse succeeded but stopped at the root or at a group, which has nothing to run.
  if (command == nullptr || !command->run) {
    const std::string path = PathOf(chosen);
    std::fprintf(stderr, "%s: a command is needed (%s --help lists them)\n", path.c_str(),
                 path.c_str());
    return 2;
  }
  return command->run();
}

CLI::Validator WholeNumber(long long low, long long high, const std::string& what) {
  return CLI::Validator(
      [low, high, what](std::string& text) -> std::string {
        char* end = nullptr;
        // strtoll reports overflow only through errno and never clears it, so an old value would
        // reject a good number. The empty text is tested separately because there too the end
        // pointer stands at the terminator. "12x" fails because the end pointer stops at the x.
        errno = 0;
        const long long value = std::strtoll(text.c_str(), &end, 10);
        if (!text.empty() && *end == '\0' && errno == 0 && value >= low && value <= high) return "";
        return "takes " + what + " from " + std::to_string(low) + " to " + std::to_string(high) +
               ", not \"" + text + "\"";
      },
      "");
}

CLI::Validator PositiveSeconds(double high) {
  return CLI::Validator(
      [high](std::string& text) -> std::string {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // Not-a-number fails the first comparison, and an overflow such as "1e999" becomes
        // infinity and fails the second.
        if (!text.empty() && *end == '\0' && value > 0 && value <= high) return "";
        return "takes seconds above 0 and up to " + std::to_string(static_cast<long long>(high)) +
               ", not \"" + text + "\"";
      },
      "");
}

CLI::Option* AddPositionArgument(CLI::App& command, std::string& fen) {
  // A missing position raises RequiredError, which ErrorLine answers with the usage line. The FEN
  // itself is not checked here.
  return command.add_option("position", fen, "a FEN in quotes (four or six fields) or startpos")
      ->required();
}

void AddTableArguments(CLI::App& command, std::vector<std::string>& names, std::vector<int>& men,
                       int low, int high) {
  command.add_option("name", names, "a table of the catalogue, such as kqkr")
      ->check(CLI::Validator(
          [](std::string& name) -> std::string {
            // Entries are numbered from 1 to TbTableCount inclusive, and the name must match
            // exactly.
            for (int t = 1; t <= TbTableCount; t++) {
              if (name == TbCatalogue[t].name) return "";
            }
            return "\"" + name + "\" is not a table of the catalogue (such as kqkr)";
          },
          ""));
  std::string range;
  // From 3 to 5 this gives "3, 4 or 5": a comma while at least two numbers follow, "or" before the
  // last.
  for (int n = low; n <= high; n++)
    range += std::to_string(n) + (n + 1 < high ? ", " : n < high ? " or " : "");
  // Each --men takes a single number, so in "--men 4 kqkr" the second word is still read as a
  // table name. Several sizes need the option repeated.
  command.add_option("--men", men, "every table of that many men (" + range + ")")
      ->type_name("N")
      ->allow_extra_args(false)
      ->check(WholeNumber(low, high));
}

std::vector<std::string> TablesNamed(const std::vector<std::string>& names,
                                     const std::vector<int>& men, const std::string& command) {
  // Nothing is removed as a duplicate: a table both named and covered by --men is listed twice. An
  // empty result has already been reported, so the caller only has to stop.
  std::vector<std::string> tables = names;
  for (int n : men) {
    for (int t = 1; t <= TbTableCount; t++) {
      if (TbTableMen(t) == n) tables.push_back(TbCatalogue[t].name);
    }
  }
  if (tables.empty()) {
    std::fprintf(stderr, "korvane %s: name a table or give --men (korvane %s --help)\n",
                 command.c_str(), command.c_str());
  }
  return tables;
}

void AddThreadsOption(CLI::App& command, int& threads) {
  constexpr int MaxThreads = 1024;
  const unsigned hardware = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the number is unknown, and then one thread is used. The
  // value is set before the option is declared because the help text prints it.
  threads = hardware ? static_cast<int>(hardware) : 1;
  command
      .add_option("--threads", threads,
                  "threads to use (default: the number of processors, " + std::to_string(threads) +
                      " here)")
      ->type_name("N")
      ->check(WholeNumber(1, MaxThreads));
}

void AddHashOption(CLI::App& command, int& hashMb, const std::string& what) {
  // The caller must set hashMb to its default beforehand, since the help text is built from it
  // here.
  command
      .add_option("--hash", hashMb,
                  what + ", 1 to " + std::to_string(MaxHashMb) + " (" + std::to_string(hashMb) +
                      " by default)")
      ->type_name("MB")
      ->check(WholeNumber(1, MaxHashMb, "megabytes"));
}

CLI::Option* AddMovesArgument(CLI::App& command, std::vector<std::string>& moves) {
  // Not required, so without moves the vector stays as the caller left it.
  return command.add_option("moves", moves, "moves in UCI notation played from the position");
}
