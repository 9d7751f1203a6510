// The evaluation a command's Modern search runs: a network (the one built
// into the program, or a file) or the hand-made terms, and the command-line
// options that choose it.
#pragma once

#include <string>

#include "common/command_line.h"
#include "eval/network.h"

// Loads the network that `name` names: the built-in one for "" or its own
// name (DefaultNetworkName), else the file at that path. On a fault the
// network is left as it was.
NetworkLoad LoadNamedNetwork(Network& network, const std::string& name);

struct EvalChoice {
  bool terms = false;   // --eval terms
  std::string evalFile; // --evalfile; "": the built-in network
  bool named = false;   // either option given
};

// --evalfile FILE alone, and with --eval net|terms.
void AddEvalFileOption(CLI::App& command, EvalChoice& choice);
void AddEvalOptions(CLI::App& command, EvalChoice& choice);

// Refuses the options, in a command's parse callback, unless the command
// searches in the Modern style: only Modern evaluates with a network.
void RequireModernForEval(const EvalChoice& choice, bool modern);

// The network the choice asks for, loaded into `network`: what a search is
// handed (null for the terms). On a fault, null and the fault in `fault`.
const Network* LoadChosenNetwork(const EvalChoice& choice, Network& network, std::string& fault);
