/*
 * Adapts the shared route page to meter readers: the constructor passes the template and kSetup to
 * SFXX_RoutePage, and the class adds only constants, the request codes and control ids from which
 * kSetup is built.
 */
#pragma once
// 线路管理->抄表线路管理 (function id 19024): which meter reader reads each meter book.
#include "SFXX_RoutePage.h"

class SFXX_ReaderRoutes : public SFXX_RoutePage {
public:
    static const DialogTemplate kTemplate;  // IDD 215
    static const Setup kSetup;

    static constexpr uint32_t MSG_READERS = 19134;
    static constexpr uint32_t MSG_READER_BOOKS = 19144;
    static constexpr uint32_t MSG_BOOKS_WITHOUT_READER = 19154;
    static constexpr uint32_t MSG_READER_BOOK_OUT = 19164;
    static constexpr uint32_t MSG_READER_BOOK_IN = 19174;

    static constexpr int IDC_UNASSIGNED = 1011;
    static constexpr int IDC_OUT = 1007;
    static constexpr int IDC_IN = 1008;

    SFXX_ReaderRoutes() : SFXX_RoutePage(kTemplate, kSetup) {}
};
