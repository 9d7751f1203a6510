// Func3 of our hosts: the engine module resolves it from the process that
// loads it and calls it with every report. It forwards to a handler that the
// running command sets (to print reports, or to collect them); with no
// handler the reports are dropped.
#pragma once

#include <functional>

#include "platform/host_callback.h"

// code: message 340..344; word16, word8: the record's words at offsets 16 and
// 8; record: the report record the engine just filled.
using Func3Handler = std::function<void(int code, int word16, int word8, void* record)>;

// Replaces the handler (an empty one drops the reports). Not to be called
// while the engine may be reporting.
void SetFunc3Handler(Func3Handler handler);
