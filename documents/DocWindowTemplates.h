#pragma once
// The two templates that both modules of this folder are made from: the module window (IDD 244),
// an empty child dialog, and its page frame (IDD 245), the same with scroll bars. The document
// centre and the SMS platform both use them.
#include "DialogTemplate.h"

namespace DocWindowTemplates {

extern const DialogTemplate kWindow;  // IDD 244
extern const DialogTemplate kFrame;   // IDD 245

}  // namespace DocWindowTemplates
