// The web tests start here: WebEngine's process preparation, an offscreen QApplication, the
// engine installed, then GoogleTest.
#include "PageEngineSanitizerOptions.h"
#include "TestUtil.h"
#include "WebEngineSupport.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testutil::PrepareTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    WebEngineSupport::PrepareProcess();
    QApplication app(argc, argv);
    WebEngineSupport::Install();
    return RUN_ALL_TESTS();
}
