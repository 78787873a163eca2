// The management port, mail, SNMP and NTP settings: record reads and the
// one-value writers over setup fields, and the three settings that travel as
// commands of their own (kivlib/netcfg.h).
#include "kivlib/netcfg.h"

#include <cstring>
#include <vector>

#include "kivlib/kivlib.h"
#include "kivlib/kivlib_all.h"

namespace zv {

namespace {

// Scratch buffers of the field reads.
constexpr uint32_t kNetScratch = 64;
constexpr uint32_t kSettingScratch = 1024;

// A buffer that may hold a secret (the SMTP password) and is cleared when
// it goes.
class WipedBuffer {
public:
    explicit WipedBuffer(size_t n) : m_b(n, 0) {}
    ~WipedBuffer() {
        volatile uint8_t* p = m_b.data();
        for (size_t i = 0; i < m_b.size(); ++i) p[i] = 0;
    }
    uint8_t* data() { return m_b.data(); }
    uint32_t size() const { return static_cast<uint32_t>(m_b.size()); }

private:
    std::vector<uint8_t> m_b;
};

// The first `width` bytes of a zero-filled buffer holding at most `width`
// characters of text (a longer text is cut to the field).
void CutText(const char* text, uint8_t* out, size_t width) {
    std::memset(out, 0, width);
    std::memcpy(out, text, strnlen(text, width));
}

// Byte `position` of a field: an offset adjustment.
CFieldInfo ByteOf(uint32_t position) { return CFieldInfo(position, 1, FI_ADD_OFFSET); }

}  // namespace

uint32_t CKivlib::ReadSettingInto(uint32_t field, void* dst, size_t width, uint32_t scratch) {
    WipedBuffer buf(scratch);
    uint32_t len = 0;
    const uint32_t rc = KivReadSetupData(field, buf.data(), buf.size(), len);
    // Only what the read delivered is copied; the rest keeps its pre-fill.
    if (len > 0) BoundedCopy(static_cast<uint8_t*>(dst), width, buf.data(), len);
    return rc;
}

uint32_t CKivlib::WriteAddressSetting(uint32_t field, const char* text) {
    uint8_t ip[4];
    if (!text || !ParseIpv4Text(text, ip)) return KIV_ERR_PARAM;
    return KivWriteSetupData(field, ip, sizeof ip);
}

// ---- reads --------------------------------------------------------------------------
//
// Every field is read; one that cannot be read keeps its pre-fill. The
// result is that of the first read that failed: a record with a field
// missing is not passed off as read, so an editor that starts from it
// (mail account, sender, recipients; net ipaddr) never writes a pre-fill
// back over a stored value.

namespace {
class FirstFailure {
public:
    void operator+=(uint32_t rc) {
        if (m_rc == KIV_OK) m_rc = rc;
    }
    uint32_t rc() const { return m_rc; }

private:
    uint32_t m_rc = KIV_OK;
};
}  // namespace

uint32_t CKivlib::KivGetOnBoardNetInfo(_NET_INFO* info) {
    if (!info) return KIV_ERR_PARAM;
    if (m_sysInfo.hasEthernet == 0) return KIV_ERR_UNSUPPORTED;
    FirstFailure rc;
    rc += ReadSettingInto(FLD_DHCP, &info->dhcp, 1, kNetScratch);
    rc += ReadSettingInto(FLD_IP_ADDRESS, info->localIp, 4, kNetScratch);
    rc += ReadSettingInto(FLD_SUBNET_MASK, info->subnetMask, 4, kNetScratch);
    rc += ReadSettingInto(FLD_GATEWAY, info->gatewayIp, 4, kNetScratch);
    rc += ReadSettingInto(FLD_HTTP_PORT, &info->httpPort, 2, kNetScratch);
    rc += ReadSettingInto(FLD_TELNET_PORT, &info->telnetPort, 2, kNetScratch);
    rc += ReadSettingInto(FLD_SMTP_PORT, &info->smtpPort, 2, kNetScratch);
    std::memcpy(info->currentIp, m_sysInfo.ipAddress, 4);
    std::memcpy(info->macAddress, m_sysInfo.fibreNameSeed, kMacAddressBytes);
    return rc.rc();
}

uint32_t CKivlib::KivGetMailInfo(_MAIL_CONFIG* config) {
    if (!config) return KIV_ERR_PARAM;
    std::memset(config, 0, sizeof *config);
    FirstFailure rc;
    rc += ReadSettingInto(FLD_SMTP_SERVER, config->smtpServerIp, 4, kSettingScratch);
    rc += ReadSettingInto(FLD_SMTP_ACCOUNT, config->account, sizeof config->account, kSettingScratch);
    rc += ReadSettingInto(FLD_SMTP_PASSWORD, config->password, sizeof config->password, kSettingScratch);
    rc += ReadSettingInto(FLD_MAIL_ADDRESS1, &config->sender, sizeof config->sender, kSettingScratch);
    for (uint32_t r = 0; r < kMailRecipients; ++r)
        rc += ReadSettingInto(FLD_MAIL_ADDRESS1 + 1 + r, &config->mailTo[r], sizeof config->mailTo[r], kSettingScratch);
    // One byte per recipient: recipient 1 in fields 39 and 40, recipients 2
    // to 4 in the bytes of fields 99 and 100.
    uint8_t first = 0, rest[3] = {0, 0, 0};
    rc += ReadSettingInto(FLD_MAIL_EVENT_LEVEL, &first, 1, kSettingScratch);
    rc += ReadSettingInto(FLD_MAIL_EVENT_LEVELS, rest, 3, kSettingScratch);
    config->evtLevel[0] = first;
    for (int i = 0; i < 3; ++i) config->evtLevel[i + 1] = rest[i];
    first = 0;
    std::memset(rest, 0, sizeof rest);
    rc += ReadSettingInto(FLD_MAIL_NO_EVENT_NOTICE, &first, 1, kSettingScratch);
    rc += ReadSettingInto(FLD_MAIL_NO_EVENT_NOTICES, rest, 3, kSettingScratch);
    config->noEvtFor24h[0] = first;
    for (int i = 0; i < 3; ++i) config->noEvtFor24h[i + 1] = rest[i];
    return rc.rc();
}

uint32_t CKivlib::KivGetSnmpInfo(_SNMP_CONFIG* config) {
    if (!config) return KIV_ERR_PARAM;
    std::memset(config, 0x20, sizeof *config);
    config->evtLevel = 0;
    FirstFailure rc;
    for (uint32_t i = 0; i < kSnmpTraps; ++i)
        rc += ReadSettingInto(FLD_SNMP_TRAP_ADDRESS1 + i, config->trapIp[i], 4, kSettingScratch);
    for (uint32_t i = 0; i < kSnmpTraps; ++i)
        rc += ReadSettingInto(FLD_SNMP_TRAP_PORT1 + i, &config->trapPort[i], 2, kSettingScratch);
    rc += ReadSettingInto(FLD_SNMP_COMMUNITY, config->community, sizeof config->community, kSettingScratch);
    rc += ReadSettingInto(FLD_SNMP_CONTACT, config->contact, sizeof config->contact, kSettingScratch);
    rc += ReadSettingInto(FLD_SNMP_LOCATION, config->location, sizeof config->location, kSettingScratch);
    rc += ReadSettingInto(FLD_SNMP_NAME, config->name, sizeof config->name, kSettingScratch);
    uint8_t level = 0;
    rc += ReadSettingInto(FLD_SNMP_EVENT_LEVEL, &level, 1, kSettingScratch);
    config->evtLevel = level;
    const uint32_t path = ReadSettingInto(FLD_SNMP_PATH, &config->path, 1, kSettingScratch);
    // The path exists in layout 0 only. Elsewhere the record is as complete
    // as the layout allows: the missing trailing field does not fail it.
    CFieldInfo place;
    const bool absent = path == KIV_ERR_UNSUPPORTED && m_tableNumber >= 0 &&
                        gettablefieldinfo(m_tableNumber, FLD_SNMP_PATH, &place) && !place.Exists();
    if (!absent) rc += path;
    return rc.rc();
}

uint32_t CKivlib::KivGetNtpInfo(_NTP_CONFIG* config) {
    if (!config) return KIV_ERR_PARAM;
    std::memset(config, 0, sizeof *config);
    std::memset(config->ntpServerIp, 0x20, sizeof config->ntpServerIp);
    FirstFailure rc;
    rc += ReadSettingInto(FLD_NTP_SERVER1, config->ntpServerIp[0], 4, kSettingScratch);
    rc += ReadSettingInto(FLD_NTP_SERVER2, config->ntpServerIp[1], 4, kSettingScratch);
    rc += ReadSettingInto(FLD_NTP_TIME_ZONE, &config->timeZone, 1, kSettingScratch);
    rc += ReadSettingInto(FLD_DAYLIGHT_SAVING, &config->dayLightSaving, 1, kSettingScratch);
    return rc.rc();
}

// ---- commands of their own ------------------------------------------------------------

uint32_t CKivlib::KivSetDhcpIp(uint8_t dhcp, const char* text) {
    uint8_t ip[4];
    if (!text || !ParseIpv4Text(text, ip)) return KIV_ERR_PARAM;
    uint8_t data[kSetDhcpDataLen];
    BuildSetDhcpData(dhcp, ip, data);
    return SendCommand(CMD_SET_DHCP, data, sizeof data);
}

uint32_t CKivlib::KivSetMacAddr(const uint8_t* mac) {
    if (!mac) return KIV_ERR_PARAM;
    uint8_t address[kMacAddressBytes];
    std::memcpy(address, mac, sizeof address);
    uint8_t data[kSetMacDataLen];
    BuildSetMacData(address, data);
    return SendCommand(CMD_SET_MAC, data, sizeof data);
}

uint32_t CKivlib::KivSetTermPort(uint8_t a, uint8_t b, uint8_t c) {
    if (a > 1 || b > 7 || c > 1) return KIV_ERR_PARAM;
    const uint8_t data[kSetTermPortDataLen] = {a, b, 1, c, 0, 0};
    return SendCommand(CMD_SET_TERMPORT, data, sizeof data);
}

// ---- the management port ------------------------------------------------------------------

uint32_t CKivlib::KivSetEthernetMask(const char* text) {
    if (m_sysInfo.hasEthernet == 0) return KIV_ERR_UNSUPPORTED;
    return WriteAddressSetting(FLD_SUBNET_MASK, text);
}

uint32_t CKivlib::KivSetGatewayIp(const char* text) {
    if (m_sysInfo.hasEthernet == 0) return KIV_ERR_UNSUPPORTED;
    return WriteAddressSetting(FLD_GATEWAY, text);
}

// ---- mail ---------------------------------------------------------------------------------

uint32_t CKivlib::KivSetMailSmtpIp(const char* text) {
    if (m_sysInfo.hasEthernet == 0) return KIV_ERR_UNSUPPORTED;
    return WriteAddressSetting(FLD_SMTP_SERVER, text);
}

uint32_t CKivlib::KivSetMailSmtpLoginAccount(const char* name, const char* password) {
    if (m_sysInfo.hasEthernet == 0) return KIV_ERR_UNSUPPORTED;
    // The account is written whole or not at all: a name or password that
    // does not fit its field is refused before anything is written.
    if ((name && strnlen(name, kMailAccountBytes) > kMailAccountBytes - 1) ||
        (password && strnlen(password, kMailPasswordBytes) > kMailPasswordBytes - 1))
        return KIV_ERR_PARAM;
    uint32_t rc = KIV_OK;
    // With both given, the name stored now is read first: a password write
    // that fails puts it back, so the account is never half changed.
    uint8_t previous[kMailAccountBytes] = {0};
    if (name && password) {
        uint32_t len = 0;
        rc = KivReadSetupData(FLD_SMTP_ACCOUNT, previous, sizeof previous, len);
        if (rc != KIV_OK) return rc;
    }
    if (name) {
        uint8_t field[kMailAccountBytes];
        CutText(name, field, sizeof field);
        rc = KivWriteSetupData(FLD_SMTP_ACCOUNT, field, sizeof field);
        if (rc != KIV_OK) return rc;
    }
    if (password) {
        WipedBuffer field(kMailPasswordBytes);
        CutText(password, field.data(), field.size());
        rc = KivWriteSetupData(FLD_SMTP_PASSWORD, field.data(), field.size());
        if (rc != KIV_OK && name) KivWriteSetupData(FLD_SMTP_ACCOUNT, previous, sizeof previous);
    }
    return rc;
}

uint32_t CKivlib::KivSetMailAddr(uint32_t index, const _MAIL_ADDR* entry) {
    if (index > kMailRecipients || !entry) return KIV_ERR_PARAM;
    if (m_sysInfo.hasEthernet == 0) return KIV_ERR_UNSUPPORTED;
    return KivWriteSetupData(FLD_MAIL_ADDRESS1 + index, reinterpret_cast<const uint8_t*>(entry), sizeof *entry);
}

uint32_t CKivlib::WriteRecipientByte(uint32_t firstField, uint32_t restField, uint32_t recipient, uint8_t value) {
    if (recipient < 1 || recipient > kMailRecipients) return KIV_ERR_PARAM;
    if (recipient == 1) return KivWriteSetupData(firstField, &value, 1);
    const CFieldInfo at = ByteOf(recipient - 2);
    return KivWriteSetupData(restField, &value, 1, &at);
}

uint32_t CKivlib::KivSetMailEvtLevel(uint32_t level, uint32_t recipient) {
    if (level > 4) return KIV_ERR_PARAM;
    if (m_sysInfo.hasEthernet == 0) return KIV_ERR_UNSUPPORTED;
    return WriteRecipientByte(FLD_MAIL_EVENT_LEVEL, FLD_MAIL_EVENT_LEVELS, recipient, static_cast<uint8_t>(level));
}

uint32_t CKivlib::KivSetMailNoEvtFor24Hours(uint32_t value, uint32_t recipient) {
    if (m_sysInfo.hasEthernet == 0) return KIV_ERR_UNSUPPORTED;
    return WriteRecipientByte(FLD_MAIL_NO_EVENT_NOTICE, FLD_MAIL_NO_EVENT_NOTICES, recipient, value != 0 ? 1 : 0);
}

// ---- SNMP ---------------------------------------------------------------------------------

uint32_t CKivlib::KivSetSnmpTrapIp(uint32_t index, const char* text) {
    if (m_sysInfo.hasEthernet == 0) return KIV_ERR_UNSUPPORTED;
    if (!text || index >= kSnmpTraps) return KIV_ERR_PARAM;
    return WriteAddressSetting(FLD_SNMP_TRAP_ADDRESS1 + index, text);
}

uint32_t CKivlib::KivSetSnmpTrapPort(uint32_t index, uint16_t port) {
    if (index >= kSnmpTraps) return KIV_ERR_PARAM;
    uint8_t bytes[2];
    wr16(bytes, port);
    return KivWriteSetupData(FLD_SNMP_TRAP_PORT1 + index, bytes, sizeof bytes);
}

uint32_t CKivlib::WriteTextSetting(uint32_t field, const char* text, size_t width, bool needsPort) {
    if (needsPort && m_sysInfo.hasEthernet == 0) return KIV_ERR_UNSUPPORTED;
    if (!text) return KIV_ERR_PARAM;
    uint8_t buf[kSnmpTextBytes];
    CutText(text, buf, width);
    return KivWriteSetupData(field, buf, static_cast<uint32_t>(width));
}

uint32_t CKivlib::KivSetSnmpCommunity(const char* text) {
    return WriteTextSetting(FLD_SNMP_COMMUNITY, text, kSnmpCommunityBytes, false);
}
uint32_t CKivlib::KivSetSnmpContact(const char* text) {
    return WriteTextSetting(FLD_SNMP_CONTACT, text, kSnmpTextBytes, true);
}
uint32_t CKivlib::KivSetSnmpName(const char* text) { return WriteTextSetting(FLD_SNMP_NAME, text, kSnmpTextBytes, true); }
uint32_t CKivlib::KivSetSnmpLocation(const char* text) {
    return WriteTextSetting(FLD_SNMP_LOCATION, text, kSnmpTextBytes, true);
}

uint32_t CKivlib::KivSetSnmpEvtLevel(uint32_t level) {
    if (level > 4) return KIV_ERR_PARAM;
    if (m_sysInfo.hasEthernet == 0) return KIV_ERR_UNSUPPORTED;
    const uint8_t v = static_cast<uint8_t>(level);
    return KivWriteSetupData(FLD_SNMP_EVENT_LEVEL, &v, 1);
}

uint32_t CKivlibALL::KivSetSnmpPath(uint8_t path) { return WriteSettingByte(FLD_SNMP_PATH, path, kSnmpPathPciInband); }

// ---- NTP ----------------------------------------------------------------------------------

uint32_t CKivlib::KivSetNtpIp(uint32_t index, const char* text) {
    if (m_sysInfo.hasEthernet == 0) return KIV_ERR_UNSUPPORTED;
    if (!text || index >= kNtpServers) return KIV_ERR_PARAM;
    return WriteAddressSetting(FLD_NTP_SERVER1 + index, text);
}

uint32_t CKivlib::KivSetTimeZone(uint8_t zone) { return WriteSettingByte(FLD_NTP_TIME_ZONE, zone, kTimeZones - 1); }

uint32_t CKivlib::KivSetDayLightSaving(uint8_t value) { return WriteSettingByte(FLD_DAYLIGHT_SAVING, value, 1); }

}  // namespace zv
