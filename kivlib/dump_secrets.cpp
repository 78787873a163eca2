#include "kivlib/dump_secrets.h"

#include <cstddef>

#include "kivlib/firmware.h"
#include "kivlib/setup.h"
#include "proto/protocol.h"

namespace zv {

namespace {
// Request codes whose data carry a password, and the byte range (frame
// offsets) that a debug dump shows as '*'.
bool MaskedDumpRange(const uint8_t* frame, uint32_t length, uint32_t* from, uint32_t* to) {
    // A request frame: header (3), length (2), code, data, checksum. The
    // password requests carry the password's length at data byte 0 and its
    // characters after it; the length byte, the characters and the frame's
    // checksum (from which the sum of the characters follows) are masked.
    if (!frame || length < 7) return false;
    uint8_t code = frame[5];
    if (code != CMD_CHK_PASSWORD && code != CMD_SET_PASSWORD) return false;
    *from = 6;
    *to = length;
    return true;
}

void Mask(std::vector<uint8_t>& bytes, const FrameRange* ranges, size_t count) {
    for (size_t r = 0; r < count; ++r)
        for (uint32_t i = ranges[r].from; i < ranges[r].to && i < bytes.size(); ++i) bytes[i] = '*';
}
}  // namespace

bool MaskRaidSecrets(const uint8_t* sent, uint32_t sentLen, const uint8_t* received, uint32_t receivedLen,
                     std::vector<uint8_t>& maskedSent, std::vector<uint8_t>& maskedReceived) {
    FrameRange masked[5] = {};
    size_t n = 0;
    uint32_t from = 0, to = 0;
    if (sent && MaskedDumpRange(sent, sentLen, &from, &to)) masked[n++] = FrameRange{from, to};
    if (sent && DownloadBlockMaskedRange(sent, sentLen, &masked[n])) ++n;
    FrameRange setup[2] = {};
    const size_t ns = sent ? SetupSecretsInRequest(sent, sentLen, setup) : 0;
    for (size_t i = 0; i < ns; ++i) masked[n++] = setup[i];
    // A frame that carries secret setup bytes keeps its checksum out of the
    // dump too: the sum of the secret bytes follows from it and the rest.
    if (ns && sentLen) masked[n++] = FrameRange{sentLen - 1, sentLen};

    FrameRange replyMasked[3] = {};
    size_t nr = received && sent ? SetupSecretsInReply(sent, sentLen, received, receivedLen, setup) : 0;
    for (size_t i = 0; i < nr; ++i) replyMasked[i] = setup[i];
    if (nr && receivedLen >= 5) {
        // The reply frame's checksum follows its payload.
        const uint32_t sumAt =
            5u + (static_cast<uint32_t>(received[3]) | static_cast<uint32_t>(received[4]) << 8);
        if (sumAt < receivedLen) replyMasked[nr++] = FrameRange{sumAt, sumAt + 1};
    }
    if (n == 0 && nr == 0) return false;
    maskedSent.assign(sent, sent + sentLen);
    maskedReceived.assign(received, received ? received + receivedLen : received);
    Mask(maskedSent, masked, n);
    Mask(maskedReceived, replyMasked, nr);
    return true;
}

}  // namespace zv
