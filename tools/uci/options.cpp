#include "uci/options.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "common/command_line.h"
#include "common/default_network.h"
#include "common/network_choice.h"
#include "common/tablebase_settings.h"
#include "uci/engine_session.h"
#include "uci/info_output.h"
#include "uci/search_thread.h"

namespace {

// A setoption command, split into its name and value.
struct OptionSetting {
  std::string name, value;
  bool hasValue = false;
};

// What a setter asks of the engine once it has applied a value: nothing
// (the front end's own settings, and those handed over at each go), a
// restart (what the engine reads at its start), or its step for the option.
enum class Takes { Effect, Restart, Hash, Threads, EmptyTables };

// One option: its name, whether only the linked engine has it, its
// declaration after "option name <name> type ", and its setter, which
// applies a good value or says why it ignores a bad one.
struct UciOption {
  const char* name;
  bool linkedOnly;
  std::string (*declaration)(const UciState& s);
  Takes (*set)(UciState& s, const OptionSetting& setting);
};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A spin option's value from `low` to `high`, or a note naming the range in
// `unit` ("" or " of megabytes") and false.
bool ReadSpin(const OptionSetting& setting, const char* name, int64_t low, int64_t high,
              const char* unit, int& value) {
  int64_t number = 0;
  if (!setting.hasValue || !ParseWholeNumber(setting.value, number) || number < low ||
      number > high) {
    InfoString(std::string(name) + " must be a whole number" + unit + " from " +
               std::to_string(low) + " to " + std::to_string(high) + "; ignored");
    return false;
  }
  value = static_cast<int>(number);
  return true;
}

// A check option's value, or a note and false.
bool ReadCheck(const OptionSetting& setting, const char* name, bool& value) {
  const std::string word = Lower(setting.value);
  if (word != "true" && word != "false") {
    InfoString(std::string(name) + " must be true or false; ignored");
    return false;
  }
  value = word == "true";
  return true;
}

std::string SpinDeclaration(int64_t value, int64_t low, int64_t high) {
  return "spin default " + std::to_string(value) + " min " + std::to_string(low) + " max " +
         std::to_string(high);
}

// In the order uci declares them.
const UciOption Options[] = {
    {"Hash", false, [](const UciState&) { return SpinDeclaration(DefaultHashMb, 1, MaxHashMb); },
     [](UciState& s, const OptionSetting& o) {
       return ReadSpin(o, "Hash", 1, MaxHashMb, " of megabytes", s.settings.hashMb) ? Takes::Hash
                                                                                    : Takes::Effect;
     }},
    {"Clear Hash", false, [](const UciState&) { return std::string("button"); },
     [](UciState&, const OptionSetting&) { return Takes::EmptyTables; }},
    {"TablebasePath", false,
     [](const UciState& s) {
       return "string default " +
              (s.settings.tbPath.empty() ? std::string("<empty>") : s.settings.tbPath);
     },
     [](UciState& s, const OptionSetting& o) {
       s.settings.tbPath = o.value == "<empty>" ? "" : o.value;
       s.settings.tbPathNamed = true;
       if (s.settings.tbPath.size() > TablebasePathLength)
         InfoString("TablebasePath is longer than " + std::to_string(TablebasePathLength) +
                    " characters; the engine reads only that many");
       return Takes::Restart;
     }},
    {"TablebaseCacheSizeKB", false,
     [](const UciState& s) {
       return SpinDeclaration(s.settings.cacheKb, TbDefaultCacheKb, TbMaxCacheKb);
     },
     [](UciState& s, const OptionSetting& o) {
       return ReadSpin(o, "TablebaseCacheSizeKB", TbDefaultCacheKb, TbMaxCacheKb, "",
                       s.settings.cacheKb)
                  ? Takes::Restart
                  : Takes::Effect;
     }},
    {"Move Overhead", false,
     [](const UciState&) { return SpinDeclaration(DefaultMoveOverheadMs, 0, MaxMoveOverheadMs); },
     [](UciState& s, const OptionSetting& o) {
       ReadSpin(o, "Move Overhead", 0, MaxMoveOverheadMs, " of milliseconds",
                s.settings.moveOverheadMs);
       return Takes::Effect;
     }},
    {"Engine Clock", false, [](const UciState&) { return std::string("check default false"); },
     [](UciState& s, const OptionSetting& o) {
       ReadCheck(o, "Engine Clock", s.settings.engineClock);
       return Takes::Effect;
     }},
    // Ponder only says that the GUI may send go ponder; we always can.
    {"Ponder", false, [](const UciState&) { return std::string("check default false"); },
     [](UciState&, const OptionSetting& o) {
       bool ignored;
       ReadCheck(o, "Ponder", ignored);
       return Takes::Effect;
     }},
    {"UCI_AnalyseMode", false, [](const UciState&) { return std::string("check default false"); },
     [](UciState& s, const OptionSetting& o) {
       ReadCheck(o, "UCI_AnalyseMode", s.settings.analyseMode);
       return Takes::Effect;
     }},
    {"Threads", true, [](const UciState&) { return SpinDeclaration(1, 1, MaxSearchThreads); },
     [](UciState& s, const OptionSetting& o) {
       return ReadSpin(o, "Threads", 1, MaxSearchThreads, "", s.settings.searchOptions.threads)
                  ? Takes::Threads
                  : Takes::Effect;
     }},
    {"MultiPV", true, [](const UciState&) { return SpinDeclaration(1, 1, MaxMultiPv); },
     [](UciState& s, const OptionSetting& o) {
       ReadSpin(o, "MultiPV", 1, MaxMultiPv, "", s.settings.searchOptions.multiPv);
       return Takes::Effect;
     }},
    {"Search", true,
     [](const UciState&) { return std::string("combo default Modern var Classic var Modern"); },
     [](UciState& s, const OptionSetting& o) {
       const std::string style = Lower(o.value);
       if (style == "classic")
         s.settings.searchOptions.style = SearchStyle::Classic;
       else if (style == "modern")
         s.settings.searchOptions.style = SearchStyle::Modern;
       else
         InfoString("Search must be Classic or Modern; ignored");
       // Modern's tables for every thread, before the next go.
       return Takes::Threads;
     }},
    // A network file, or the built-in network by its name (or no value);
    // a file that is refused leaves the network that was loaded.
    {"EvalFile", true,
     [](const UciState&) { return std::string("string default ") + DefaultNetworkName(); },
     [](UciState& s, const OptionSetting& o) {
       const std::string name = o.value == "<empty>" ? "" : o.value;
       const NetworkLoad load = LoadNamedNetwork(s.network.network, name);
       if (!load.loaded) {
         InfoString("EvalFile " + name + " refused: " + load.fault + "; keeping " +
                    (s.network.network.hidden > 0 ? "the network " + s.network.name
                                                  : std::string("the terms")));
         return Takes::Effect;
       }
       s.network.name = name.empty() ? DefaultNetworkName() : name;
       InfoString("network " + s.network.name +
                  " loaded: " + std::to_string(s.network.network.hidden) + " hidden");
       return Takes::Effect;
     }},
    {"Evaluation", true,
     [](const UciState&) { return std::string("combo default Net var Net var Terms"); },
     [](UciState& s, const OptionSetting& o) {
       const std::string choice = Lower(o.value);
       if (choice == "net" || choice == "terms")
         s.network.terms = choice == "terms";
       else
         InfoString("Evaluation must be Net or Terms; ignored");
       return Takes::Effect;
     }},
    {"UCI_LimitStrength", true, [](const UciState&) { return std::string("check default false"); },
     [](UciState& s, const OptionSetting& o) {
       ReadCheck(o, "UCI_LimitStrength", s.settings.limitStrength);
       return Takes::Effect;
     }},
    {"UCI_Elo", true,
     [](const UciState&) {
       return SpinDeclaration(DefaultStrengthElo, MinStrengthElo, MaxStrengthElo);
     },
     [](UciState& s, const OptionSetting& o) {
       ReadSpin(o, "UCI_Elo", MinStrengthElo, MaxStrengthElo, "", s.settings.strengthElo);
       return Takes::Effect;
     }},
};

bool Offered(const UciOption& option, const UciState& s) {
  return !option.linkedOnly || s.session.engine.linked;
}

// The words of a setoption command as name and value; false when it names
// no option.
bool ParseSetOption(const std::vector<std::string>& words, OptionSetting& setting) {
  bool inValue = false;
  for (size_t i = 1; i < words.size(); ++i) {
    if (!inValue && words[i] == "value") {
      inValue = setting.hasValue = true;
      continue;
    }
    std::string& target = inValue ? setting.value : setting.name;
    if (!target.empty()) target += ' ';
    target += words[i];
  }
  return words.size() >= 2 && words[0] == "name" && !setting.name.empty();
}

} // namespace

