/*
 * Routes the tool's console text. While a document is open and no report stream is set, text and
 * message lines go into the document; otherwise they are printed to the report stream or standard
 * output and flushed. The message functions format through FormatLine, which adds a prefix only in
 * the printed form, and error codes are named by a fixed table. Hex dumps are built as strings by
 * DumpText and sent on by PutDump.
 */
#include "console/output.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "console/document.h"

namespace zv {

FILE* g_Fm = nullptr;
int gDebugOutput = 0;
int gHelpEx = 0;

namespace {

struct ErrorText {
    uint64_t code;
    const char* text;
};

// Searched in order; the entry with code 255 ends the table and names every
// code that is not listed.
const ErrorText errormsgtable[] = {
    {0, "Success."},
    {1, "Failure."},
    {2, "Invalid Data Returned From Media."},
    {3, "Invalid Handle."},
    {4, "Failed To Write To Media."},
    {5, "Failed To Read From Media."},
    {6, "The Wrong Parameter(s)."},
    {7, "Failed To Open File."},
    {8, "Password Required."},
    {9, "Wrong Password."},
    {10, "Memory Too Small."},
    {11, "Failed To Allocate Necessary Memory."},
    {12, "Buffer Too Small."},
    {13, "Socket Error."},
    {14, "Invalid Socket."},
    {15, "Failed To Open COM Port."},
    {16, "Failed To Init Socket."},
    {17, "Invalid Interface."},
    {18, "No Such Device."},
    {19, "Timeout."},
    {20, "Timeout."},
    {21, "Controller Failed or Inactive."},
    {22, "Check Condition."},
    {63, "Unknown Status"},
    {65, "Gui Ok."},
    {66, "RaidSet Not Normal."},
    {67, "VolumeSet Not Normal."},
    {68, "No RaidSet."},
    {69, "No VolumeSet."},
    {70, "No Physical Drive."},
    {71, "Invalid Parameter."},
    {72, "Unsupported Command."},
    {73, "Disk Config Changed."},
    {74, "Invalid Password."},
    {75, "No Disk Space."},
    {76, "Checksum Error."},
    {77, "Password Required."},
    {78, "No More Data."},
    {79, "Internal Error."},
    {80, "Firmware CRC Error."},
    {81, "Firmware Invalid."},
    {82, "Firmware Update Failed."},
    {83, "Firmware No HDD."},
    {84, "End Of Data."},
    {255, "Unknown Status."},
};

// A null g_Fm means standard output, so SetOutput(nullptr) returns to it.
FILE* Cur() { return g_Fm ? g_Fm : stdout; }

// Formats into a 256-byte buffer: at most kMaxMsgText characters survive.
void FormatLine(DocLineKind kind, const char* prefix, const char* fmt, va_list ap) {
    char text[kMaxMsgText + 1];
    vsnprintf(text, sizeof text, fmt, ap);
    // Document lines carry their kind instead of the prefix; the prefix appears only in the
    // printed form, where Output also adds the newline.
    if (DocOpen() && !g_Fm) {
        DocAddLine(kind, text);
        return;
    }
    Output("%s%s\n", prefix, text);
}

const char kDumpHeader[] =
    "        0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F      ASCII      \n";

void Append(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* fmt, ...) {
    char buf[128];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    out += buf;
}

// Dumps go to standard output in the text form, into the document's
// messages in the JSON form.
void PutDump(const std::string& text) {
    if (DocOpen()) {
        DocAddLine(DocLineKind::Debug, text);
        return;
    }
    fputs(text.c_str(), stdout);
    fflush(stdout);
}

}  // namespace

int Output(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    if (DocOpen() && !g_Fm) {
        va_list copy;
        va_copy(copy, ap);
        // Measures first on a copy, because a va_list can be walked only once. The second pass
        // then formats into a buffer of exactly n + 1 bytes, and the trailing NUL is trimmed.
        const int n = vsnprintf(nullptr, 0, fmt, copy);
        va_end(copy);
        // An empty result or a formatting error adds nothing to the document, but the count is
        // still returned.
        if (n > 0) {
            std::string text(static_cast<size_t>(n) + 1, '\0');
            vsnprintf(&text[0], text.size(), fmt, ap);
            text.resize(static_cast<size_t>(n));
            DocAddText(text);
        }
        va_end(ap);
        return n;
    }
    FILE* f = Cur();
    int n = vfprintf(f, fmt, ap);
    va_end(ap);
    fflush(f);
    return n;
}

void SimpleMsg(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    FormatLine(DocLineKind::Plain, "", fmt, ap);
    va_end(ap);
}

void ErrMsg(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    FormatLine(DocLineKind::Error, "ErrMsg: ", fmt, ap);
    va_end(ap);
}

void Msg(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    FormatLine(DocLineKind::Message, "Message: ", fmt, ap);
    va_end(ap);
}

const char* GetErrorString(uint64_t code) {
    for (const ErrorText& e : errormsgtable) {
        // The first match wins. The 255 entry is last and matches any code, so unlisted codes such
        // as 23 or 100 get "Unknown Status.".
        if (e.code == code || e.code == 255) return e.text;
    }
    return "Unknown Status.";
}

void GuiErrMsg(uint64_t code) {
    if (DocOpen() && !g_Fm) {
        DocAddLine(DocLineKind::Result, GetErrorString(code), code);
        return;
    }
    // Prints at least two uppercase hex digits: code 6 gives "GuiErrMsg<0x06>: The Wrong
    // Parameter(s).".
    Output("%s<0x%02llX>: %s\n", "GuiErrMsg", static_cast<unsigned long long>(code),
           GetErrorString(code));
}

void SetOutput(FILE* stream) { g_Fm = stream; }
FILE* GetOutput() { return Cur(); }

void clearscreen(bool home) {
    if (DocOpen()) return;   // no terminal codes inside a document
    // ESC[2J clears the screen; ESC[1;1H moves the cursor to row 1, column 1.
    Output("\033[2J");
    if (home) Output("\033[1;1H");
}

void dumpdata(const void* bytes, uint32_t length) { PutDump(DumpText(bytes, length)); }

std::string DumpText(const void* bytes, uint32_t length) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    std::string out = kDumpHeader;
    const std::string rule = std::string(71, '=') + "\n";
    out += rule;
    // A null pointer gives the header and rules only. Length 20 gives two rows: offset 0000 with
    // 16 bytes and 0010 with 4 bytes, padded with three spaces per missing byte so the ASCII
    // column lines up.
    for (uint32_t row = 0; p && row * 16u < length; ++row) {
        uint32_t off = row * 16u;
        uint32_t n = length - off < 16u ? length - off : 16u;
        Append(out, "%04X | ", off);
        for (uint32_t i = 0; i < n; ++i) Append(out, "%02X ", p[off + i]);
        for (uint32_t i = n; i < 16; ++i) out += "   ";
        for (uint32_t i = 0; i < n; ++i) {
            uint8_t c = p[off + i];
            // DEL is a control byte too: it never reaches the terminal.
            out += static_cast<char>(c < 0x20 || c >= 0x7F ? '.' : c);
        }
        out += '\n';
    }
    out += rule;
    return out;
}

std::string CliDumpHeading(const void* bytes, uint32_t length) {
    std::string line;
    // Shows the length in hex and in decimal, so 32 appears as "(0x20)32".
    Append(line, " Address = %p, Length = (0x%x)%d\n", bytes, length, static_cast<int>(length));
    return line;
}

void dumpclidata(const void* bytes, uint32_t length) {
    PutDump(CliDumpHeading(bytes, length));
    dumpdata(bytes, length);
}

void dbgcallback(const uint8_t* sent, uint32_t sentLen, const uint8_t* received, uint32_t receivedLen) {
    // Does nothing unless debug output is on.
    if (!gDebugOutput) return;
    ErrMsg("SendData:");
    // A null buffer is dumped with length 0, so only the header and rules appear for that side.
    dumpdata(sent, sent ? sentLen : 0);
    ErrMsg("RcvdData:");
    dumpdata(received, received ? receivedLen : 0);
}

}  // namespace zv
