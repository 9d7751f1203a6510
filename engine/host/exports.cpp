/*
 * Drives the engine through C functions that share one Engine object, which keeps the session,
 * tables, game and limits between calls. Eng1 must succeed first, since Eng9 returns 0 without it;
 * Eng2 releases what was set up and clears the flag, so that Eng1 can run again. Eng9 takes a
 * record through import, limits and RunSearch, while Eng3 and Eng4 reach a running search only
 * through two atomic flags.
 */
#include "host/exports.h"

#include "egtb/tb_adapter.h"
#include "host/byte_order.h"
#include "host/host_settings.h"
#include "host/import_clock.h"
#include "host/import_position.h"
#include "host/records.h"
#include "host/reports.h"
#include "host/session.h"
#include "platform/notice.h"
#include "platform/ticks.h"
#include "search/hash_tables.h"
#include "search/run_search.h"

namespace {

constexpr const char* AuthorText = "The Korvane developers";
constexpr const char* EngineName = "Korvane 3.14";
// Fixed answers of Eng8 and Eng12 that the host's protocol expects; their
// meaning is the host's own.
constexpr int HostRating = 2200;
constexpr int HostTag = 8240;

} // namespace

extern "C" {

int Eng1(uint8_t* pvRecord, uint8_t* moveRecord, uint8_t* depthRecord, uint8_t* nodeRecord,
         uint8_t* settingsRecord, int32_t allowanceKb) {
  if (Engine.initFlag == 1 || Engine.session.pvRecord != nullptr) return 1;
  Engine.initFlag = 1;
  SizeHashTables(Engine.tables, allowanceKb / 1024);
  Engine.session = {pvRecord, moveRecord, depthRecord, nodeRecord, settingsRecord};
  // Clearing the low ten bits matches the division above: 5000 KB sizes the tables from 4
  // megabytes and reports 4096.
  WriteI32(settingsRecord, SettingsAllowanceOffset, allowanceKb & ~1023);
  Engine.hostOptions.style = ConfiguredSearchStyle();
  NoticeHandle notice = ShowNotice();
  TbConfigure();
  CloseNotice(notice);
  return 0;
}

int Eng2() {
  if (Engine.initFlag == 0) return 0;
  FreeHashTables(Engine.tables);
  FreeHelpers(Engine.helpers);
  TbShutdown();
  Engine.session = {};
  Engine.initFlag = 0;
  return 1;
}

void Eng3() {
  StopFlag.store(1, std::memory_order_relaxed);
}

int Eng4() {
  return SearchingFlag.load(std::memory_order_relaxed);
}

int Eng5() {
  return Engine.initFlag;
}

const char* Eng6() {
  return AuthorText;
}

const char* Eng7() {
  return EngineName;
}

int Eng8() {
  return HostRating;
}

// An engine that is not initialised has no tables to search with, and a
// record it cannot accept leaves the previous game in place: both get 0.
int Eng9(const uint8_t* gameRecord) {
  if (Engine.initFlag == 0 || gameRecord == nullptr) return 0;
  if (!ImportPosition(gameRecord, Engine.game)) return 0;
  Engine.limits = ImportTimeControl(gameRecord);
  // The import returns a fresh set of limits, so the node limit and the stop pointer have to be
  // filled in again for each search.
  Engine.limits.nodeLimit = Engine.nodeLimit;
  Engine.limits.stop = &StopFlag;
  ReportSearchStart();
  SearchingFlag.store(1, std::memory_order_relaxed);
  StopFlag.store(0, std::memory_order_relaxed);
  Engine.searchStartTicks = MillisecondTicks();
  SearchReports reports = HostReports();
  reports.context = Engine.lineReports.context;
  reports.line = Engine.lineReports.line;
  // Options set by a tool replace the host's as a whole, including the style Eng1 read.
  const SearchOptions& options = Engine.toolOptionsSet ? Engine.toolOptions : Engine.hostOptions;
  const int move = RunSearch(Engine.worker, Engine.helpers, Engine.tables, Engine.game,
                             Engine.limits, reports, options);
  SearchingFlag.store(0, std::memory_order_relaxed);
  return move;
}

void Eng10() {
  // This lasts until the next Eng9, whose import sets the flag anew from its record.
  Engine.limits.analysisMode = false;
}

void Eng11() {}

int Eng12() {
  return HostTag;
}

} // extern "C"
