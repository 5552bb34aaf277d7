// URL schemes: the registry of handling apps, the program's inbox, and the local socket
// by which other programs hand it URLs.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>

#include <cstdlib>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/services/UrlInbox.h"
#include "platform/services/UrlInboxSocket.h"
#include "platform/services/UrlSchemes.h"
#include "tests/platform/services/pasteboard/PeerProcess.h"
#include "tests/support/TestEnv.h"

using kit::OpenedURL;

namespace {

// The scheme registry and the inbox are shared objects, so both are cleared before and after each
// test to keep one test's registrations and pending URLs out of the next.
class UrlSchemesTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    kit::UrlSchemes::shared().removeAll();
    kit::UrlInbox::shared().reset();
  }
  void TearDown() override {
    kit::UrlSchemes::shared().removeAll();
    kit::UrlInbox::shared().reset();
    KitTest::TearDown();
  }
  // The handler records each URL and accepts it by returning true; URLs already waiting in the
  // inbox reach it only once the main loop runs.
  void collect() {
    kit::UrlInbox::shared().setHandler([this](const OpenedURL& u) {
      received.push_back(u);
      return true;
    });
  }
  std::vector<OpenedURL> received;
};

TEST_F(UrlSchemesTest, ParserKeepsWhatTheAppProtocolsPutInUrls) {
  // The query is kept raw: '=' padding, '+' and '/' are not decoded, and queryValue returns the
  // value exactly as written.
  auto share = kit::Url::parse("myomiapi://share/to_fri?title=dGl0bGU=&file_data=a+b/c==&x");
  ASSERT_TRUE(share);
  EXPECT_EQ(share->host, "share");
  EXPECT_EQ(share->path, "/to_fri");
  EXPECT_EQ(share->query, "title=dGl0bGU=&file_data=a+b/c==&x");
  EXPECT_EQ(share->queryValue("file_data"), "a+b/c==");
  // Text with '=' before any '/' is still taken whole as the host, and the part after '#' becomes
  // the fragment.
  auto open = kit::Url::parse("myomi://sourceScheme=Yomi12345678#frag");
  ASSERT_TRUE(open);
  EXPECT_EQ(open->host, "sourceScheme=Yomi12345678");
  EXPECT_EQ(open->fragment, "frag");

  // %20 becomes a space, but '+' stays '+', and the three escapes form one UTF-8 character.
  EXPECT_EQ(kit::percentDecodeUtf8("a%20b+%E4%BD%A0"), "a b+你");
  // Each input is either an incomplete or non-hex escape or bytes that are not valid UTF-8, and
  // each yields nullopt rather than partial text.
  for (const char* bad : {"%", "%4", "%ZZ", "%FF", "%C0%AF", "%ED%A0%80", "%E4%BD"})
    EXPECT_EQ(kit::percentDecodeUtf8(bad), std::nullopt) << bad;
}

TEST_F(UrlSchemesTest, OnlyRegisteredSchemesOpen) {
  std::vector<OpenedURL> opened;
  bool accept = true;
  // The scheme is registered as "Chat", yet "chat", "CHAT" and the later unregister of "CHAT" all
  // match it, so lookup ignores case.
  kit::UrlSchemes::shared().registerScheme("Chat", "com.example.chat", [&](const OpenedURL& u) {
    opened.push_back(u);
    return accept;
  });
  EXPECT_TRUE(kit::UrlSchemes::shared().canOpenURL("chat://"));
  EXPECT_TRUE(kit::UrlSchemes::shared().canOpenURL("CHAT://app/x/"));
  EXPECT_FALSE(kit::UrlSchemes::shared().canOpenURL("other://"));
  EXPECT_FALSE(kit::UrlSchemes::shared().canOpenURL("no scheme"));
  EXPECT_EQ(kit::UrlSchemes::shared().applicationForScheme("chat"), "com.example.chat");

  // An unregistered scheme returns false without calling any handler; a registered one returns the
  // handler's own answer. Of the four calls, three reach the handler, including the refused one at
  // the end.
  EXPECT_FALSE(kit::UrlSchemes::shared().openURL("other://x"));
  EXPECT_TRUE(kit::UrlSchemes::shared().openURL("chat://app/x/?a=1"));
  EXPECT_TRUE(kit::UrlSchemes::shared().openURL("chat://y", "com.example.sender"));
  accept = false;
  EXPECT_FALSE(kit::UrlSchemes::shared().openURL("chat://z"));
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0].text, "chat://app/x/?a=1");
  EXPECT_EQ(opened[0].url.query, "a=1");
  // With no sender given, the source is the program's own bundle identifier.
  EXPECT_EQ(opened[0].sourceApplication, "com.quorvane.qvcamera");  // the program itself
  EXPECT_EQ(opened[1].sourceApplication, "com.example.sender");

  kit::UrlSchemes::shared().unregisterScheme("CHAT");
  EXPECT_FALSE(kit::UrlSchemes::shared().canOpenURL("chat://"));
}

