// The progress line of a download (console/progress.h) for as long as the
// scope lives: every block the firmware takes moves it on.
//
//   DownloadProgressScope progress(*this);   // in a handler of the command set
//   rc = KivUpdateFirmware(image, length);
#pragma once
#include "console/progress.h"
#include "kivlib/kivlib.h"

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
    // Ends the line before the next message.
    void Finish() { m_line.Finish(); }
    uint32_t Sent() const { return m_sent; }
    uint32_t Total() const { return m_total; }

private:
    CKivlib& m_lib;
    ProgressLine m_line;
    uint32_t m_sent = 0;
    uint32_t m_total = 0;
};

}  // namespace zv
