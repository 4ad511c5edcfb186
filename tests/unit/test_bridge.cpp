#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bridge/untCallbackScript.h"
#include "bridge/untDnsCache.h"
#include "bridge/untResolvedUrl.h"
#include "bridge/untTovlaneHttp.h"
#include "support/http/HttpClient.h"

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

namespace {
std::string Server() {
  const char* address = std::getenv("TOVLANE_SERVER");
  return address ? address : "http://127.0.0.1:9";
}
}  // namespace

TEST(TovlaneHttp, RequestsTheAddressWithTheIdentityAndNamesTheHostWithoutPort) {
  const std::string port = Server().substr(Server().rfind(':') + 1);
  TTovlaneHttp http([](const std::string& host) { return host == "platform.test" ? "127.0.0.1" : ""; });
  const struct {
    std::string path;
    std::string host;  // the Host header of the last request, as the server saw it
  } cases[] = {
      {"/echo", "platform.test"},
      {"/hops?n=2", "platform.test"},  // redirects within the host keep its name
      {"/redirect?to=http://localhost:" + port + "/echo", "localhost:" + port},
  };
  for (const auto& c : cases) {
    http.PreResolveHost("http://user:secret@platform.test:" + port + c.path + "#part");
    EXPECT_EQ("http://127.0.0.1:" + port + c.path, http.FResolvedUrl);
    EXPECT_EQ("platform.test", http.FOriginalHost);
    TMemoryStream body;
    http.Get(http.FResolvedUrl, body);
    const std::string echo(reinterpret_cast<const char*>(body.Memory()), size_t(body.Size()));
    for (const std::string& header :
         {"\"Host\": \"" + c.host + "\"", std::string("\"Accept\": \"*/*\""),
          std::string("\"Accept-Language\": \"zh-cn\""),
          std::string("\"User-Agent\": \"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; TovlaneClient)\"")})
      EXPECT_NE(std::string::npos, echo.find(header)) << header << " in " << echo;
  }
  // A host without an address is requested as the URL gives it.
  http.PreResolveHost(Server() + "/echo#part");
  EXPECT_EQ(Server() + "/echo#part", http.FResolvedUrl);
  EXPECT_EQ("", http.FOriginalHost);
}

TEST(BridgeCallbackScript, PlainIdsGiveThePagesOwnLines) {
  const struct {
    TCallback callback;
    const wchar_t* status;
    const wchar_t* line;
  } cases[] = {
      {TCallback::cbRecordVoiceCompleted, L"ok", LR"(window.voxVoiceEngine.onRecordVoiceCompleted("s-12", "ok");)"},
      {TCallback::cbPlayRecordedVoiceCompleted, L"ok",
       LR"(window.voxVoiceEngine.onPlayRecordedVoiceCompleted("s-12", "ok");)"},
      {TCallback::cbScoreRecordedVoiceCompleted, L"network_error",
       LR"(window.voxVoiceEngine.onScoreRecordedVoiceCompleted("s-12", "network_error");)"},
      {TCallback::cbPlayAudioDownloaded, L"ok",
       LR"(if(window.voxVoiceEngine.onPlayAudioDownloaded)window.voxVoiceEngine.onPlayAudioDownloaded("s-12", "ok");)"},
      {TCallback::cbPlayAudioCompleted, L"ok", LR"(window.voxVoiceEngine.onPlayAudioCompleted("s-12", "ok");)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.line, CallbackScript(c.callback, L"s-12", c.status));
  EXPECT_EQ(LR"(window.voxVoiceEngine.onRecordVoiceCompleted("", "");)",
            CallbackScript(TCallback::cbRecordVoiceCompleted, L"", L""));
}

TEST(BridgeCallbackScript, IdsAndStatusAreStringLiteralsThePageReadsBackAsSent) {
  const struct {
    std::wstring id;
    std::wstring literal;
  } cases[] = {
      {LR"(x");alert(1);(")", LR"(x\");alert(1);(\")"},
      {LR"(a\b\")", LR"(a\\b\\\")"},
      {L"line\r\nbreak\ttab", LR"(line\u000d\u000abreak\u0009tab)"},
      {std::wstring(L"nul\0end", 7), LR"(nul\u0000end)"},
      {L"\u2028\u2029\u007f\u0085", LR"(\u2028\u2029\u007f\u0085)"},
      {L"中文 \U0001F600 'single'", L"中文 \U0001F600 'single'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(L"window.voxVoiceEngine.onPlayAudioCompleted(\"" + c.literal + L"\", \"ok\");",
              CallbackScript(TCallback::cbPlayAudioCompleted, c.id, L"ok"));
    EXPECT_EQ(L"window.voxVoiceEngine.onScoreRecordedVoiceCompleted(\"1\", \"" + c.literal + L"\");",
              CallbackScript(TCallback::cbScoreRecordedVoiceCompleted, L"1", c.id));
  }
}
