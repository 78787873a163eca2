// Views of the debug command set: raw records as hexadecimal dumps.
#pragma once
#include <cstdint>

#include "console/view.h"
#include "kivlib/records.h"

namespace zv {

// A dump of `length` bytes: in the text form the hexadecimal dump the tool
// always prints, in the JSON form an object `key` with the length and the
// bytes in hexadecimal.
View DescribeRecordDump(const char* key, const void* bytes, uint32_t length);

// The same dump after the line that names where the bytes were held and how
// many there are (" Address = ..., Length = (0x..)N"); the address is of
// the text form only.
View DescribeCliDump(const char* key, const void* bytes, uint32_t length);
// Adds such a dump to a view.
void AddCliDump(View& v, const char* key, const void* bytes, uint32_t length);

// debug dump classinfo: the library object's enclosure flag and its cached
// system information.
View DescribeClassInfo(int32_t isEnclosure, const sSYSTEM_INFO& info);

// debug test atapassthr: the IDENTIFY DEVICE data of the drive at
// (enclosure, slot), 512 bytes.
View DescribeIdentifyDump(int enclosure, int slot, const uint8_t* identify);

}  // namespace zv
