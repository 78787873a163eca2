// Views of the rsf, vsf and disk displays.
#include <cstdio>
#include <string>

#include "commands/views.h"
#include "kivlib/decode_raid.h"
#include "util/le.h"

namespace zv {

namespace {

const char kRule43[] = "===========================================\n";
const char kRule63[] = "===============================================================\n";
const char kRule79[] = "===============================================================================\n";

// Capacities are always shown with one decimal.
Value GB(double gb) { return Value::Real(gb, 1); }

// The text form shows "N.A." where JSON has null.
Field Maybe(const char* key, bool have, Value v) {
    // With have false, JSON gets null and the text "N.A."; with have true, the value is used for
    // both.
    return have ? F(key, std::move(v)) : F(key, Value::Null(), "N.A.");
}

// ---------------------------------------------------------------- rsf

void RaidSetRow(View& row, const RaidSetShown& s, bool sas, bool detailed) {
    const sGUI_RAIDSET& set = s.set;
    const Value name = Value::Firmware(FwText<16>(set.raidSetName).c_str());
    const RaidSetCapacity cap = RaidSetCapacities(set);
    // Slots past the letters give bytes of any value.
    const Value channels = Value::Firmware(MemberChannelText(set, sas));
    // The state text depends on the set's volumes as well as the set.
    const char* state = RaidSetStateText(set, s.volumes);
    // The detailed form has one labelled line per field, and number is JSON only. Supported
    // volumes appear only for SAS.
    if (detailed) {
        row.Json({F("number", s.number)});
        row.Line("Raid Set Name        : %s\n", {F("name", name)});
        row.Line("Member Disks         : %d\n", {F("member_disks", set.memberCount)});
        row.Line("Total Raw Capacity   : %.1fGB\n", {F("total_capacity_gb", GB(cap.totalGB))});
        row.Line("Free Raw Capacity    : %.1fGB\n", {F("free_capacity_gb", GB(cap.freeGB))});
        row.Line("Min Member Disk Size : %.1fGB\n", {F("min_member_disk_gb", GB(cap.minMemberGB))});
        if (sas) row.Line("Supported Volumes    : %d\n", {F("supported_volumes", RaidSetSupportedVolumes(set))});
        row.Line("Raid Set State       : %s\n", {F("state", state)});
        row.Line("Member Disk Channels : %s\n", {F("member_disk_channels", channels)});
        return;
    }
    // The SAS row shows a MinDiskCap column and keeps the channels in JSON only. The other row
    // shows the channels column and keeps the minimum disk size in JSON only. F fields fill the
    // format in order, while J fields never reach the text.
    if (sas) {
        row.Line("%2d  %16s %5d %6.1lfGB %6.1lfGB %8.1fGB %14s\n",
                 {F("number", s.number), F("name", name), F("member_disks", set.memberCount),
                  F("total_capacity_gb", GB(cap.totalGB)), F("free_capacity_gb", GB(cap.freeGB)),
                  F("min_member_disk_gb", GB(cap.minMemberGB)), F("state", state),
                  J("member_disk_channels", channels)});
    } else {
        row.Line("%2d  %16s %5d %6.1lfGB %6.1lfGB %-18s %s\n",
                 {F("number", s.number), F("name", name), F("member_disks", set.memberCount),
                  F("total_capacity_gb", GB(cap.totalGB)), F("free_capacity_gb", GB(cap.freeGB)),
                  F("member_disk_channels", channels), F("state", state),
                  J("min_member_disk_gb", GB(cap.minMemberGB))});
    }
}

// ---------------------------------------------------------------- vsf

void VolumeSetRow(View& row, const VolumeSetShown& s, bool jbod, bool detailed) {
    const sGUI_VOLUMESET& vol = s.vol;
    // Composite volumes have no single raid set. Their raid set name is blank in the table, null
    // in JSON and left out of the detail, and their member disks show as sets*disks.
    const bool composite = IsCompositeVolume(vol);
    const Value name = Value::Firmware(FwText<16>(vol.volumeName).c_str());
    const Value setName = Value::Firmware(FwText<16>(s.set.raidSetName).c_str());
    char address[32];
    // Channel 0, id 1, lun 3 give "00/01/03" in the text, while JSON gets the three separate
    // numbers.
    std::snprintf(address, sizeof address, "%02d/%02d/%02d", vol.scsiChannel, vol.scsiId, vol.scsiLun);
    const Field channel = J("scsi_channel", vol.scsiChannel);
    const Field id = J("scsi_id", vol.scsiId);
    const Field lun = J("scsi_lun", vol.scsiLun);
    const char* level = VolumeLevelText(vol, jbod);
    const std::string state = VolumeStateText(vol);
    const Value gb = GB(VolumeCapacityGB(vol));

    if (!detailed) {
        row.Line("%3d %16s %-16.16s%-7s %6.1lfGB %-10s %s\n",
                 {F("number", s.number), F("name", name),
                  composite ? F("raid_set_name", Value::Null(), " ") : F("raid_set_name", setName),
                  F("raid_level", level), F("capacity_gb", gb), T(address), channel, id, lun, F("state", state)});
        return;
    }
    row.Json({F("number", s.number)});
    row.Line("Volume Set Name   : %s\n", {F("name", name)});
    row.Line("Volume Serial     : %s\n",
             {F("serial_number", Value::Firmware(FwText<16>(vol.volumeSerial).c_str()))});
    if (!composite) row.Line("Raid Set Name     : %s\n", {F("raid_set_name", setName)});
    row.Line("Volume Capacity   : %.1fGB\n", {F("capacity_gb", gb)});
    row.Line("SCSI Ch/Id/Lun    : %s\n", {T(address), channel, id, lun});
    row.Line("Raid Level        : %s\n", {F("raid_level", level)});
    // A negative stripe size is null in JSON, and the text comes from VolumeStripeText either way.
    const int stripe = VolumeStripeKB(vol);
    row.Line("Stripe Size       : %s\n",
             {F("stripe_size_kb", stripe < 0 ? Value::Null() : Value(stripe), VolumeStripeText(vol))});
    if (composite)
        row.Line("Member Disks      : %d*%d\n",
                 {F("raid_sets", vol.subSetCount), F("member_disks", vol.memberCount)});
    else
        row.Line("Member Disks      : %d\n", {F("member_disks", vol.memberCount)});
    row.Line("Cache Mode        : %s\n", {F("cache_mode", VolumeCacheModeText(vol))});
    const bool wp = VolumeWriteProtected(vol);
    row.Line("Write Protection  : %s\n", {F("write_protection", Value::Bool(wp), EnabledText(wp))});
    row.Line("Volume Encryption : %s\n", {F("encryption", VolumeEncryptionText(vol))});
    row.Line("Tagged Queuing    : %s\n",
             {F("tagged_queuing", Value::Bool(vol.taggedQueuing != 0), EnabledText(vol.taggedQueuing != 0))});
    row.Line("Volume State      : %s\n", {F("state", state)});
}

// ---------------------------------------------------------------- disk

std::string Trimmed(const char* label) {
    // Strips only trailing blanks, so a padded label such as "Seek  " becomes the JSON name
    // "Seek".
    std::string s(label);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void DriveListRow(View& row, const DriveShown& s, bool sas, bool jbod) {
    const sGUI_PHY_DRV& d = s.drv;
    // For an empty bay, the model is null in JSON and "N.A." in the text.
    const bool present = DriveHoldsDisk(d);
    const DriveUsage u = DecodeDriveUsage(d, s.enclosure, s.slot, s.haveSet ? &s.set : nullptr, s.volumes, jbod);
    const Field model = present ? F("model_name", Value::Firmware(FwText<40>(d.modelName).c_str()))
                                : F("model_name", Value::Null(), "N.A.");
    const Field gb = F("capacity_gb", GB(DriveCapacityGB(d)));
    const Field usage = F("usage", Value::Firmware(u.usage));
    // SAS rows show the enclosure from 1 and the slot name. Other rows show the slot plus 1 as the
    // channel.
    if (sas)
        row.Line("%3s  %02d  %-7s %-30.30s %8.1lfGB  %-10s\n",
                 {F("number", s.number), F("enclosure", s.enclosure + 1), F("slot_name", Value::Firmware(s.slotName)),
                  model, gb, usage});
    else
        row.Line("%3s%3d  %-30.30s%8.1lfGB  %-10s\n",
                 {F("number", s.number), F("channel", s.slot + 1), model, gb, usage});
}

void DriveDetail(View& row, const DriveShown& s, bool sas, bool jbod) {
    const sGUI_PHY_DRV& d = s.drv;
    const uint16_t st = d.driveState.get();
    const DriveUsage u = DecodeDriveUsage(d, s.enclosure, s.slot, s.haveSet ? &s.set : nullptr, s.volumes, jbod);
    row.Json({F("number", s.number)});
    if (sas) {
        char address[24];
        // The SAS address is printed in uppercase hex without leading zeros.
        std::snprintf(address, sizeof address, "%llX", static_cast<unsigned long long>(d.sasAddress.get()));
        row.Line("Device Type                        : %s(%s)\n",
                 {F("device_type", DriveIsSata(d) ? "SATA" : "SAS"), F("sas_address", address)});
        row.Line("Device Location                    : Enclosure#%d %s\n",
                 {F("enclosure", s.enclosure + 1), F("slot_name", Value::Firmware(s.slotName))});
    } else {
        row.Line("IDE Channel                        : %d\n", {F("channel", s.slot + 1)});
    }
    // The serial number shows its first 15 characters.
    std::string serial = FwText<20>(d.serialNumber).c_str();
    if (serial.size() > 15) serial.resize(15);
    row.Line("Model Name                         : %s\n",
             {F("model_name", Value::Firmware(FwText<40>(d.modelName).c_str()))});
    row.Line("Serial Number                      : %s\n", {F("serial_number", Value::Firmware(serial))});
    row.Line("Firmware Rev.                      : %s\n",
             {F("firmware_rev", Value::Firmware(FwText<8>(d.firmwareRev).c_str()))});
    row.Line("Disk Capacity                      : %.1fGB\n", {F("capacity_gb", GB(DriveCapacityGB(d)))});
    row.Line("Device State                       : %s\n", {F("device_state", u.deviceState)});
    // Both counters are unsigned 32-bit numbers on every build.
    row.Line("Timeout Count                      : %u\n", {F("timeout_count", d.timeouts.get())});
    row.Line("Media Error Count                  : %u\n", {F("media_error_count", d.mediaErrors.get())});
    row.Json({F("usage", Value::Firmware(u.usage))});
    // ATA health data is used for SATA drives and for every drive on a non-SAS controller. There,
    // entry 6 is the temperature and entries 0 to 5 are listed.
    if ((st & DS_SATA) || !sas) {
        const sSMART_ENTRY* e = d.health.ata.entry;
        row.Line("Device Temperature                 : %d C\n", {F("temperature_c", e[6].value)});
        ViewList& smart = row.List("smart");
        for (int k = 0; k < 6; ++k) {
            // Calibration retries of 255: the drive does not count them.
            const bool have = !(k == 5 && e[5].value == 255);
            smart.Row().Line("%s: %s(%s)\n", {T(kAtaHealthLabels[k]), J("attribute", Trimmed(kAtaHealthLabels[k])),
                                              Maybe("value", have, e[k].value),
                                              Maybe("threshold", have, e[k].threshold)});
        }
    } else {
        row.Line("Rotation Speed                     : %d(RPM)\n",
                 {F("rotation_speed_rpm", d.health.sas.rotationSpeed.get())});
        row.Line("Device Temperature                 : %d C\n", {F("temperature_c", d.health.sas.temperature.get())});
        ViewList& counters = row.List("error_counters");
        // Twenty counters are shown, each as 16 zero-padded hex digits in the text and as a number
        // in JSON.
        for (int k = 0; k < 20; ++k)
            counters.Row().Line("%s: 0x%.16llX\n", {T(kSasCounterLabels[k]), J("counter", Trimmed(kSasCounterLabels[k])),
                                                   F("value", d.health.sas.counter[k].get())});
    }
}

}  // namespace

View DescribeRaidSetInfo(const RaidSetDisplay& d) {
    View v;
    // The detailed view opens and closes with kRule43, the table with kRule79, so both rules
    // match.
    if (d.detailed) {
        v.Text("Raid Set Information \n").Text(kRule43);
    } else {
        v.Text(d.sas ? " #  Name             Disks TotalCap  FreeCap MinDiskCap         State          \n"
                     : " #  Name             Disks TotalCap  FreeCap DiskChannels       State          \n");
        v.Text(kRule79);
    }
    ViewList& rows = v.List("raid_sets");
    for (const RaidSetShown& s : d.sets) RaidSetRow(rows.Row(), s, d.sas, d.detailed);
    // The result is reported before the closing rule, which is still printed.
    if (d.stoppedBy != 0) v.Result(d.stoppedBy);
    v.Text(d.detailed ? kRule43 : kRule79);
    return v;
}

View DescribeVolumeSetInfo(const VolumeSetDisplay& d) {
    View v;
    if (d.detailed)
        v.Text("Volume Set Information \n").Text(kRule43);
    else
        v.Text("  # Name             Raid Name       Level   Capacity Ch/Id/Lun  State         \n").Text(kRule79);
    ViewList& rows = v.List("volume_sets");
    for (const VolumeSetShown& s : d.volumes) VolumeSetRow(rows.Row(), s, d.jbod, d.detailed);
    v.Text(d.detailed ? kRule43 : kRule79);
    return v;
}

View DescribeDriveInfo(const DriveDisplay& d) {
    View v;
    if (d.detailed) {
        // Detailed drives use the 63-wide rule at both ends and return before the table header.
        v.Text("Drive Information \n").Text(kRule63);
        ViewList& rows = v.List("drives");
        for (const DriveShown& s : d.drives) DriveDetail(rows.Row(), s, d.sas, d.jbod);
        v.Text(kRule63);
        return v;
    }
    v.Text(d.sas ? "  # Enc# Slot#   ModelName                        Capacity  Usage\n"
                 : "  # Ch# ModelName                       Capacity  Usage\n");
    v.Text(kRule79);
    ViewList& rows = v.List("drives");
    for (const DriveShown& s : d.drives) DriveListRow(rows.Row(), s, d.sas, d.jbod);
    v.Text(kRule79);
    return v;
}

}  // namespace zv
