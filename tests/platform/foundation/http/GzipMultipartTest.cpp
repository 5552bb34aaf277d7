/*
 * Tests Gzip::compress and Gzip::decompress: a round trip in the gzip wrapper, refusal of
 * truncated, non-gzip, corrupted or over-limit input, and concatenated members decoding as one
 * stream. Then tests MultipartFormData: the exact part layout, a closing delimiter written once,
 * raw framing without one, and a different boundary for each default-constructed form.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Gzip.h"
#include "platform/foundation/Multipart.h"

using kit::Data;
using kit::Gzip;

namespace {
Data bytes(const std::string& s) { return Data(s.begin(), s.end()); }
}  // namespace

TEST(GzipTest, RoundTripsWithTheGzipWrapper) {
  Data text = bytes(std::string(10000, 'a') + "tail\n[2,2026-12-13,1]\n");
  auto packed = Gzip::compress(text);
  ASSERT_TRUE(packed);
  // 18 bytes is the smallest gzip member: a 10-byte header plus the 8-byte CRC-32 and length
  // trailer.
  ASSERT_GE(packed->size(), 18u);
  EXPECT_EQ((*packed)[0], 0x1f);  // gzip magic and deflate method
  EXPECT_EQ((*packed)[1], 0x8b);
  EXPECT_EQ((*packed)[2], 8);
  EXPECT_LT(packed->size(), text.size() / 10);
  EXPECT_EQ(Gzip::decompress(*packed), text);

  auto empty = Gzip::compress(Data{});
  ASSERT_TRUE(empty);
  EXPECT_EQ(Gzip::decompress(*empty), Data{});
}

TEST(GzipTest, RefusesBrokenOrOversizedInput) {
  auto packed = *Gzip::compress(bytes(std::string(5000, 'x')));
  Data truncated(packed.begin(), packed.end() - 6);
  EXPECT_FALSE(Gzip::decompress(truncated));
  EXPECT_FALSE(Gzip::decompress(bytes("plain text")));
  Data corrupt = packed;
  // Byte 12 lies past the 10-byte header, in the deflate data, so flipping it breaks the stream or
  // its CRC.
  corrupt[12] ^= 0xff;
  EXPECT_FALSE(Gzip::decompress(corrupt));
  // The second argument bounds the output: 5000 bytes against a limit of 100 fails.
  EXPECT_FALSE(Gzip::decompress(packed, 100));

  Data two = *Gzip::compress(bytes("ab"));
  auto second = *Gzip::compress(bytes("cd"));
  two.insert(two.end(), second.begin(), second.end());
  EXPECT_EQ(Gzip::decompress(two), bytes("abcd"));
}

TEST(MultipartTest, WritesExactlyTheGivenLayout) {
  kit::MultipartFormData form("B123");
  form.addField("status", "hi there").addFile("pic", "pic.jpg", "image/jpeg", Data{0xff, 0xd8, 0x00});
  const Data& closed = form.finish();
  std::string expected =
      "--B123\r\nContent-Disposition: form-data; name=\"status\"\r\n\r\nhi there\r\n"
      "--B123\r\nContent-Disposition: form-data; name=\"pic\"; filename=\"pic.jpg\"\r\n"
      "Content-Type: image/jpeg\r\n\r\n\xff\xd8";
  // The NUL is appended on its own, because a string literal would end at an embedded "\0".
  expected += std::string(1, '\0') + "\r\n--B123--\r\n";
  EXPECT_EQ(std::string(closed.begin(), closed.end()), expected);
  // A second finish() returns the same bytes and adds no second closing delimiter.
  EXPECT_EQ(form.finish().size(), expected.size());  // closed once only
  EXPECT_EQ(form.contentType(), "multipart/form-data; boundary=B123");

  // A peer that wants no closing delimiter and its own framing gets just that.
  kit::MultipartFormData raw("X");
  raw.appendCRLF().appendDelimiter().append("v");
  // finish(false) returns a reference to the form's own buffer, so begin and end from two calls
  // refer to one object.
  EXPECT_EQ(std::string(raw.finish(false).begin(), raw.finish(false).end()), "\r\n--X\r\nv");

  EXPECT_NE(kit::MultipartFormData().boundary(), kit::MultipartFormData().boundary());
}
