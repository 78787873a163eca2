// CKivlibALL: fibre-channel, enclosure and subsystem operations, the
// password and clock reads.
#pragma once

#include "kivlib/kivlib_smart.h"

namespace zv {

class CKivlibALL : public CKivlibSMART {
public:
    ~CKivlibALL() override;
};

}  // namespace zv
