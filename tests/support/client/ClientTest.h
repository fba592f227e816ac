#pragma once
// A test whose body drives a logged-in client: Boot starts it (a failed start fails the test),
// Main and Server reach its main window and the stand-in server. The client ends before anything
// of the test's own (its module registrations, its pages).
#include "LoggedInClient.h"

#include <gtest/gtest.h>

#include <memory>

class ClientTest : public ::testing::Test {
protected:
    void Boot(LoggedInClient::Options options = {}) {
        client = std::make_unique<LoggedInClient>(options);
        QString error;
        ASSERT_TRUE(client->Start(&error)) << error.toStdString();
    }
    CKORVELDlg& Main() { return client->MainWnd(); }
    DevServer& Server() { return client->Server(); }
    void TearDown() override { client.reset(); }

    std::unique_ptr<LoggedInClient> client;
};
