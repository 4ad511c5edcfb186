#pragma once
// URI split into its parts and put back together.
//   protocol://user:password@host:port/path/document?params#fragment

#include <stdexcept>
#include <string>

class EUriError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TUri {
  std::string Protocol;  // lower case, e.g. "http"
  std::string Username;
  std::string Password;
  std::string Host;      // without the brackets of an IPv6 literal
  std::string Port;      // digits as written, empty when none was given
  std::string Path;      // "/" up to and including the last "/" before the document
  std::string Document;  // the last path segment
  std::string Params;    // after "?", without it
  std::string Fragment;  // after "#", without it

  // Raises EUriError for text that is no absolute URI with a host. As browsers do, blanks and tabs or
  // line ends around the text are dropped, those inside it removed, and bytes that may not appear raw
  // in path, query or fragment (blanks, controls, non-ASCII, quotes, angle brackets) percent-encoded;
  // a valid URI keeps every byte of them.
  static TUri Parse(const std::string& text);
  // The scheme of a URI reference in lower case; empty for a relative reference.
  static std::string SchemeOf(const std::string& reference);

  // 80 for http, 443 for https, 21 for ftp, 0 for others.
  static int DefaultPort(const std::string& protocol);
  // The port to connect to: the given one, else the protocol's default.
  int EffectivePort() const;
  // Host as written in a URL or a Host header: IPv6 literals in brackets.
  std::string HostText() const;

  // Rebuilds the URI. The port is left out when empty or the protocol's default.
  std::string Compose(bool withCredentialsAndFragment) const;
  // Path, document and "?params": the request target of an HTTP request.
  std::string PathAndQuery() const;

  // The target URI of a reference (a redirect's Location) with this URI as its base, as RFC 3986
  // section 5 resolves it; its scheme may be any, so a caller checks it before fetching.
  std::string Resolve(const std::string& reference) const;
};
