// The progress line of a download (console/progress.h) for as long as the
// scope lives: every block the firmware takes moves it on. With a signal
// hold it also ends the download between two blocks when a termination
// signal (Ctrl-C) comes.
//
//   SignalHold hold;
//   DownloadProgressScope progress(*this);   // in a handler of the command set
//   progress.StopOnSignal(&hold);
//   rc = KivUpdateFirmware(image, length);
//   if (progress.Interrupted()) ...          // the signal taken
#pragma once
#include "console/progress.h"
#include "kivlib/kivlib.h"
#include "util/signal_hold.h"

namespace zv {

class DownloadProgressScope : public DownloadProgress {
public:
    explicit DownloadProgressScope(CKivlib& lib, const char* what = "Sending Block") : m_lib(lib), m_line(what) {
        m_lib.SetDownloadProgress(this);
    }
    ~DownloadProgressScope() override { m_lib.SetDownloadProgress(nullptr); }
    DownloadProgressScope(const DownloadProgressScope&) = delete;
    DownloadProgressScope& operator=(const DownloadProgressScope&) = delete;

    void Blocks(uint32_t sent, uint32_t total) override {
        m_sent = sent;
        m_total = total;
        m_line.Update(sent, total);
    }
    // A termination signal the hold keeps waiting ends the download.
    void StopOnSignal(SignalHold* hold) { m_hold = hold; }
    bool Stop() override {
        if (m_hold && m_interrupted == 0) m_interrupted = m_hold->TakePending();
        return m_interrupted != 0;
    }
    // The signal that ended the download (0: none).
    int Interrupted() const { return m_interrupted; }
    // Ends the line before the next message.
    void Finish() { m_line.Finish(); }
    uint32_t Sent() const { return m_sent; }
    uint32_t Total() const { return m_total; }

private:
    CKivlib& m_lib;
    ProgressLine m_line;
    uint32_t m_sent = 0;
    uint32_t m_total = 0;
    SignalHold* m_hold = nullptr;
    int m_interrupted = 0;
};

}  // namespace zv
