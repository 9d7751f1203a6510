// The twelve functions through which a chess host drives the engine. Records
// cross the library boundary as byte arrays; see host/records.h for layouts.
#pragma once

#include <cstdint>

extern "C" {
int Eng1(uint8_t* pvRecord, uint8_t* moveRecord, uint8_t* depthRecord, uint8_t* nodeRecord,
         uint8_t* settingsRecord, int32_t allowanceKb);
int Eng2();
void Eng3();
int Eng4();
int Eng5();
const char* Eng6();
const char* Eng7();
int Eng8();
int Eng9(const uint8_t* gameRecord);
void Eng10();
void Eng11();
int Eng12();
}
