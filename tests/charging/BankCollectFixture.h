#pragma once
// The manual bank collection page (node 16054) in the charging module against the stand-in
// server, with what the other bank pages' tests do on a bank page.
#include "BankDebitFixture.h"
#include "SFXX_BankCollect.h"

namespace bankcollect_test {

using bankdebit_test::BankPageTest;
using bankdebit_test::IdRows;
using bankdebit_test::MakeTable;
using bankdebit_test::Outcome;
using testutil::FromGbk;
using testutil::Gbk;

class BankCollectTest : public BankPageTest {
protected:
    // Opens the module and shows 人工托收; waits until the dictionary chain is answered.
    SFXX_BankCollect* ShowCollect() {
        if (!module && !Open()) return nullptr;
        collect = ShowPage<SFXX_BankCollect>(16054);
        bank = collect;
        queryCodes = {SFXX_BankCollect::MSG_COLLECT_PENDING_QUERY, SFXX_BankCollect::MSG_COLLECT_ORDER_QUERY,
                      SFXX_BankCollect::MSG_COLLECT_INVOICED_QUERY};
        return collect;
    }
    // Ticks 锁定 unless it is ticked.
    void LockCode() {
        if (collect->GetDlgItemAs<Button>(SFXX_BankCollect::IDC_LOCK)->GetCheck() != BST_CHECKED) {
            Click(SFXX_BankCollect::IDC_LOCK);
        }
    }

    SFXX_BankCollect* collect = nullptr;
};

}  // namespace bankcollect_test
