// The mail command set: the SMTP server and login, the sender, four
// recipients and which events are mailed. SAS controllers keep a level and a
// no-event notice per recipient; the others one of each for all. (The
// router refuses the set on a controller without the management port; help
// pages in commands/help_net.cpp.)
#include <cstring>
#include <string>
#include <strings.h>

#include "commands/cli_commands.h"
#include "commands/net_args.h"
#include "commands/raid_display.h"
#include "commands/views_net.h"
#include "console/document.h"

namespace zv {

namespace {

// The mail configuration as read, holding the SMTP password: cleared when
// it goes.
struct MailConfig {
    _MAIL_CONFIG m;
    MailConfig() { std::memset(&m, 0, sizeof m); }
    ~MailConfig() {
        volatile uint8_t* p = reinterpret_cast<volatile uint8_t*>(&m);
        for (size_t i = 0; i < sizeof m; ++i) p[i] = 0;
    }
};

// A text key that is present replaces its field: cleared, then filled with
// the value unless it is NULL (any case). The table has refused values
// longer than the field. True when the key was present.
template <size_t N>
bool ApplyText(const ArgReader& args, const char* key, uint8_t (&field)[N]) {
    if (!args.Has(key)) return false;
    const std::string& v = args.Text(key);
    std::memset(field, 0, N);
    if (strcasecmp(v.c_str(), "NULL") != 0) std::memcpy(field, v.data(), v.size() < N ? v.size() : N);
    return true;
}

}  // namespace

int CKivlibCLI::Exe_Mail_Set_IpAddr_Cmd(int count, char** words) {
    return SetAddress(count, words, &CKivlibCLI::KivSetMailSmtpIp, "SMTP Server IP Address");
}

int CKivlibCLI::Exe_Mail_Set_Account_Cmd(int count, char** words) {
    // A name or password that does not fit is refused before anything is
    // read or written: the account is written whole or not at all.
    ArgReader args(count, words, kMailAccountArgs);
    if (!args.ReadAll()) return 1;
    MailConfig cfg;
    const uint32_t rc = KivGetMailInfo(&cfg.m);
    if (rc != KIV_OK) return Result(rc);
    ApplyText(args, "name", cfg.m.account);
    ApplyText(args, "password", cfg.m.password);
    // Both fields are written, the unchanged one with its old value.
    char name[kMailAccountBytes + 1] = {0};
    char password[kMailPasswordBytes + 1] = {0};
    std::memcpy(name, cfg.m.account, kMailAccountBytes);
    std::memcpy(password, cfg.m.password, kMailPasswordBytes);
    const uint32_t result = KivSetMailSmtpLoginAccount(name, password);
    volatile char* p = password;
    for (size_t i = 0; i < sizeof password; ++i) p[i] = 0;
    return Result(result);
}

int CKivlibCLI::Exe_Mail_Set_Sender_Cmd(int count, char** words) {
    ArgReader args(count, words, kMailSenderArgs);
    if (!args.ReadAll()) return 1;
    MailConfig cfg;
    const uint32_t rc = KivGetMailInfo(&cfg.m);
    if (rc != KIV_OK) return Result(rc);
    _MAIL_ADDR entry = cfg.m.sender;
    ApplyText(args, "name", entry.name);
    ApplyText(args, "addr", entry.addr);
    // Written also when no key is given.
    return Result(KivSetMailAddr(0, &entry));
}

int CKivlibCLI::Exe_Mail_Set_MailTo_Cmd(int count, char** words, uint32_t recipient) {
    if (recipient < 1 || recipient > kMailRecipients) {
        ErrMsg("Invalid Parameter.");
        return 1;
    }
    MailConfig cfg;
    const uint32_t rc = KivGetMailInfo(&cfg.m);
    if (rc != KIV_OK) return static_cast<int>(rc);
    // Every value is checked before anything is written. The level and the
    // notice exist per recipient only on SAS controllers; elsewhere they are
    // ignored.
    const bool perRecipient = IsSas(CachedSysInfo());
    ArgReader args(count, words, kMailToArgs);
    for (const char* key : {"name", "addr", "evtlevel", "noevtfor24h"}) {
        const bool own = std::strcmp(key, "name") == 0 || std::strcmp(key, "addr") == 0;
        if ((own || perRecipient) && args.Read(key) == ArgState::Bad) return 1;
    }
    _MAIL_ADDR entry = cfg.m.mailTo[recipient - 1];
    const bool changed = ApplyText(args, "name", entry.name) | ApplyText(args, "addr", entry.addr);
    // Written in this order, each value present; the command ends with the
    // first write that failed, not with a later one's success.
    uint32_t result = KIV_OK;
    auto keep = [&result](uint32_t rc) {
        if (result == KIV_OK) result = rc;
    };
    if (changed) keep(KivSetMailAddr(recipient, &entry));
    if (perRecipient && args.Has("evtlevel"))
        keep(KivSetMailEvtLevel(static_cast<uint32_t>(args.Int("evtlevel")), recipient));
    if (perRecipient && args.Has("noevtfor24h"))
        keep(KivSetMailNoEvtFor24Hours(static_cast<uint32_t>(args.Int("noevtfor24h")), recipient));
    return static_cast<int>(result);
}

int CKivlibCLI::Exe_Mail_Set_MailTo1_Cmd(int c, char** w) { return Result(Exe_Mail_Set_MailTo_Cmd(c, w, 1)); }
int CKivlibCLI::Exe_Mail_Set_MailTo2_Cmd(int c, char** w) { return Result(Exe_Mail_Set_MailTo_Cmd(c, w, 2)); }
int CKivlibCLI::Exe_Mail_Set_MailTo3_Cmd(int c, char** w) { return Result(Exe_Mail_Set_MailTo_Cmd(c, w, 3)); }
int CKivlibCLI::Exe_Mail_Set_MailTo4_Cmd(int c, char** w) { return Result(Exe_Mail_Set_MailTo_Cmd(c, w, 4)); }

int CKivlibCLI::Exe_Mail_Set_EvtLevel_Cmd(int count, char** words) {
    ArgReader args(count, words, kMailLevelArgs);
    if (!args.ReadAll()) return 1;
    return Result(KivSetMailEvtLevel(static_cast<uint32_t>(args.Int("p")), 1));
}

int CKivlibCLI::Exe_Mail_Set_NoLevel_Cmd(int count, char** words) {
    ArgReader args(count, words, kMailNoEventArgs);
    if (!args.ReadAll()) return 1;
    return Result(KivSetMailNoEvtFor24Hours(static_cast<uint32_t>(args.Int("p")), 1));
}

int CKivlibCLI::Exe_MAIL_Info_Cmd(int, char**) {
    MailConfig cfg;
    const uint32_t rc = KivGetMailInfo(&cfg.m);
    if (rc != KIV_OK) return Result(rc);
    Emit(DescribeMailInfo(cfg.m, IsSas(CachedSysInfo())));
    return Result(KIV_OK);
}

}  // namespace zv
