// CKivlibSMART: the drive pass-through and SMART operations of the chain.
#pragma once

#include "kivlib/kivlib.h"

namespace zv {

class CKivlibSMART : public CKivlib {
public:
    ~CKivlibSMART() override;
};

}  // namespace zv
