#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "bridge/untDnsCache.h"
#include "bridge/untResolvedUrl.h"

TEST(ResolvedUrl, HostReplacedByItsAddress) {
  struct TCase {
    const char* url;
    const char* address;  // what the cache gives for the URL's host
    const char* resolved;
    const char* originalHost;
  };
  const TCase cases[] = {
      {"http://voice.example.com/score/grade.php?a=1&b=2", "10.1.2.3", "http://10.1.2.3/score/grade.php?a=1&b=2",
       "voice.example.com"},
      {"http://voice.example.com:8080/score", "10.1.2.3", "http://10.1.2.3:8080/score", "voice.example.com"},
      // A port that is the protocol's default goes; one of another protocol stays.
      {"http://cdn.example.com:80/a.wav", "10.1.2.3", "http://10.1.2.3/a.wav", "cdn.example.com"},
      {"https://cdn.example.com:443/a.wav", "10.1.2.3", "https://10.1.2.3/a.wav", "cdn.example.com"},
      {"ftp://cdn.example.com:21/a.wav", "10.1.2.3", "ftp://10.1.2.3/a.wav", "cdn.example.com"},
      {"https://cdn.example.com:80/a.wav", "10.1.2.3", "https://10.1.2.3:80/a.wav", "cdn.example.com"},
      {"http://cdn.example.com:/a.wav", "10.1.2.3", "http://10.1.2.3/a.wav", "cdn.example.com"},
      // User information and fragment are dropped with the host.
      {"http://pupil:secret@cdn.example.com:8000/p/a.wav?x=1#start", "10.1.2.3", "http://10.1.2.3:8000/p/a.wav?x=1",
       "cdn.example.com"},
      // "?" only with parameters; a URL without path gets "/".
      {"http://cdn.example.com/a.wav?", "10.1.2.3", "http://10.1.2.3/a.wav", "cdn.example.com"},
      {"http://cdn.example.com", "10.1.2.3", "http://10.1.2.3/", "cdn.example.com"},
      // A dotted host is looked up like a name and named in the Host header as it was written.
      {"http://127.0.0.1:8765/voice", "127.0.0.1", "http://127.0.0.1:8765/voice", "127.0.0.1"},
      {"http://LOCALHOST:8765/voice", "127.0.0.1", "http://127.0.0.1:8765/voice", "LOCALHOST"},
      // Without an address everything stays, user information, default port and fragment too.
      {"http://pupil:secret@nowhere.example:80/a.wav?#start", "", "http://pupil:secret@nowhere.example:80/a.wav?#start",
       ""},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> asked;
    TResolvedUrl resolved = ResolveUrlHost(c.url, [&](const std::string& host) {
      asked.push_back(host);
      return std::string(c.address);
    });
    EXPECT_EQ(c.resolved, resolved.Url) << c.url;
    EXPECT_EQ(c.originalHost, resolved.OriginalHost) << c.url;
    EXPECT_EQ(1u, asked.size()) << c.url;
  }
}

TEST(ResolvedUrl, TextThatIsNoUrlStaysForTheRequestToReport) {
  for (const char* url : {"", "voice.example.com/score", "http://", "http://h:99999/", "mailto:pupil@example.com"}) {
    int lookups = 0;
    TResolvedUrl resolved = ResolveUrlHost(url, [&](const std::string&) {
      ++lookups;
      return std::string("10.1.2.3");
    });
    EXPECT_EQ(url, resolved.Url);
    EXPECT_EQ("", resolved.OriginalHost) << url;
    EXPECT_EQ(0, lookups) << url;
  }
}

namespace {
struct TFakeResolver {
  std::vector<std::string> lookups, log;
  std::string answer = "127.0.0.1";
  THostIpCache cache{[this](const std::string& host) {
                       lookups.push_back(host);
                       return answer;
                     },
                     [this](const std::string& line) { log.push_back(line); }};
};
}  // namespace

TEST(HostIpCache, OneLookupPerNameWhateverItsCase) {
  TFakeResolver r;
  EXPECT_EQ("127.0.0.1", r.cache.GetIpWithCache("LOCALHOST"));
  r.answer = "10.9.9.9";  // a second lookup would show
  EXPECT_EQ("127.0.0.1", r.cache.GetIpWithCache("localhost"));
  EXPECT_EQ("127.0.0.1", r.cache.GetIpWithCache("LocalHost"));
  EXPECT_EQ("10.9.9.9", r.cache.GetIpWithCache("cdn.example.com"));
  EXPECT_EQ((std::vector<std::string>{"LOCALHOST", "cdn.example.com"}), r.lookups);
  EXPECT_EQ(
      (std::vector<std::string>{
          "GetIpWithCache need to resolve LOCALHOST", "GetIpWithCache resolved LOCALHOST to 127.0.0.1",
          "GetIpWithCache need to resolve cdn.example.com", "GetIpWithCache resolved cdn.example.com to 10.9.9.9"}),
      r.log);
}

TEST(HostIpCache, FailedLookupIsTriedAgain) {
  TFakeResolver r;
  r.answer = "";
  EXPECT_EQ("", r.cache.GetIpWithCache("nowhere.example"));
  EXPECT_EQ("", r.cache.GetIpWithCache("nowhere.example"));
  r.answer = "10.1.2.3";
  EXPECT_EQ("10.1.2.3", r.cache.GetIpWithCache("nowhere.example"));
  EXPECT_EQ(3u, r.lookups.size());
  EXPECT_EQ(
      (std::vector<std::string>{
          "GetIpWithCache need to resolve nowhere.example", "GetIpWithCache resolved nowhere.example to ",
          "GetIpWithCache need to resolve nowhere.example", "GetIpWithCache resolved nowhere.example to ",
          "GetIpWithCache need to resolve nowhere.example", "GetIpWithCache resolved nowhere.example to 10.1.2.3"}),
      r.log);
}

TEST(HostIpCache, LookupsNeverOverlap) {
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  THostIpCache cache(
      [&](const std::string& host) {
        if (++running > 1) overlapped = true;
        std::this_thread::yield();
        --running;
        return host.substr(0, 1) == "a" ? "10.0.0.1" : "";
      },
      [](const std::string&) {});
  auto ask = [&](const char* prefix) {
    for (int i = 0; i < 300; ++i) cache.GetIpWithCache(prefix + std::to_string(i));
  };
  std::thread other(ask, "b");
  ask("a");
  other.join();
  EXPECT_FALSE(overlapped.load());
  EXPECT_EQ("10.0.0.1", cache.GetIpWithCache("A7"));
}
