// Flash operations of the SAS adapter library and the identity texts that
// live in the flash.
#include <cstring>
#include <memory>
#include <new>

#include "saslib/kivlib_sas.h"
#include "util/deferred_signal.h"
#include "util/le.h"
#include "util/signal_hold.h"

namespace zv {

namespace {
constexpr uint32_t kResultFailure = 1;   // flash size 0, or no memory for the image
}  // namespace

uint8_t CKivlibSAS::ComputeCheckSum(const uint8_t* p, uint32_t len) {
    uint8_t sum = 0;
    for (uint32_t i = 0; i < len; ++i) sum = static_cast<uint8_t>(sum + p[i]);
    return static_cast<uint8_t>(0u - sum);
}

uint32_t CKivlibSAS::KivGetFlashSize(uint32_t* size) {
    if (!size) return KIV_ERR_PARAM;
    uint8_t reply[kSasFlashReplyCap] = {};
    int32_t len = 0;
    const uint8_t fn = kSasFlashFnSize;
    uint32_t copied = 0;
    uint32_t rc = Exchange(kSasCmdFlash, &fn, 1, reply, sizeof reply, len, &copied);
    if (rc != KIV_OK) {
        *size = 0;
        return rc;
    }
    // A reply shorter than four bytes (a bare status) reads as size 0.
    const uint32_t reported = rd32(reply);
    if (reported == 0) return kResultFailure;
    *size = reported;
    return KIV_OK;
}

uint32_t CKivlibSAS::KivFlashRead(uint8_t* buf, uint32_t address) {
    uint32_t got = 0;
    return FlashReadBytes(buf, address, &got);
}

uint32_t CKivlibSAS::FlashReadBytes(uint8_t* buf, uint32_t address, uint32_t* got) {
    *got = 0;
    if (!buf) return KIV_ERR_PARAM;
    uint8_t data[kSasFlashReadDataLen] = {};
    data[0] = kSasFlashFnRead;
    wr32(data + 1, address);
    uint8_t reply[kSasFlashReplyCap];
    int32_t len = 0;
    uint32_t copied = 0;
    uint32_t rc = Exchange(kSasCmdFlash, data, sizeof data, reply, sizeof reply, len, &copied);
    if (rc == KIV_OK && copied) {
        *got = copied < kSasFlashBlockSize ? copied : kSasFlashBlockSize;
        std::memcpy(buf, reply, *got);
    }
    return rc;
}

uint32_t CKivlibSAS::KivFlashWrite(const uint8_t* buf, uint32_t address) {
    if (!buf) return KIV_ERR_PARAM;
    uint8_t data[kSasFlashWriteDataLen] = {};
    data[0] = kSasFlashFnWrite;
    wr32(data + 1, address);
    std::memcpy(data + kSasFlashWriteBlockAt, buf, kSasFlashBlockSize);
    uint8_t reply[kSasFlashReplyCap];
    int32_t len = 0;
    return SASCmdReadWrite(kSasCmdFlash, data, sizeof data, reply, sizeof reply, len);
}

uint32_t CKivlibSAS::KivFlashErase() {
    uint8_t reply[kSasFlashEraseReplyCap];
    int32_t len = 0;
    const uint8_t fn = kSasFlashFnErase;
    return SASCmdReadWrite(kSasCmdFlash, &fn, 1, reply, sizeof reply, len);
}

template <class Step>
uint32_t CKivlibSAS::Retried(Step step) {
    uint32_t rc = step();
    for (int tries = 1; rc != KIV_OK && tries < kSasFlashWriteTries; ++tries) {
        // Any other request first: the driver stops waiting for a reply that
        // was lost, and the same request is then a new one, not a poll for
        // the old. The size request changes nothing in the flash.
        uint32_t size = 0;
        KivGetFlashSize(&size);
        rc = step();
    }
    return rc;
}

uint32_t CKivlibSAS::KivUpdateFlashData(const char* data, int length, int offset) {
    m_flashOutcome = SasFlashOutcome();
    if (!data || length <= 0) return KIV_ERR_PARAM;
    uint32_t size = 0;
    uint32_t rc = KivGetFlashSize(&size);
    if (rc != KIV_OK) return rc;
    const uint32_t len = static_cast<uint32_t>(length);
    // A size no adapter has is not believed: no buffer is sized from it.
    if (size > kSasFlashMaxSize) return kResultFailure;
    // The bytes must fit in the flash where they go, before anything is
    // read or erased.
    if (size < len || offset < 0 || static_cast<uint32_t>(offset) > size - len) return KIV_ERR_PARAM;

    std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[size]());
    if (!image) return kResultFailure;

