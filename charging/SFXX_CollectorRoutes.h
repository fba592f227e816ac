/*
 * Supplies SFXX_RoutePage with the template, Setup, request codes and control ids of the collector
 * variant; the constructor passes the two static objects to the base, and the class adds no state
 * or methods beyond that.
 */
#pragma once
// 线路管理->催收线路管理 (function id 19224): which collector of arrears looks after each meter
// book.
#include "SFXX_RoutePage.h"

class SFXX_CollectorRoutes : public SFXX_RoutePage {
public:
    static const DialogTemplate kTemplate;  // IDD 216
    static const Setup kSetup;

    static constexpr uint32_t MSG_COLLECTORS = 19234;
    static constexpr uint32_t MSG_COLLECTOR_BOOKS = 19244;
    static constexpr uint32_t MSG_BOOKS_WITHOUT_COLLECTOR = 19254;
    static constexpr uint32_t MSG_COLLECTOR_BOOK_OUT = 19264;
    static constexpr uint32_t MSG_COLLECTOR_BOOK_IN = 19274;

    static constexpr int IDC_UNASSIGNED = 1048;
    static constexpr int IDC_OUT = 1003;
    static constexpr int IDC_IN = 1004;

    SFXX_CollectorRoutes() : SFXX_RoutePage(kTemplate, kSetup) {}
};
