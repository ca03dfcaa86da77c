// Test helper: two ends of one TCP connection on 127.0.0.1, made through a listener on port 0.
#pragma once

#include <gtest/gtest.h>

#include "platform/TcpSocket.h"

struct LoopbackPair {
  LoopbackPair() {
    uint16_t port = 0;
    platform::SocketHandle listener = platform::ListenLoopback(0, port);
    EXPECT_NE(listener, platform::kNoSocket);
    client = platform::OpenTcpSocket();
    uint32_t address = 0;
    EXPECT_EQ(platform::ResolveHostIPv4("127.0.0.1", address), 0);
    EXPECT_EQ(platform::ConnectTcp(client, address, port), 0);
    server = platform::AcceptConnection(listener);
    EXPECT_NE(server, platform::kNoSocket);
    platform::CloseSocket(listener);
    // Generous: a test that goes wrong fails by time-out instead of hanging.
    platform::SetSocketTimeouts(client, 20000);
    platform::SetSocketTimeouts(server, 20000);
  }
  ~LoopbackPair() {
    platform::CloseSocket(client);
    platform::CloseSocket(server);
  }
  LoopbackPair(const LoopbackPair&) = delete;
  LoopbackPair& operator=(const LoopbackPair&) = delete;

  platform::SocketHandle client = platform::kNoSocket;
  platform::SocketHandle server = platform::kNoSocket;
};
