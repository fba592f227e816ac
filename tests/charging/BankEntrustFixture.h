#pragma once
// The bank collection page (node 16055) in the charging module against the stand-in server,
// with what the direct-debit page's tests do on a bank page.
#include "BankDebitFixture.h"
#include "SFXX_BankEntrust.h"

namespace bankentrust_test {

using bankdebit_test::BankPageTest;
using bankdebit_test::IdRows;
using bankdebit_test::MakeTable;
using bankdebit_test::Outcome;
using testutil::FromGbk;
using testutil::Gbk;

class BankEntrustTest : public BankPageTest {
protected:
    // Opens the module and shows 银行托收; waits until the dictionary chain is answered.
    SFXX_BankEntrust* ShowEntrust() {
        if (!module && !Open()) return nullptr;
        entrust = ShowPage<SFXX_BankEntrust>(16055);
        bank = entrust;
        queryCodes = {SFXX_BankEntrust::MSG_ENTRUST_CANDIDATES, SFXX_BankEntrust::MSG_ENTRUST_LISTS,
                      SFXX_BankEntrust::MSG_ENTRUST_RECORDS};
        return entrust;
    }

    SFXX_BankEntrust* entrust = nullptr;
};

}  // namespace bankentrust_test
