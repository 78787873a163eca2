// Console output: every line the tool prints goes through these functions to
// the current output stream (standard output, or a report file for a while).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace zv {


extern FILE* g_Fm;           // current output stream; standard output when null
extern int gDebugOutput;     // hexadecimal dump of every exchange
extern int gHelpEx;          // extended section of the sys help

int Output(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void SimpleMsg(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void ErrMsg(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Msg(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void GuiErrMsg(uint64_t code);
const char* GetErrorString(uint64_t code);
void SetOutput(FILE* stream);
FILE* GetOutput();
void clearscreen(bool home);
void dumpdata(const void* bytes, uint32_t length);
// The text dumpdata prints: header, rule, 16 bytes a row in hex and ASCII, rule.
std::string DumpText(const void* bytes, uint32_t length);
void dumpclidata(const void* bytes, uint32_t length);
// The line dumpclidata prints before the dump.
std::string CliDumpHeading(const void* bytes, uint32_t length);
// The debug dump of one exchange (while gDebugOutput is set): "SendData:",
// the request bytes, "RcvdData:", the reply bytes, as the library hands them
// over (its secrets already masked).
void dbgcallback(const uint8_t* sent, uint32_t sentLen, const uint8_t* received, uint32_t receivedLen);

// Longest text of one SimpleMsg/ErrMsg/Msg line (longer texts are cut).
constexpr int kMaxMsgText = 255;

}  // namespace zv
