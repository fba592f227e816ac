/*
 * Defines two child dialog templates without controls, differing only in id and scroll-bar styles.
 */
#include "DocWindowTemplates.h"

namespace DocWindowTemplates {

const DialogTemplate kWindow{244, WS_CHILD, "宋体", 9, 0, 0, 187, 100, "", {}};
const DialogTemplate kFrame{245, WS_CHILD | WS_HSCROLL | WS_VSCROLL, "宋体", 9, 0, 0, 187, 100, "", {}};

}  // namespace DocWindowTemplates