void CommandUci(const UciState& s) {
  Emit(std::string("id name ") + s.session.engine.name());
  Emit(std::string("id author ") + s.session.engine.author());
  for (const UciOption& option : Options)
    if (Offered(option, s))
      Emit(std::string("option name ") + option.name + " type " + option.declaration(s));
  Emit("uciok");
}

void CommandSetOption(UciState& s, const std::vector<std::string>& words) {
  OptionSetting setting;
  if (!ParseSetOption(words, setting)) {
    InfoString("setoption needs: setoption name <name> value <value>");
    return;
  }
  if (!WaitUntilIdle(s.control, "setoption " + setting.name)) return;
  const std::string key = Lower(setting.name);
  const UciOption* option =
      std::find_if(std::begin(Options), std::end(Options),
                   [&](const UciOption& o) { return Offered(o, s) && Lower(o.name) == key; });
  if (option == std::end(Options)) {
    InfoString("unknown option '" + setting.name + "'");
    return;
  }
  switch (option->set(s, setting)) {
  case Takes::Effect:
    break;
  case Takes::Restart:
    Shutdown(s.session);
    break;
  case Takes::Hash:
    ApplyHash(s.session, s.settings);
    break;
  case Takes::Threads:
    ApplyThreads(s.session, s.settings);
    break;
  case Takes::EmptyTables:
    EmptyTables(s.session);
    break;
  }
}