TEST_F(UrlSchemesTest, InboxHoldsUrlsUntilTheProgramTakesThem) {
  // Claiming a scheme sends its URLs to the inbox: openURL for it succeeds, deliver queues
  // directly, and text that is not a URL is refused.
  kit::UrlInbox::shared().claimScheme("qvtest");
  EXPECT_TRUE(kit::UrlSchemes::shared().openURL("qvtest://first", "com.example.chat"));
  EXPECT_TRUE(kit::UrlInbox::shared().deliver("qvtest://second", ""));
  EXPECT_FALSE(kit::UrlInbox::shared().deliver("not a url", ""));
  kit::RunLoop::main().runUntilIdle();
  // With no handler set, running the loop delivers nothing and both URLs stay queued, each with
  // its sender.
  EXPECT_EQ(kit::UrlInbox::shared().pendingCount(), 2u);

  collect();
  EXPECT_TRUE(received.empty());  // handed over on the main loop, not inside setHandler
  kit::RunLoop::main().runUntilIdle();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].text, "qvtest://first");
  EXPECT_EQ(received[0].sourceApplication, "com.example.chat");
  EXPECT_EQ(received[1].text, "qvtest://second");
  EXPECT_EQ(received[1].sourceApplication, "");
}

TEST_F(UrlSchemesTest, AnotherProgramHandsAUrlThroughTheSocket) {
  collect();
  std::string path = dirs().file("openurl.sock");
  kit::UrlInboxSocket socket;
  ASSERT_TRUE(socket.listen(path));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The socket file gets mode 0600, so only its owner can connect.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  ASSERT_EQ(services_test::runPeer({"send-url", path, "qvtest://pallowin/cmd?x=YQ==",
                                    "com.example.chat"}),
            0);
  // The URL arrives on the main loop through the collect handler, with the sender given to the
  // peer.
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return !received.empty(); }));
  EXPECT_EQ(received[0].text, "qvtest://pallowin/cmd?x=YQ==");
  EXPECT_EQ(received[0].sourceApplication, "com.example.chat");

  // Refused: no URL, a second line break in the sender, a second listener.
  EXPECT_NE(services_test::runPeer({"send-url", path, "no url", ""}), 0);
  // A sender containing a line break makes send return false.
  EXPECT_FALSE(kit::UrlInboxSocket::send(path, "qvtest://x", "a\nb"));
  kit::UrlInboxSocket second;
  // While the first listener is live, a second listen on the same path fails.
  EXPECT_FALSE(second.listen(path));

  // A socket file left behind by a program that ended is taken over.
  socket.stop();
  // After stop, nothing accepts on the path, so send fails.
  EXPECT_FALSE(kit::UrlInboxSocket::send(path, "qvtest://x", ""));
  // Binding and closing without removing the file leaves a socket file that no one listens on,
  // like one left by a program that ended.
  int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(stale);
  // listen takes over such a file, and a send through it then succeeds.
  ASSERT_TRUE(second.listen(path));
  EXPECT_TRUE(kit::UrlInboxSocket::send(path, "qvtest://again", ""));
}

}  // namespace
