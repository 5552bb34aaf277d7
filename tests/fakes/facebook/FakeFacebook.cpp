/*
 * Answers the login dialog and the photo upload on the dialog and graph hosts it takes over on the
 * loopback server, and records every upload. handle splits requests by the Host header. The dialog
 * host serves the form, the redirect chosen by the grant, and the counted success page. Any other
 * host serves only "/me/photos": check inspects the multipart body there, and its verdict together
 * with refuse_ picks a 200 or 400 reply. The grant, refusal flag, posts and counter are shared
 * with the test thread under mutex_, so a setter takes effect from the next request handled.
 */
#include "tests/fakes/facebook/FakeFacebook.h"

#include "platform/foundation/Url.h"

namespace kit_test {

namespace {

// Reply::json takes the body first and the status second, and every graph reply gets the
// charset-qualified type from here.
Reply json(int status, const std::string& body) {
  return Reply::json(body, status, "application/json; charset=UTF-8");
}

}  // namespace

// The handler captures this and runs on the server's thread; server_ is the last member, so it is
// destroyed first and stops before the state it reads goes away.
FakeFacebook::FakeFacebook(Account account) : account_(std::move(account)) {
  server_.takeOverHost(account_.dialogHost);
  server_.takeOverHost(account_.graphHost);
  server_.setHandler([this](const RecordedRequest& r) { return handle(r); });
}

void FakeFacebook::setGrant(Grant grant) {
  std::lock_guard lock(mutex_);
  grant_ = grant;
}

void FakeFacebook::setRefusePosts(bool refuse) {
  std::lock_guard lock(mutex_);
  refuse_ = refuse;
}

std::vector<FacebookPhotoPost> FakeFacebook::posts() const {
  std::lock_guard lock(mutex_);
  return posts_;
}

size_t FakeFacebook::successPageRequests() const {
  std::lock_guard lock(mutex_);
  return successPageRequests_;
}

// Later checks run only while failure is still empty, so the first problem found is the one
// reported.
FacebookPhotoPost FakeFacebook::check(const RecordedRequest& request) const {
  FacebookPhotoPost post;
  post.request = request;
  auto boundary = request.multipartBoundary();
  // Returns before any parsing, so such a post is recorded with no fields and no picture.
  if (request.method != "POST" || !boundary) {
    post.failure = "not a multipart POST";
    return post;
  }
  // Parts: "--B" CRLF headers CRLF CRLF content CRLF, ending with "--B--" CRLF.
  for (const MultipartPart& part : splitMultipart(request.rawBody, *boundary)) {
    const std::string name = part.name().value_or("");
    // A part is the file part when its headers hold filename=", whatever its name; its type is
    // everything after "Content-Type: " (14 characters) to the end of the headers, so any header
    // after it is swept in and the JPEG test below fails.
    if (part.headers.find("filename=\"") != std::string::npos) {
      post.picture = part.content;
      size_t typeAt = part.headers.find("Content-Type: ");
      post.pictureType = typeAt == std::string::npos ? "" : part.headers.substr(typeAt + 14);
      if (name != "picture") post.failure = "the file part is not \"picture\"";
    } else {
      // Text parts are keyed by name; a repeated name keeps its last value.
      post.fields[name] = std::string(part.content.begin(), part.content.end());
    }
  }
  const std::string body(request.rawBody.begin(), request.rawBody.end());
  // rfind with position 0 is a prefix test: the body must open with "--B" CRLF as well as end with
  // the closing delimiter.
  if ((body.rfind("--" + *boundary + "\r\n", 0) != 0 || !endsWithClosingDelimiter(request.rawBody, *boundary)) &&
      post.failure.empty())
    post.failure = "the body does not end with the closing delimiter";
  // fields[] inserts an access_token entry when the post had none, so the recorded post then shows
  // that key.
  if (post.fields["access_token"] != account_.token && post.failure.empty()) post.failure = "bad access_token";
  if (!post.fields.count("message") && post.failure.empty()) post.failure = "no message";
  // The picture must start with the JPEG start-of-image bytes FF D8 and be declared exactly
  // "image/jpeg".
  if ((post.picture.size() < 2 || post.picture[0] != 0xFF || post.picture[1] != 0xD8 ||
       post.pictureType != "image/jpeg") && post.failure.empty())
    post.failure = "the picture is not a JPEG";
  return post;
}

// The Host header is matched as a prefix, so "m.facebook.test:8443" still counts as the dialog
// host.
std::optional<Reply> FakeFacebook::handle(const RecordedRequest& request) {
  const std::string host = request.header("Host").value_or("");
  if (host.rfind(account_.dialogHost, 0) == 0) {
    if (request.path == "/login/success") {
      std::lock_guard lock(mutex_);
      ++successPageRequests_;
      return Reply::ok("<p>Success</p>", "text/html");
    }
    // All five query values must match exactly, and redirect_uri must equal successAddress(), or
    // the dialog is refused with 400.
    if (request.path == "/dialog/oauth") {
      if (request.queryValue("client_id") != account_.appId || request.queryValue("redirect_uri") != successAddress() ||
          request.queryValue("type") != "user_agent" || request.queryValue("display") != "touch" ||
          request.queryValue("scope") != "user_likes,publish_actions")
        return Reply::withStatus(400, "bad dialog request");
      return Reply::ok(
          "<html><head><title>Facebook</title></head><body><h3>Log in to Facebook</h3>"
          "<p>QV Camera would like to post photos for you.</p>"
          "<form method=\"post\" action=\"/dialog/oauth/login\">"
          "<p>Email <input id=\"email\" name=\"email\"></p>"
          "<p>Password <input id=\"pass\" type=\"password\" name=\"pass\"></p>"
          "<input id=\"login\" type=\"submit\" value=\"Log In\"></form></body></html>",
          "text/html; charset=utf-8");
    }
    // The form's fields are not read; the grant alone picks an error query or a token fragment on
    // the success address.
    if (request.path == "/dialog/oauth/login") {
      std::lock_guard lock(mutex_);
      std::string location = successAddress();
      if (grant_ == Grant::Denied) location += "?error=access_denied&error_reason=user_denied";
      else location += "#access_token=" + kit::percentEncode(account_.token) + "&expires_in=" + account_.lifetime;
      return Reply::withStatus(302).header("Location", location);
    }
    return Reply::withStatus(404);
  }
  // The post is checked outside the lock because check reads only account_, and it is recorded
  // even when it fails; refuse_ stays set until setRefusePosts(false).
  if (request.path == "/me/photos") {
    FacebookPhotoPost post = check(request);
    std::lock_guard lock(mutex_);
    posts_.push_back(post);
    if (!post.failure.empty() || refuse_)
      return json(400, R"({"error":{"message":"Error validating access token","type":"OAuthException","code":190}})");
    return json(200, R"({"id":"10151234567890","post_id":"100004321_10151234567890"})");
  }
  return Reply::withStatus(404);
}

}  // namespace kit_test