    for (uint32_t at = 0; at < size; at += kSasFlashBlockSize) {
        const uint32_t piece = size - at < kSasFlashBlockSize ? size - at : kSasFlashBlockSize;
        uint8_t block[kSasFlashBlockSize] = {};
        uint32_t got = 0;
        rc = FlashReadBytes(block, at, &got);
        if (rc != KIV_OK) return rc;   // nothing erased yet: the flash is untouched
        // A read that brought less than its piece (a bare status) would
        // write zeros back over the rest of the block: fail before the erase.
        if (got < piece) return KIV_ERR_READ_MEDIA;
        std::memcpy(image.get() + at, block, piece);
    }

    std::memcpy(image.get() + offset, data, len);
    const uint32_t summed = size - 1 < kSasFlashTailSize - 1 ? size - 1 : kSasFlashTailSize - 1;
    image[size - 1] = ComputeCheckSum(image.get() + (size - 1 - summed), summed);

    // From the erase on, the adapter holds no whole image until the last
    // block is in: Ctrl-C, kill or a dropped terminal must not cut this in
    // two. A signal that comes waits, and is answered once the command has
    // said how the update ended.
    struct HeldUntilWritten {
        SasFlashOutcome& outcome;
        SignalHold hold;
        ~HeldUntilWritten() {
            for (int sig = hold.TakePending(); sig != 0; sig = hold.TakePending()) {
                if (outcome.heldSignal == 0) outcome.heldSignal = sig;
                DeferSignal(sig);
            }
        }
    } held{m_flashOutcome, {}};

    m_flashOutcome.blocks = (size + kSasFlashBlockSize - 1) / kSasFlashBlockSize;
    m_flashOutcome.eraseSent = true;
    rc = Retried([this] { return KivFlashErase(); });
    if (rc != KIV_OK) return rc;
    m_flashOutcome.erased = true;

    for (uint32_t at = 0; at < size; at += kSasFlashBlockSize) {
        const uint32_t piece = size - at < kSasFlashBlockSize ? size - at : kSasFlashBlockSize;
        uint8_t block[kSasFlashBlockSize] = {};
        std::memcpy(block, image.get() + at, piece);
        rc = Retried([&] { return KivFlashWrite(block, at); });
        if (rc != KIV_OK) {
            // Left erased and partly written: the caller must say so.
            m_flashOutcome.failedBlock = at / kSasFlashBlockSize + 1;
            m_flashOutcome.failedAddress = at;
            return rc;
        }
    }
    m_flashOutcome.complete = true;
    return rc;
}

namespace {
// The identity texts end `back` bytes before the end of the flash.
uint32_t WriteIdentityText(CKivlibSAS& lib, const char* text, uint32_t back) {
    if (!text) return KIV_ERR_PARAM;
    uint32_t size = 0;
    uint32_t rc = lib.KivGetFlashSize(&size);
    if (rc != KIV_OK) return rc;
    if (size > kSasFlashMaxSize) return kResultFailure;   // not believed (see KivUpdateFlashData)
    const size_t len = std::strlen(text);
    if (len > 0x7FFFFFFFu) return KIV_ERR_PARAM;
    const int64_t offset = static_cast<int64_t>(size) - static_cast<int64_t>(back);
    if (offset < 0) return KIV_ERR_PARAM;
    return lib.KivUpdateFlashData(text, static_cast<int>(len), static_cast<int>(offset));
}
}  // namespace

uint32_t CKivlibSAS::KivSetVendorString(const char* text) {
    return WriteIdentityText(*this, text, kSasVendorStringBack);
}

uint32_t CKivlibSAS::KivSetModelString(const char* text) {
    return WriteIdentityText(*this, text, kSasModelStringBack);
}

}  // namespace zv
