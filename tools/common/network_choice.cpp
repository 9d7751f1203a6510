/*
 * Registers the command-line options that fill an EvalChoice and turns that choice into a loaded
 * network or a null pointer. The options only record what was asked; RequireModernForEval can then
 * check it after parsing, and LoadChosenNetwork does the loading.
 */
#include "common/network_choice.h"

#include "common/default_network.h"

NetworkLoad LoadNamedNetwork(Network& network, const std::string& name) {
  if (name.empty() || name == DefaultNetworkName())
    return LoadNetwork(network, DefaultNetworkFile());
  return LoadNetworkFile(network, name);
}

void AddEvalFileOption(CLI::App& command, EvalChoice& choice) {
  command
      .add_option("--evalfile", choice.evalFile,
                  std::string("the network file (default: the built-in ") + DefaultNetworkName() +
                      ")")
      ->type_name("FILE")
      ->each([&choice](const std::string&) { choice.named = true; });
}

void AddEvalOptions(CLI::App& command, EvalChoice& choice) {
  command
      .add_option_function<std::string>(
          "--eval", [&choice](const std::string& value) { choice.terms = value == "terms"; },
          "Modern's evaluation: net (a network, the default) or terms (the hand-made terms)")
      ->type_name("EVAL")
      ->check(CLI::IsMember({"net", "terms"}))
      ->each([&choice](const std::string&) { choice.named = true; });
  AddEvalFileOption(command, choice);
}

void RequireModernForEval(const EvalChoice& choice, bool modern) {
  // Naming an option counts even with its default value, so --eval net is refused as well.
  if (choice.named && !modern)
    throw CLI::ValidationError("the network options (--eval, --evalfile) need --search modern");
}

const Network* LoadChosenNetwork(const EvalChoice& choice, Network& network, std::string& fault) {
  // Null is returned for the terms too, with fault left untouched, so a caller tells the two cases
  // apart by the fault text.
  if (choice.terms) return nullptr;
  const NetworkLoad load = LoadNamedNetwork(network, choice.evalFile);
  fault = load.fault;
  return load.loaded ? &network : nullptr;
}
