// Every test executable starts here: an offscreen QApplication, then GoogleTest.
#include "TestUtil.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testutil::PrepareTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
