// Scenario texts with one of every state the displays distinguish.
#pragma once

namespace zvtest {

// SATA controller, 16 slots. Member size 1953125000 blocks = 1000.0 GB.
inline const char* SataZoo() {
    // Drives 0 to 9 each back one set, and only drive 0 carries a serial, firmware and
    // temperature. Drive 10 has twice the member size, 3906250000 blocks, so 2000.0 GB by the same
    // ratio. Drives 11 to 14 cover passthrough, a hot spare bound to set 2 (Charlie), offline, and
    // failed with error counts. Slot 15 has no section. Set Alpha lists member 255, beyond the 16
    // slots. It carries volumes Plain, Locked, Composite and Degraded, 100 + 50 + 20 + 30 = 200 GB
    // in all. Each other volume sits alone on its own set with its own status value.
    return R"(
[controller]
model = KIV-1231
interface = 2
slots = 16
max_raidsets = 8
max_volumes = 16
composite = 1
raid6 = 1
max_sata_mode = 2
event_capacity = 64

[drive 0]
model = ZooDisk A
serial = SER-0000000000000099
firmware = FW01
capacity = 1953125000
temperature = 41
[drive 1]
model = ZooDisk A
capacity = 1953125000
[drive 2]
model = ZooDisk A
capacity = 1953125000
[drive 3]
model = ZooDisk A
capacity = 1953125000
[drive 4]
model = ZooDisk A
capacity = 1953125000
[drive 5]
model = ZooDisk A
capacity = 1953125000
[drive 6]
model = ZooDisk A
capacity = 1953125000
[drive 7]
model = ZooDisk A
capacity = 1953125000
[drive 8]
model = ZooDisk A
capacity = 1953125000
[drive 9]
model = ZooDisk A
capacity = 1953125000
[drive 10]
model = ZooDisk Free
capacity = 3906250000
[drive 11]
model = ZooDisk Pass
capacity = 1953125000
state = passthrough
[drive 12]
model = ZooDisk Spare
capacity = 1953125000
hotspare = raidset
hotspare_raidset = 2
[drive 13]
model = ZooDisk Off
capacity = 1953125000
state = offline
[drive 14]
model = ZooDisk Bad
capacity = 1953125000
state = failed
timeouts = 7
media_errors = 12

[raidset 0]
name = Alpha
members = 0, 1, 9, 255
member_size = 1953125000
free_segments = 100, 1907349, 5
[raidset 1]
name = Bravo
members = 2
state = 0
[raidset 2]
name = Charlie
members = 3
state = 4
[raidset 3]
name = Delta
members = 4
degraded = 1
[raidset 4]
name = Echo
members = 5
[raidset 5]
name = Foxtrot
members = 6
[raidset 6]
name = Golf
members = 7
[raidset 7]
name = Hotel
members = 8

[volume 0]
name = Plain
raidset = 0
capacity_gb = 100
level = 3
stripe = 128
channel = 0
id = 0
lun = 0
serial = VS00000000000001
[volume 1]
name = Locked
raidset = 0
capacity_gb = 50
level = 2
stripe = 128
channel = 0
id = 0
lun = 1
flags = 0x8000
cache = 0
tagged = 0
[volume 2]
name = Rebuild
raidset = 4
capacity_gb = 10
level = 1
stripe = 64
channel = 0
id = 1
lun = 0
status = 8
progress = 523
rebuild_members = 1
[volume 3]
name = NeedInit
raidset = 5
capacity_gb = 10
level = 0
channel = 0
id = 2
lun = 0
status = 0x10
[volume 4]
name = Check
raidset = 6
capacity_gb = 10
level = 3
channel = 0
id = 3
lun = 0
status = 0x100
progress = 100
[volume 5]
name = Dead
raidset = 7
capacity_gb = 10
level = 0
channel = 1
id = 4
lun = 2
status = 2
[volume 6]
name = Composite
raidset = 0
capacity_gb = 20
level = 3
channel = 2
id = 5
lun = 0
flags = 0x100000
subsets = 2
members = 3
[volume 7]
name = Degraded
raidset = 0
capacity_gb = 30
level = 4
stripe = 256
channel = 0
id = 6
lun = 0
rebuild_members = 2
flags = 0x4000C000
)";
}

}  // namespace zvtest
